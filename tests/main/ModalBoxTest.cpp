// The system's own boxes over the wizard, and the system's own mouse input: every box is
// modal to the wizard window, whichever window was active when it came up. While it is
// open, real clicks on the wizard's buttons and on its close box do nothing; once it is
// closed, the same clicks work again.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/HangWatcher.h"
#include "support/LoopbackPeer.h"
#include "support/Places.h"
#include "support/WizardFixture.h"

namespace vel {
namespace {

using web::test::LoopbackPeer;

// Runs the event loop until `done` holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 3000) {
    const DWORD end = GetTickCount() + ms;
    MSG message;
    while (!done() && GetTickCount() < end) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            Sleep(10);
        }
    }
    return done();
}

// A window of another thread made the foreground window: the program the user switched to
// while the wizard worked. It lies in the screen's corner, away from the wizard.
class OtherProgram {
public:
    // Taking the foreground deactivates the wizard, which this thread must answer meanwhile.
    OtherProgram() : thread_([this] { Run(); }) {
        PumpUntil([this] { return ready_.load(); }, 10000);
    }
    ~OtherProgram() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        // Its window's end may hand the activation back here, and wait for this thread.
        PumpUntil([this] { return finished_.load(); }, 10000);
        thread_.join();
    }
    HWND Handle() const { return window_; }

private:
    void Run() {
        threadId_ = GetCurrentThreadId();
        HWND window = CreateWindowExW(0, L"STATIC", L"Другая программа", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200,
                                      80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        window_ = window;
        SetForegroundWindow(window);
        ready_ = true;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        DestroyWindow(window);
        finished_ = true;
    }

    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ready_{false};
    std::atomic<bool> finished_{false};
    std::atomic<HWND> window_{nullptr};
    std::thread thread_;
};

// A left click of the system's mouse at a point of the screen.
void ClickAt(POINT point) {
    SetCursorPos(point.x, point.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

// A key of the system's keyboard pressed and let go.
void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

POINT CentreOf(HWND window) {
    RECT area;
    GetWindowRect(window, &area);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// A point on the close box of a top-level window's title bar.
POINT CloseBoxOf(HWND window) {
    RECT area;
    GetWindowRect(window, &area);
    for (int y = area.top; y < area.top + 40; ++y) {
        for (int x = area.right - 1; x > area.right - 60; --x) {
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return {x - 4, y + 4};
        }
    }
    ADD_FAILURE() << "no close box found";
    return {area.right - 10, area.top + 10};
}

// The open box of this thread: a message box or the input box.
HWND OpenBox() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            const std::wstring kind = name;
            if (!IsWindowVisible(window) || (kind != L"#32770" && kind != L"VelSetupInputBox")) return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        LPARAM(&found));
    return found;
}

// Steps run one per tick of a timer, so inside whatever event loop runs, a box's own loop
// included. A step returns false to be tried again at the next tick; a step that never
// succeeds fails the test and closes the box it waits on.
class Script {
public:
    using Step = std::function<bool()>;

    explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 100, &Script::Tick);
    }
    ~Script() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Finished() const { return next_ == steps_.size(); }

    // A step that lets the event loop run for that many ticks (input sent goes through).
    static Step Pause(int ticks) {
        return [ticks, left = ticks]() mutable {
            if (--left > 0) return false;
            left = ticks;
            return true;
        };
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* self = current_;
        if (!self || self->Finished() || self->busy_) return;
        self->busy_ = true;
        if (self->steps_[self->next_]()) {
            ++self->next_;
            self->tries_ = 0;
        } else if (++self->tries_ > 100) {
            ADD_FAILURE() << "step " << self->next_ << " never came about";
            self->next_ = self->steps_.size();
            if (HWND box = OpenBox()) PostMessageW(box, WM_CLOSE, 0, 0);
        }
        self->busy_ = false;
    }

    static inline Script* current_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int tries_ = 0;
    bool busy_ = false;
    UINT_PTR timer_ = 0;
};

class ModalBoxTest : public test::WizardFixture {
protected:
    ModalBoxTest() : WizardFixture(std::make_unique<ui::SystemDialogs>()) {}

    // The connection page, its proxy the peer, which responds to the check after `holdMs`.
    void GoToLoginCheck(int holdMs) {
        Click("startButton");
        Click("checkNextButton");
        peer = std::make_unique<LoopbackPeer>(std::vector<LoopbackPeer::Script>{
            LoopbackPeer::Script().Request().Wait(holdMs).Respond("HTTP/1.1 204 No Content\r\n\r\n").Hangup()});
        form->proxyAddressEdit->SetText(L"127.0.0.1");
        form->proxyPortEdit->SetText(std::to_wstring(peer->Port()));
    }

    void GoToInstallPage() {
        Click("startButton");
        Click("checkNextButton");
        form->connectionNextButton->SetEnabled(true);  // as after a successful login check
        Click("connectionNextButton");
    }

    std::unique_ptr<LoopbackPeer> peer;
};

TEST_F(ModalBoxTest, EveryBoxBlocksTheWizardWhileAnotherProgramIsActive) {
    struct Case {
        const char* note;
        std::function<void()> prepare;  // on a fresh wizard
        std::function<void()> open;     // runs the handler that opens the box
        const char* under;              // a button of the wizard beside the box
        std::function<bool()> unchanged;
        int closeWith;  // the box's button that the "user" clicks
    };
    const Case cases[] = {
        {"the error box of a failed check",
         [&] {
             Click("startButton");
             registry.SetDword(test::kServiceKey, L"DisplayName", 7, 0);
         },
         [&] {
             Click("recheckButton");
             registry.SetString(test::kServiceKey, L"DisplayName", L"", 0);  // put right for the next cases
         },
         "checkBackButton", [&] { return CurrentPage() == "checkPage"; }, IDOK},
        {"the message box of a login check", [&] { GoToLoginCheck(0); }, [&] { Click("checkConnectionButton"); },
         "connectionBackButton", [&] { return CurrentPage() == "connectionPage"; }, IDOK},
        {"the input box of a new folder",
         [&] {
             GoToInstallPage();
             Click("chooseInstallFolderButton");
         },
         [&] { form->newFolderMenuItem->Click(); }, "chooserCloseButton",
         [&] { return form->folderChooser->Visible(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WizardWindow& wizard = Start();
        c.prepare();
        const POINT button = CentreOf(Control(c.under).Handle());
        const POINT closeBox = CloseBoxOf(wizard.Handle());
        OtherProgram other;
        ASSERT_TRUE(PumpUntil([] { return GetActiveWindow() == nullptr; })) << "the wizard is not the active window";

        Script script({
            [&] {
                HWND box = OpenBox();
                if (!box) return false;
                EXPECT_EQ(GetWindow(box, GW_OWNER), wizard.Handle()) << "the box belongs to the wizard";
                EXPECT_FALSE(IsWindowEnabled(wizard.Handle())) << "the wizard takes no input under the box";
                ClickAt(button);
                return true;
            },
            Script::Pause(3),
            [&] {
                EXPECT_TRUE(c.unchanged()) << "a click on the wizard's button under the box did nothing";
                ClickAt(closeBox);
                return true;
            },
            Script::Pause(3),
            [&] {
                EXPECT_TRUE(IsWindow(wizard.Handle())) << "the close box did nothing under the box";
                ClickAt(CentreOf(GetDlgItem(OpenBox(), c.closeWith)));
                return true;
            },
        });
        c.open();
        EXPECT_TRUE(script.Finished());
        EXPECT_FALSE(OpenBox());
        EXPECT_FALSE(wizard.Closed());
        EXPECT_TRUE(IsWindowEnabled(wizard.Handle())) << "the wizard takes input again";
        EXPECT_TRUE(c.unchanged());

        // The same click now reaches the button.
        ClickAt(button);
        EXPECT_TRUE(PumpUntil([&] { return !c.unchanged(); }));
        peer.reset();
    }
}

// A login check that waits long on the service: the window keeps answering the system all along,
// and what the user clicks or types meanwhile (a page move, a second check, the close box) is
// dropped, never replayed once the response is in. The response's box then comes up as ever, and
// the keyboard is back on "Проверить подключение" when it closes.
TEST_F(ModalBoxTest, TheLoginWaitKeepsTheWindowAliveAndDropsWhatTheUserDoes) {
    WizardWindow& wizard = Start();
    GoToLoginCheck(9000);
    const POINT back = CentreOf(Control("connectionBackButton").Handle());
    const POINT closeBox = CloseBoxOf(wizard.Handle());
    SetForegroundWindow(wizard.Handle());
    SetFocus(Control("checkConnectionButton").Handle());

    test::HangWatcher watcher(wizard.Handle());
    bool boxSeen = false;
    Script script({
        Script::Pause(10),
        [&] {
            EXPECT_FALSE(OpenBox()) << "the response is held for nine seconds";
            ClickAt(back);
            PressKey(VK_RETURN);  // on "Проверить подключение": a second check, were it replayed
            ClickAt(closeBox);
            return true;
        },
        [&] {
            if (!OpenBox()) return false;
            boxSeen = true;
            EXPECT_EQ(CurrentPage(), "connectionPage") << "the click on < Назад moved the page";
            PressKey(VK_RETURN);
            return true;
        },
    });
    Click("checkConnectionButton");
    watcher.Stop();

    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(boxSeen);
    EXPECT_FALSE(PumpUntil([] { return OpenBox() != nullptr; }, 1500)) << "a second check ran";
    EXPECT_EQ(CurrentPage(), "connectionPage");
    EXPECT_FALSE(wizard.Closed());
    EXPECT_EQ(peer->Requests().size(), 1u);
    EXPECT_GT(watcher.Asked(), 20);
    EXPECT_EQ(watcher.Hung(), 0);
    EXPECT_EQ(Focused(), "checkConnectionButton");
}

// Closing a box with the keyboard leaves the keyboard on the control that had it, and Tab goes
// on from there.
TEST_F(ModalBoxTest, AfterABoxTheKeyboardIsWhereItWas) {
    struct Case {
        const char* note;
        std::function<void()> prepare;  // on a fresh wizard, up to the control that opens the box
        const char* focus;              // has the keyboard when the box opens
        std::function<void()> open;
        WORD closeWith;
        const char* afterTab;
    };
    const Case cases[] = {
        {"the message box of a login check", [&] { GoToLoginCheck(0); }, "checkConnectionButton",
         [&] { Click("checkConnectionButton"); }, VK_RETURN, "clientCodeEdit"},
        {"the error box of a failed check",
         [&] {
             Click("startButton");
             registry.SetDword(test::kServiceKey, L"DisplayName", 7, 0);
         },
         "recheckButton",
         [&] {
             Click("recheckButton");
             registry.SetString(test::kServiceKey, L"DisplayName", L"", 0);
         },
         VK_ESCAPE, "checkNextButton"},
        {"the input box of a new folder",
         [&] {
             GoToInstallPage();
             Click("chooseInstallFolderButton");
         },
         "folderList", [&] { form->newFolderMenuItem->Click(); }, VK_ESCAPE, "driveList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WizardWindow& wizard = Start();
        c.prepare();
        SetForegroundWindow(wizard.Handle());
        SetFocus(Control(c.focus).Handle());
        ASSERT_EQ(Focused(), c.focus);
        Script script({[&] {
            if (!OpenBox()) return false;
            PressKey(c.closeWith);
            return true;
        }});
        c.open();
        EXPECT_TRUE(script.Finished());
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(Focused(), c.focus);
        PressKey(VK_TAB);
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(Focused(), c.afterTab);
        peer.reset();
    }
}

// A quit that arrives while the input box runs its own loop ends the box as Cancel would and
// stays for the program's event loop, which it ends.
TEST_F(ModalBoxTest, QuitDuringTheInputBoxEndsItAndReachesTheEventLoop) {
    WizardWindow& wizard = Start();
    Script script({[] {
        if (!OpenBox()) return false;
        PostQuitMessage(7);
        return true;
    }});
    const std::wstring answer = application->Boxes().InputBox(L"Название папки", L"Название папки", L"как было");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(answer, L"как было");
    EXPECT_FALSE(OpenBox());
    EXPECT_TRUE(IsWindowEnabled(wizard.Handle()));
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was lost";
    EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
}  // namespace vel
