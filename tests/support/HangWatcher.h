#pragma once
// Asks a window from another thread, as the system does, whether it still answers: every quarter
// second a WM_NULL that the window's thread must take within 5 s, and IsHungAppWindow.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vel::test {

class HangWatcher {
public:
    explicit HangWatcher(HWND window)
        : thread_([this, window] {
              while (!stop_) {
                  DWORD_PTR result = 0;
                  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result))
                      ++hung_;
                  if (IsHungAppWindow(window)) ++hung_;
                  ++asked_;
                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
              }
              finished_ = true;
          }) {}
    ~HangWatcher() { Stop(); }
    HangWatcher(const HangWatcher&) = delete;
    HangWatcher& operator=(const HangWatcher&) = delete;

    // Stops asking. The window's thread (this one) handles its messages meanwhile, so that the
    // last question is answered.
    void Stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        while (!finished_) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        thread_.join();
    }
    int Hung() const { return hung_; }
    int Asked() const { return asked_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> hung_{0};
    std::atomic<int> asked_{0};
    std::thread thread_;
};

}  // namespace vel::test
