#pragma once
// The wizard's main job driven from outside, step by step as a user does it, with the checks
// a user would make on the machine afterwards.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "e2e/WizardApp.h"

namespace e2e {

// Where things are, and the stand-in that plays the service.
struct Site {
    std::wstring velsetup;  // velsetup.exe
    std::wstring packages;  // the stand-in's upload folder, to compare the saved files with
    std::wstring probe;     // console_probe.exe
    std::wstring proxyAddress = L"127.0.0.1";
    std::wstring proxyPort;
    std::wstring code;  // the demo client code and password the stand-in accepts
    std::wstring password;
};

// One press of "Проверить подключение" and the box it should bring.
struct ConnectionAttempt {
    std::wstring code, password;             // typed into the account fields
    std::wstring proxyLogin, proxyPassword;  // typed into the proxy fields
    std::wstring expectedText;
    bool expectedError = false;  // an error box (with the error icon) rather than a notice
};

inline const std::wstring kLoginAccepted = L"Подключение к серверу ZEMTA прошло успешно!";
inline const std::wstring kLoginRejected = L"Ошибка авторизации, проверьте код клиента и пароль";
inline const std::wstring kNoConnection = L"Ошибка подключения к интернет. Проверьте настройки";

struct FlowOptions {
    std::wstring installFolder;    // a fresh folder, ending in a backslash
    std::wstring frontDeskFolder;  // made before the run
    // Tried in order; the last must be accepted.
    std::vector<ConnectionAttempt> attempts;
    std::wstring shots;  // folder for a picture of each page; empty: none
    // Settings an earlier run left (name, value), stored before the wizard starts.
    std::vector<std::pair<std::wstring, std::wstring>> settings;
    std::function<void(const std::string&)> say = [](const std::string&) {};
};

// Puts the machine as a fresh one would be: no service (neither ours nor the older program's),
// no driver package, no settings, no installed-programs entry, no shortcut, no install folder.
void ResetMachine(const Site& setup, const std::wstring& installFolder);
// What a previous run would have left: the stored folders that fill the install page.
void StoreFolders(const std::wstring& installFolder, const std::wstring& frontDeskFolder);

// What is wrong with the installed-programs entry of an installation into `installFolder`
// (ending in a backslash) and with the copy of the setup program that its commands run;
// empty when nothing is.
std::vector<std::string> ProgramEntryProblems(const Site& setup, const std::wstring& installFolder);

// From the welcome page to the connection page (the system check finding nothing).
void WalkToConnectionPage(WizardApp& app);
// Types an attempt into the connection page, presses "Проверить подключение" and returns the
// box it brings, left open; `took` gets the time from the press to the box, and `pressed`
// runs right after the press.
Box CheckConnection(WizardApp& app, const Site& setup, const ConnectionAttempt& attempt,
                    std::chrono::milliseconds timeout = 90s, std::chrono::milliseconds* took = nullptr,
                    const std::function<void()>& pressed = {});

// The whole job: install, the checks, the finish, then a second run that removes the service.
void RunWholeFlow(const Site& setup, const FlowOptions& options);

// The console of the service script that the wizard started: awaited at its "pause" (a
// picture of it into `shot`, if given), answered with a key, and its end awaited.
void AnswerServiceScript(const Site& setup, DWORD wizardProcess, const std::wstring& installFolder,
                         std::chrono::milliseconds timeout, const std::wstring& shot = L"");

}  // namespace e2e
