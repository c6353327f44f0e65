#pragma once
// The application object: the title that the taskbar and every box carry, a hidden
// application window that owns the main window, the event loop, and the one place where
// an error that no handler caught is shown.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/Dialogs.h"

namespace vel::ui {

class Application {
public:
    // icon: the resource of the application window's icon, which the taskbar shows (0: none).
    explicit Application(int icon, std::unique_ptr<Dialogs> dialogs = std::make_unique<SystemDialogs>());
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& Current();

    void SetTitle(const std::wstring& title);
    const std::wstring& Title() const { return title_; }
    HWND Handle() const { return window_; }
    Dialogs& Boxes() { return *dialogs_; }

    // The main window: the first form made, until its window is gone. Every box is modal to it.
    HWND MainWindow() const { return mainWindow_; }
    void FormCreated(HWND window);
    static void FormDestroyed(HWND window) noexcept;

    // Runs the event loop until the main window is gone.
    void Run();
    void MainWindowClosed();

    // Runs one event handler; an error it raises ends it and goes to the error box.
    void Guard(const std::function<void()>& handler);
    void ShowException(const std::exception& error);

    // Runs a window procedure's work. An error must never unwind through the system's code
    // that called the procedure: it goes to the error box, and the message counts as handled.
    template <typename Work>
    static LRESULT Dispatch(Work&& work) noexcept {
        try {
            return work();
        } catch (const std::exception& error) {
            if (current_) current_->ShowException(error);
            return 0;
        }
    }

private:
    static inline Application* current_ = nullptr;
    std::unique_ptr<Dialogs> dialogs_;
    std::wstring title_;
    HWND window_ = nullptr;
    HWND mainWindow_ = nullptr;
    bool running_ = false;
};

}  // namespace vel::ui
