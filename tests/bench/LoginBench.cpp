// login_bench.exe [rounds]: the login check against a peer on this machine that responds at once,
// from the click on "Проверить подключение" to its box, through the window's handler (the
// window kept alive and its input dropped while the request is under way) and through the bare
// login step with the same box. Prints the median and the fastest of each. Asserts nothing.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "install/Login.h"
#include "main/WizardWindow.h"
#include "support/LoopbackPeer.h"
#include "support/RegistrySandbox.h"
#include "support/ScriptedDialogs.h"
#include "system/WideText.h"
#include "ui/Application.h"

namespace {

using Clock = std::chrono::steady_clock;
using vel::web::test::LoopbackPeer;

constexpr const char* kAccepted = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";

// Milliseconds from `click` to the box it shows, once per round, each against a fresh response.
std::vector<double> Time(int rounds, vel::WizardWindow& wizard, vel::test::ScriptedDialogs& boxes,
                         const std::function<void()>& click) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(kAccepted).Hangup()});
        wizard.proxyAddressEdit->SetText(L"127.0.0.1");
        wizard.proxyPortEdit->SetText(std::to_wstring(peer.Port()));
        Clock::time_point boxShown{};
        boxes.onMessage = [&](const std::wstring&) { boxShown = Clock::now(); };
        const auto clicked = Clock::now();
        click();
        if (boxShown != Clock::time_point{})
            times.push_back(std::chrono::duration<double, std::milli>(boxShown - clicked).count());
    }
    return times;
}

void Print(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-44s no box came\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %6.2f ms   fastest %6.2f ms   %2zu checks\n", what, times[times.size() / 2],
                times.front(), times.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 30;
    const vel::test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};  // the settings the check stores go to a scratch key
    auto dialogs = std::make_unique<vel::test::ScriptedDialogs>();
    vel::test::ScriptedDialogs& boxes = *dialogs;
    vel::ui::Application application(vel::kApplicationIcon, std::move(dialogs));
    vel::WizardWindow wizard;
    wizard.ShowForm();
    wizard.connectionPage->Show();

    const auto handler = [&] { wizard.Get<vel::ui::Control>("checkConnectionButton").Click(); };
    const auto bare = [&] {
        const vel::LoginAnswers answers = wizard.LoginFields();
        vel::ApplyConnectionAnswers(wizard.client, answers);
        const vel::web::LoginVerdict verdict = vel::AskLogin(wizard.client, answers);
        boxes.ShowMessage(vel::Widen(vel::LoginMessage(verdict)));
    };
    Time(3, wizard, boxes, handler);  // warm-up
    std::printf("Login check against a peer that responds at once, from the click to the box\n");
    // In turns, so that the machine's load falls on both alike.
    std::vector<double> throughHandler, throughBareStep;
    for (int round = 0; round < rounds; ++round) {
        for (double ms : Time(1, wizard, boxes, handler)) throughHandler.push_back(ms);
        for (double ms : Time(1, wizard, boxes, bare)) throughBareStep.push_back(ms);
    }
    Print("the handler (window kept alive, input dropped)", throughHandler);
    Print("the bare login step and its box", throughBareStep);
    return 0;
}
