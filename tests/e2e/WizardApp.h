#pragma once
// velsetup.exe as its user sees it: the wizard window, its pages told apart by their buttons,
// its fields found where they stand, and the system message boxes it opens.

#include <windows.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/Desktop.h"

namespace e2e {

// A step of a run that could not be done; its text says what the user would have seen.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};
std::string Utf8(const std::wstring& text);

inline const std::wstring kApplicationTitle = L"Vel Setup - Подключение к электронной записи";
inline const std::wstring kWindowCaptionStart = L"Мастер подключения";

enum class Page { Welcome, Check, Connection, Install, Finish, None };
const char* NameOf(Page page);

// A message box of the wizard: a system dialog with the application title.
struct Box {
    HWND window = nullptr;
    std::wstring text;
    bool error = false;  // carries the error icon
};

// The fields of the connection page, by where they stand: the account frame on the left,
// the proxy frame on the right, each from the top down.
struct ConnectionFields {
    HWND code, password, proxyAddress, proxyLogin, proxyPassword, proxyPort;
};

class WizardApp {
public:
    // Starts the wizard and waits until its window waits for input.
    static WizardApp Start(const std::wstring& program);

    const Process& Program() const { return process_; }
    HWND Window() const { return window_; }

    Page CurrentPage() const;
    void WaitForPage(Page page, std::chrono::milliseconds timeout = 15s) const;
    // The visible button with this caption on the current page.
    HWND Button(const std::wstring& caption) const;
    bool ButtonEnabled(const std::wstring& caption) const;
    void Click(const std::wstring& caption) const;
    ConnectionFields Fields() const;
    // The two folder fields of the install page and its driver check box.
    std::pair<HWND, HWND> FolderFields() const;
    HWND DriverCheckBox() const;
    // The page panel that holds the button with this caption.
    HWND PageOf(const std::wstring& caption) const;

    std::optional<Box> FindBox() const;
    Box WaitForBox(std::chrono::milliseconds timeout) const;
    void Answer(const Box& box) const;

    // What the screen shows of the wizard: its window and any box over it.
    Picture Shot() const;
    // Closes the window as its close box does; the program's exit code.
    DWORD Close(std::chrono::milliseconds timeout = 15s);
    DWORD WaitForExit(std::chrono::milliseconds timeout) const;

private:
    WizardApp(Process process, HWND window) : process_(std::move(process)), window_(window) {}

    Process process_;
    HWND window_ = nullptr;
};

}  // namespace e2e
