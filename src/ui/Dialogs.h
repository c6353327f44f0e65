#pragma once
// The wizard's modal boxes behind one interface, so that tests can answer them.

#include <string>

namespace vel::ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A notice: the text and an OK button, no icon.
    virtual void ShowMessage(const std::wstring& text) = 0;
    // The default error box: the text (already given its full stop), the error icon, OK.
    virtual void ShowError(const std::wstring& text) = 0;
    // One text field of at most 255 characters; the typed text after OK, else `initial`.
    virtual std::wstring InputBox(const std::wstring& caption, const std::wstring& prompt,
                                  const std::wstring& initial) = 0;
    // A question with Yes and No, the question icon, No the default: true for Yes.
    virtual bool Confirm(const std::wstring& text) = 0;
};

// Real modal boxes, titled with the application title.
class SystemDialogs : public Dialogs {
public:
    void ShowMessage(const std::wstring& text) override;
    void ShowError(const std::wstring& text) override;
    std::wstring InputBox(const std::wstring& caption, const std::wstring& prompt,
                          const std::wstring& initial) override;
    bool Confirm(const std::wstring& text) override;
};

}  // namespace vel::ui
