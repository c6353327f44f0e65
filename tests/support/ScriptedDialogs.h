#pragma once
// Boxes answered by the test: every text shown is recorded, input boxes take queued answers.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Dialogs.h"

namespace vel::test {

class ScriptedDialogs : public ui::Dialogs {
public:
    struct Shown {
        enum Kind { Message, Error, Input, Question } kind;
        std::wstring text;
    };

    void ShowMessage(const std::wstring& text) override {
        shown.push_back({Shown::Message, text});
        if (onMessage) onMessage(text);
    }
    void ShowError(const std::wstring& text) override { shown.push_back({Shown::Error, text}); }
    std::wstring InputBox(const std::wstring& caption, const std::wstring&, const std::wstring& initial) override {
        shown.push_back({Shown::Input, caption});
        if (inputAnswers.empty()) return initial;
        std::optional<std::wstring> answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer.value_or(initial);  // nullopt: the user pressed Cancel
    }

    bool Confirm(const std::wstring& text) override {
        shown.push_back({Shown::Question, text});
        return confirmAnswer;
    }

    std::vector<std::wstring> Texts(Shown::Kind kind) const {
        std::vector<std::wstring> texts;
        for (const auto& box : shown) {
            if (box.kind == kind) texts.push_back(box.text);
        }
        return texts;
    }
    std::vector<std::wstring> Messages() const { return Texts(Shown::Message); }
    std::vector<std::wstring> Errors() const { return Texts(Shown::Error); }

    std::vector<Shown> shown;
    std::deque<std::optional<std::wstring>> inputAnswers;
    std::function<void(const std::wstring&)> onMessage;  // runs while the "box" is open
    bool confirmAnswer = false;                          // Yes or No to every question
};

}  // namespace vel::test
