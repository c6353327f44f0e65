#pragma once
// Records the install page's progress bar after each body event of the window's HTTP client,
// the window's own handlers running first; the handlers are put back when it goes.

#include <cstdint>
#include <vector>

#include "main/WizardWindow.h"

namespace vel::test {

struct BarState {
    int max;
    int position;
    bool operator==(const BarState&) const = default;
};

class BarRecorder {
public:
    explicit BarRecorder(WizardWindow& form)
        : form_(form),
          start_(form.client.onBodyStart),
          progress_(form.client.onBodyProgress),
          end_(form.client.onBodyEnd) {
        form.client.onBodyStart = [this](std::int32_t total) {
            start_(total);
            Record();
        };
        form.client.onBodyProgress = [this](std::int32_t received) {
            progress_(received);
            Record();
        };
        form.client.onBodyEnd = [this] {
            end_();
            Record();
        };
    }
    ~BarRecorder() {
        form_.client.onBodyStart = start_;
        form_.client.onBodyProgress = progress_;
        form_.client.onBodyEnd = end_;
    }
    BarRecorder(const BarRecorder&) = delete;
    BarRecorder& operator=(const BarRecorder&) = delete;

    const std::vector<BarState>& States() const { return states_; }

private:
    void Record() { states_.push_back({form_.progressBar->Max(), form_.progressBar->Position()}); }

    WizardWindow& form_;
    decltype(form_.client.onBodyStart) start_;
    decltype(form_.client.onBodyProgress) progress_;
    decltype(form_.client.onBodyEnd) end_;
    std::vector<BarState> states_;
};

}  // namespace vel::test
