// The wizard against a hostile service: a stand-in that, per request, drips its response, sends
// headers without end, announces a body it never sends, breaks its chunks, resets or cuts the
// connection, redirects, responds with a short page, an empty one or megabytes. Each case is a
// login check or an installation run of the real wizard, driven from outside; it must end, in
// the time the client's limits allow, with the message the wizard owes, the wizard alive, and
// no good package file replaced by a bad one. The table of outcomes is printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "e2e/Environment.h"

namespace e2e {
namespace {

// No case may take longer than the client's longest limit (60 s without a byte) and some room.
constexpr auto kLongestCase = 100s;

const std::wstring kClientProgramFailed = L"Ошибка загрузки программы vel_client.exe, попробуйте установить еще раз";
const std::wstring kNext = L"Далее >";
const std::wstring kInstall = L"Установить";
const std::wstring kFrontDesk = L"C:\\e2e\\registratura";

struct LoginCase {
    const char* misbehaviour;
    std::wstring expected;
    bool error;                    // an error box rather than a notice
    std::wstring alsoRight = L"";  // what the same response gives under Wine, where that differs
};

const LoginCase kLoginCases[] = {
    {"stall", L"Socket Error # 10060\r\nConnection timed out.", true},
    {"drip", kLoginAccepted, false},
    {"endless-header", L"The header section of the answer exceeds the limit of 1048576 bytes.", true},
    {"endless-line", L"Max line length exceeded.", true},
    {"huge-length", L"The body of the answer exceeds the limit of 1048576 bytes.", true},
    {"short-body", L"The body of the answer exceeds the limit of 1048576 bytes.", true},
    {"broken-chunk", L"Invalid chunk size in the answer.", true},
    // Windows reports a reset as 10054; Wine's sockets turn it into an orderly close.
    {"reset", L"Socket Error # 10054\r\nConnection reset by peer.", true, L"Connection Closed Gracefully."},
    {"cut", L"Connection Closed Gracefully.", true},
    {"redirect", L"HTTP/1.1 302 Found.", true},
    {"tiny-page", kLoginRejected, false},
    {"empty", kNoConnection, false},
    {"megabytes", L"The body of the answer exceeds the limit of 1048576 bytes.", true},
};

// What an installation run ends in when the client program's package response misbehaves.
enum class FileState { Kept, Replaced };
struct PackageCase {
    const char* misbehaviour;
    bool finishes;    // the run reaches the finish page (else: the client program's message)
    FileState files;  // the good files placed before the run, after it
};

const PackageCase kPackageCases[] = {
    {"short-body", false, FileState::Kept},  // announces 3 GiB: refused by the ceiling on a package
    {"drip", true, FileState::Replaced},      {"endless-header", false, FileState::Kept},
    {"endless-line", false, FileState::Kept}, {"huge-length", false, FileState::Kept},
    {"broken-chunk", false, FileState::Kept}, {"reset", false, FileState::Kept},
    {"cut", false, FileState::Kept},          {"redirect", false, FileState::Kept},
    {"tiny-page", false, FileState::Kept},  // too short to be the program: never the run's
    {"empty", false, FileState::Kept},
};

std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

std::string Shown(const std::wstring& text) {
    std::string shown = Utf8(text);
    for (std::size_t at = 0; (at = shown.find("\r\n", at)) != std::string::npos;) shown.replace(at, 2, " / ");
    return shown;
}

void Row(const std::string& target, const char* misbehaviour, const std::string& shown, long long ms,
         const std::string& files) {
    std::printf("[ hostile  ] %-7s | %-14s | %-72s | %6lld ms | %s\n", target.c_str(), misbehaviour, shown.c_str(), ms,
                files.c_str());
    std::fflush(stdout);
}

long long Millis(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

struct LoginOutcome {
    Box box;
    long long ms = 0;
    bool aliveAfterBox = false;
    DWORD exitCode = 1;
    std::string failure;
};

LoginOutcome RunLoginCase(const Site& setup, const LoginCase& c) {
    LoginOutcome outcome;
    try {
        WizardApp app = WizardApp::Start(setup.velsetup);
        WalkToConnectionPage(app);
        std::chrono::milliseconds took{};
        outcome.box = CheckConnection(app, setup,
                                      {setup.code, setup.password, Wide(c.misbehaviour) + L"@login", L"x", L"", false},
                                      kLongestCase, &took);
        outcome.ms = took.count();
        app.Answer(outcome.box);
        outcome.aliveAfterBox = app.Program().Running();
        outcome.exitCode = app.Close();
    } catch (const Failure& failure) {
        outcome.failure = failure.what();
    }
    return outcome;
}

void CheckLoginOutcome(const LoginCase& c, const LoginOutcome& outcome) {
    SCOPED_TRACE(c.misbehaviour);
    Row("login", c.misbehaviour,
        outcome.failure.empty() ? std::string(outcome.box.error ? "error box: " : "box: ") + Shown(outcome.box.text)
                                : "driver: " + outcome.failure,
        outcome.ms, "-");
    ASSERT_EQ(outcome.failure, "");
    if (outcome.box.text != c.alsoRight || c.alsoRight.empty()) EXPECT_EQ(Utf8(outcome.box.text), Utf8(c.expected));
    EXPECT_EQ(outcome.box.error, c.error);
    EXPECT_TRUE(outcome.aliveAfterBox) << "the wizard ended after the box";
    EXPECT_EQ(outcome.exitCode, 0u);
}

TEST(HostileService, LoginResponses) {
    const Site setup = SiteFor(L"VEL_E2E_HOSTILE_PORT");
    ResetMachine(setup, L"C:\\e2e\\hostile");
    // One wizard at a time (a second copy of the setup program only says that one runs): the
    // cases one after another, the first one waiting out the client's idle limit.
    for (const LoginCase& c : kLoginCases) CheckLoginOutcome(c, RunLoginCase(setup, c));
}

struct PackageOutcome {
    std::string shown;
    bool finished = false;
    long long ms = 0;
    bool kept = false;      // both files as placed before the run
    bool replaced = false;  // both files as the stand-in serves them
    bool clean = false;     // no other file (a temporary one) left in the folder
    DWORD exitCode = 1;
    std::string failure;
};

// The installation run of one case into its own folder, which holds good copies of the two
// packages beforehand (the served ones with a mark appended, so that they still run).
PackageOutcome RunPackageCase(const Site& setup, const PackageCase& c) {
    PackageOutcome outcome;
    const std::wstring folder = L"C:\\e2e\\hostile\\" + Wide(c.misbehaviour) + L"\\";
    const std::wstring names[] = {L"vel_client.exe", L"vel_service.exe"};
    try {
        RemoveTree(folder);
        MakeFolders(folder);
        for (const auto& name : names) {
            WriteBytes(folder + name,
                       ReadBytes(setup.packages + L"\\" + name).value_or("") + "\nplaced before the run\n");
        }
        StoreFolders(folder, kFrontDesk);
        WizardApp app = WizardApp::Start(setup.velsetup);
        WalkToConnectionPage(app);
        const Box login = CheckConnection(
            app, setup, {setup.code, setup.password, Wide(c.misbehaviour) + L"@upload", L"x", L"", false});
        if (login.text != kLoginAccepted) throw Failure("the login answered \"" + Utf8(login.text) + "\"");
        app.Answer(login);
        app.Click(kNext);
        app.WaitForPage(Page::Install);
        if (TextOf(app.FolderFields().first) != folder) throw Failure("the install page shows another folder");
        // Without the driver package: two downloads, and no installer in the script.
        HWND driver = app.DriverCheckBox();
        if (!Click(driver) ||
            !WaitUntil([&] { return SendMessageW(driver, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 5s)) {
            throw Failure("the driver box cannot be unticked");
        }
        const auto clicked = Clock::now();
        app.Click(kInstall);
        WaitUntil([&] { return app.CurrentPage() == Page::Finish || app.FindBox().has_value(); }, kLongestCase, 100ms);
        outcome.ms = Millis(Clock::now() - clicked);
        if (const auto box = app.FindBox()) {
            outcome.shown = std::string(box->error ? "error box: " : "box: ") + Shown(box->text);
            app.Answer(*box);
        } else if (app.CurrentPage() == Page::Finish) {
            outcome.finished = true;
            outcome.shown = "finish page";
            AnswerServiceScript(setup, app.Program().Id(), folder, 90s);
        } else {
            outcome.shown = "nothing within the limit";
        }
        outcome.exitCode = app.Close();
        outcome.kept = outcome.replaced = true;
        for (const auto& name : names) {
            const auto saved = ReadBytes(folder + name);
            const auto served = ReadBytes(setup.packages + L"\\" + name);
            outcome.kept = outcome.kept && saved && served && *saved == *served + "\nplaced before the run\n";
            outcome.replaced = outcome.replaced && saved && served && *saved == *served;
        }
        // Nothing but the packages; a run that finished also leaves the service's own log and
        // the setup program's copy that the uninstall command runs.
        outcome.clean = true;
        for (const auto& file : FilesIn(folder)) {
            outcome.clean =
                outcome.clean && (file == names[0] || file == names[1] ||
                                  (outcome.finished && (file == L"vel_service.log" || file == L"velsetup.exe")));
        }
    } catch (const Failure& failure) {
        outcome.failure = failure.what();
    }
    return outcome;
}

void CheckPackageOutcome(const PackageCase& c, const PackageOutcome& outcome) {
    SCOPED_TRACE(c.misbehaviour);
    Row("install", c.misbehaviour, outcome.failure.empty() ? outcome.shown : "driver: " + outcome.failure, outcome.ms,
        outcome.kept       ? "files kept"
        : outcome.replaced ? "files replaced whole"
                           : "FILES CHANGED");
    ASSERT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.finished, c.finishes);
    if (!c.finishes) EXPECT_EQ(outcome.shown, "box: " + Utf8(kClientProgramFailed));
    EXPECT_TRUE(c.files == FileState::Kept ? outcome.kept : outcome.replaced);
    EXPECT_TRUE(outcome.clean) << "a file other than the packages was left in the install folder";
    EXPECT_EQ(outcome.exitCode, 0u);
}

TEST(HostileService, PackageResponses) {
    const Site setup = SiteFor(L"VEL_E2E_HOSTILE_PORT");
    ResetMachine(setup, L"C:\\e2e\\hostile");
    // One wizard at a time (a second copy of the setup program only says that one runs): the
    // cases one after another.
    for (const PackageCase& c : kPackageCases) {
        RemoveService(kServiceName);  // the runs that finish install it
        CheckPackageOutcome(c, RunPackageCase(setup, c));
    }
    RemoveService(kServiceName);
}

}  // namespace
}  // namespace e2e
