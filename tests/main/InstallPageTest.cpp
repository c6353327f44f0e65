// "Установить" through the real window handler: the folders, the packages fetched from a
// loopback peer reached through the proxy settings, the service script, the desktop shortcut
// and the finish page; every failure with its message and what it leaves behind.

#include <windows.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/HangWatcher.h"
#include "support/BarRecorder.h"
#include "support/InstallPlaces.h"
#include "support/Folders.h"
#include "support/LoopbackPeer.h"
#include "support/Places.h"
#include "support/WizardFixture.h"
#include "system/Error.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using test::ReadAll;

using web::test::LoopbackPeer;

const std::wstring& kSettings = test::kSettingsKey;
// A text of the table as a box shows it, its parts filled in.
std::wstring Shown(TextId id, std::initializer_list<std::wstring> parts = {}) {
    std::vector<std::string> narrow;
    for (const std::wstring& part : parts) narrow.push_back(Narrow(part));
    narrow.resize(2);
    return Widen(Text(id, {narrow[0], narrow[1]}));
}

const std::wstring kClientFailed = Shown(TextId::DownloadProgramFailed, {L"vel_client.exe"});
const std::wstring kDriverFailed = Shown(TextId::DownloadDriverFailed);
const std::wstring kServiceFailed = Shown(TextId::DownloadProgramFailed, {L"vel_service.exe"});

// A body of `size` bytes that tells its package apart from the others.
std::string Body(std::size_t size, char fill) { return std::string(size, fill); }

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using test::RemoveTree;

// Names of the files in a folder, for checking that no temporary file was left.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

class InstallRunTest : public test::WizardFixture {
protected:
    void SetUp() override {
        install = root + L"\\Вел сервер";

        Start();
        Click("startButton");
        Click("checkNextButton");
        form->connectionNextButton->SetEnabled(true);  // as after a successful login check
        Click("connectionNextButton");
        ASSERT_EQ(CurrentPage(), "installPage");
        form->installFolderEdit->SetText(install);
        form->frontDeskFolderEdit->SetText(frontDesk);
        form->startServiceScript = [this](const std::wstring& script) { startedScripts.push_back(script); };
    }

    // A peer that responds to one request per connection, in the order given.
    std::unique_ptr<LoopbackPeer> Serve(const std::vector<std::string>& responses) {
        std::vector<LoopbackPeer::Script> scripts;
        for (const std::string& response : responses)
            scripts.push_back(LoopbackPeer::Script().Request().Respond(response).Hangup());
        return UseProxy(std::make_unique<LoopbackPeer>(std::move(scripts)));
    }

    std::unique_ptr<LoopbackPeer> UseProxy(std::unique_ptr<LoopbackPeer> peer) {
        form->client.proxy.host = "127.0.0.1";
        form->client.proxy.port = peer->Port();
        return peer;
    }

    // The request lines the peer received.
    static std::vector<std::string> RequestLines(const LoopbackPeer& peer) {
        std::vector<std::string> lines;
        for (const std::string& request : peer.Requests()) lines.push_back(request.substr(0, request.find("\r\n")));
        return lines;
    }

    std::wstring InstalledFile(const wchar_t* name) const { return install + L"\\" + name; }

    test::InstallPlaces places{L"velsetup-install"};
    const std::wstring &root = places.root, &frontDesk = places.frontDesk, &desktop = places.desktop;
    std::wstring install;
    std::vector<std::wstring> startedScripts;
};

TEST_F(InstallRunTest, WholeRunSavesThePackagesWritesAndStartsTheScriptMakesTheShortcut) {
    const std::string client = Body(150000, 'c'), driver = Body(100001, 'd'), service = Body(200000, 's');
    auto peer = Serve({Ok(client), Ok(driver), Ok(service)});
    Click("installButton");

    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(CurrentPage(), "finishPage");
    EXPECT_FALSE(form->progressPanel->Visible());
    EXPECT_EQ(form->installFolderEdit->Text(), install + L"\\");
    EXPECT_EQ(registry.GetString(kSettings, L"service_path"), install + L"\\");
    EXPECT_EQ(registry.GetString(kSettings, L"path"), frontDesk);

    const std::vector<std::string> lines = RequestLines(*peer);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex form(
        R"(GET http://files\.vel-zapis\.ru:80/upload/(vel_client\.exe|VFPOLEDBSetup\.msi|vel_service\.exe)\?(0|[1-9][0-9]{0,5}) HTTP/1\.1)");
    std::smatch match;
    std::vector<std::string> names, numbers;
    for (const std::string& line : lines) {
        ASSERT_TRUE(std::regex_match(line, match, form)) << line;
        names.push_back(match[1]);
        numbers.push_back(match[2]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"vel_client.exe", "VFPOLEDBSetup.msi", "vel_service.exe"}));
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_EQ(numbers[1], numbers[2]);

    EXPECT_EQ(ReadAll(InstalledFile(L"vel_client.exe")), client);
    EXPECT_EQ(ReadAll(InstalledFile(L"odbc.msi")), driver);
    EXPECT_EQ(ReadAll(InstalledFile(L"vel_service.exe")), service);
    const std::string folderOem = "cd /D \"" + ToOemCodePage(install + L"\\").value() + "\"\r\n";
    EXPECT_EQ(
        ReadAll(InstalledFile(L"serv.bat")),
        folderOem +
            "%systemroot%\\system32\\msiexec /passive /i odbc.msi ALLUSERS=\"1\" REBOOT=\"R\"\r\nvel_service.exe /install\r\n"
            "%systemroot%\\system32\\net start VelService\r\npause\r\ndel serv.bat\r\n");
    EXPECT_EQ(startedScripts, std::vector<std::wstring>{install + L"\\serv.bat"});
    EXPECT_TRUE(Exists(desktop + L"\\vel_client.exe.lnk"));
    EXPECT_EQ(FilesIn(install), (std::vector<std::wstring>{L"odbc.msi", L"serv.bat", L"vel_client.exe",
                                                           L"vel_service.exe", L"velsetup.exe"}))
        << "no temporary file is left behind";

    // The entry in the installed programs, whose uninstall command starts the setup program's
    // copy in the install folder.
    const std::wstring& entry = test::kInstalledProgramsKey;
    const std::wstring copy = install + L"\\velsetup.exe";
    EXPECT_EQ(ReadAll(copy), ReadAll(test::ProgramPath()));
    EXPECT_EQ(registry.GetString(entry, L"DisplayName"), L"Vel Setup");
    EXPECT_EQ(registry.GetString(entry, L"InstallLocation"), install + L"\\");
    EXPECT_EQ(registry.GetString(entry, L"UninstallString"), L"\"" + copy + L"\" /uninstall");
    EXPECT_EQ(registry.GetString(entry, L"QuietUninstallString"), L"\"" + copy + L"\" /uninstall /silent");
}

// A service script that cannot be started is said in a box naming it and the cause; the run
// still makes the shortcut and the entry and reaches the finish page.
TEST_F(InstallRunTest, AScriptThatDoesNotStartIsSaidAndTheRunFinishes) {
    form->startServiceScript = [](const std::wstring&) { throw Error("the interpreter is missing"); };
    auto peer = Serve({Ok(Body(100001, 'c')), Ok(Body(100001, 'd')), Ok(Body(100001, 's'))});
    Click("installButton");
    EXPECT_EQ(boxes->Messages(),
              std::vector<std::wstring>{Widen(Text(TextId::ServiceScriptNotStarted, {Narrow(InstalledFile(L"serv.bat")),
                                                                                     "the interpreter is missing"}))});
    EXPECT_EQ(CurrentPage(), "finishPage");
    EXPECT_TRUE(Exists(InstalledFile(L"serv.bat"))) << "left for the user to start";
    EXPECT_TRUE(Exists(desktop + L"\\vel_client.exe.lnk"));
    EXPECT_EQ(registry.GetString(test::kInstalledProgramsKey, L"DisplayName"), L"Vel Setup");
}

TEST_F(InstallRunTest, WithoutTheDriverTwoRequestsAndAFiveLineScript) {
    form->driverCheckBox->SetChecked(false);
    auto peer = Serve({Ok(Body(100001, 'c')), Ok(Body(100001, 's'))});
    Click("installButton");
    EXPECT_EQ(CurrentPage(), "finishPage");
    ASSERT_EQ(peer->Requests().size(), 2u);
    EXPECT_NE(RequestLines(*peer)[1].find("/upload/vel_service.exe?"), std::string::npos);
    EXPECT_FALSE(Exists(InstalledFile(L"odbc.msi")));
    const std::string script = ReadAll(InstalledFile(L"serv.bat"));
    EXPECT_EQ(script.substr(script.find("\r\n") + 2),
              "vel_service.exe /install\r\n%systemroot%\\system32\\net start VelService\r\npause\r\ndel serv.bat\r\n");
}

// What the first package's response does to an existing vel_client.exe: only a whole body of more
// than 100000 bytes replaces it; anything else leaves it byte for byte and ends the run with the
// package's message (a response too short to be the program included: the run must not go on
// with the file that was there).
TEST_F(InstallRunTest, OnlyAWholeBodyAboveTheThresholdReplacesTheFile) {
    const std::string old = "the program that was there";
    const struct {
        const char* note;
        std::string response;
        bool replaced;
        std::vector<std::wstring> messages;
        int times = 1;  // a body cut short is asked for again, three times more
    } cases[] = {
        {"100000 bytes are not a package", Ok(Body(100000, 'n')), false, {kClientFailed}},
        {"100001 bytes are", Ok(Body(100001, 'y')), true, {}},
        {"a short page instead of the package", Ok("<html>Доступ запрещен</html>"), false, {kClientFailed}},
        {"read to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + Body(100001, 'r'), true, {}},
        {"Content-Length body cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + Body(150000, 't'),
         false,
         {kClientFailed},
         4},
        {"chunked body cut before its last chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n30d41\r\n" + Body(200001, 'u') + "\r\n",
         false,
         {kClientFailed},
         4},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", false, {kClientFailed}},
    };
    form->driverCheckBox->SetChecked(false);
    CreateDirectoryW(install.c_str(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        WriteAll(InstalledFile(L"vel_client.exe"), old);
        boxes->shown.clear();
        // Each run that gets past the first package goes on to the finish page; put the page back.
        std::vector<std::string> responses(c.times, c.response);
        responses.push_back(Ok(Body(100001, 's')));
        auto peer = Serve(responses);
        Click("installButton");
        const std::string now = ReadAll(InstalledFile(L"vel_client.exe"));
        if (c.replaced) {
            EXPECT_NE(now, old);
            EXPECT_EQ(now.size(), 100001u);
        } else {
            EXPECT_EQ(now, old);
        }
        EXPECT_EQ(boxes->Messages(), c.messages);
        for (const std::wstring& name : FilesIn(install))
            EXPECT_EQ(name.find(L".part"), std::wstring::npos) << Narrow(name);
        form->finishPage->Hide();
        form->installPage->Show();
    }
}

// Nothing is replaced until every package is here: the earlier files stay as they were.
TEST_F(InstallRunTest, ThirdPackageFailingEndsTheRunWithItsMessageAndReplacesNothing) {
    const struct {
        const char* note;
        std::string response;
    } cases[] = {
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"},
        {"302", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/elsewhere\r\nContent-Length: 0\r\n\r\n"},
    };
    std::vector<std::string> cacheBusters;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        boxes->shown.clear();
        CreateDirectoryW(install.c_str(), nullptr);
        WriteAll(InstalledFile(L"vel_client.exe"), "the earlier client program");
        auto peer = Serve({Ok(Body(120000, 'c')), Ok(Body(120000, 'd')), c.response});
        Click("installButton");
        EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{kServiceFailed});
        EXPECT_EQ(CurrentPage(), "installPage");
        EXPECT_TRUE(form->progressPanel->Visible());
        EXPECT_EQ(form->progressStatusLabel->Text(), Shown(TextId::DownloadProgramStatus, {L"vel_service.exe"}));
        EXPECT_EQ(form->progressBar->Position(), 0);
        EXPECT_EQ(ReadAll(InstalledFile(L"vel_client.exe")), "the earlier client program");
        EXPECT_FALSE(Exists(InstalledFile(L"VFPOLEDBSetup.msi")));
        EXPECT_FALSE(Exists(InstalledFile(L"vel_service.exe")));
        for (const std::wstring& name : FilesIn(install))
            EXPECT_EQ(name.find(L".part"), std::wstring::npos) << Narrow(name);
        EXPECT_FALSE(Exists(InstalledFile(L"serv.bat")));
        EXPECT_TRUE(startedScripts.empty());
        EXPECT_FALSE(Exists(desktop + L"\\vel_client.exe.lnk"));
        for (const std::string& line : RequestLines(*peer)) cacheBusters.push_back(line.substr(line.find('?') + 1));
    }
    ASSERT_EQ(cacheBusters.size(), 6u);
    EXPECT_EQ(cacheBusters[0], cacheBusters[2]);
    EXPECT_EQ(cacheBusters[3], cacheBusters[5]);
    EXPECT_NE(cacheBusters[0], cacheBusters[3]) << "every run draws its own number";
    EXPECT_EQ(form->installFolderEdit->Text(), install + L"\\") << "a second run adds no second backslash";
}

// A service package too short to be the program does not leave the older program in the folder
// to be started as the service: the run ends with the package's message, nothing is started.
TEST_F(InstallRunTest, AShortServicePackageEndsTheRunAndTheOlderProgramIsNotStarted) {
    CreateDirectoryW(install.c_str(), nullptr);
    WriteAll(InstalledFile(L"vel_service.exe"), "the older service program");
    auto peer = Serve({Ok(Body(100001, 'c')), Ok(Body(100001, 'd')), Ok("<html>Сервис недоступен</html>")});
    Click("installButton");
    EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{kServiceFailed});
    EXPECT_EQ(CurrentPage(), "installPage");
    EXPECT_EQ(ReadAll(InstalledFile(L"vel_service.exe")), "the older service program");
    EXPECT_FALSE(Exists(InstalledFile(L"serv.bat")));
    EXPECT_TRUE(startedScripts.empty());
    EXPECT_FALSE(Exists(desktop + L"\\vel_client.exe.lnk"));
}

TEST_F(InstallRunTest, FolderChecksStopTheRunBeforeAnythingIsFetched) {
    const struct {
        const char* note;
        std::wstring installFolder;
        std::wstring frontDeskFolder;
        std::wstring message;
        bool installFolderMade;
    } cases[] = {
        {"parent of the install folder missing", L"\\нет такой\\Вел", L"", L"", false},
        {"front-desk folder empty", L"\\Вел сервер 2", L"", L"", true},
        {"front-desk folder missing", L"\\Вел сервер 3", L"\\нет регистратуры", L"", true},
    };
    auto peer = Serve({});
    const std::wstring stored = registry.GetString(kSettings, L"service_path");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        boxes->shown.clear();
        const std::wstring folder = root + c.installFolder;
        const std::wstring frontDeskFolder = c.frontDeskFolder.empty() ? L"" : root + c.frontDeskFolder;
        form->installFolderEdit->SetText(folder);
        form->frontDeskFolderEdit->SetText(frontDeskFolder);
        Click("installButton");
        const std::wstring expected = c.installFolderMade ? Shown(TextId::FrontDeskFolderNotFound, {frontDeskFolder})
                                                          : Shown(TextId::InstallFolderNotFound, {folder + L"\\"});
        EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{expected});
        EXPECT_EQ(Exists(folder), c.installFolderMade);
        EXPECT_FALSE(form->progressPanel->Visible());
        EXPECT_EQ(registry.GetString(kSettings, L"service_path"), stored) << "nothing stored";
    }
    EXPECT_EQ(peer->Accepted(), 0);
}

// A folder off the drives, one that leads elsewhere, a drive's root or another program's folder
// never gets a file or a descriptor: refused before anything is stored or fetched.
TEST_F(InstallRunTest, AnInstallFolderOffTheDrivesOrThroughALinkIsRefused) {
    const std::wstring elsewhere = root + L"\\elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    ASSERT_TRUE(test::MakeLink(root + L"\\linked", elsewhere));
    const std::wstring theirs = root + L"\\Другая программа";
    CreateDirectoryW(theirs.c_str(), nullptr);
    WriteAll(theirs + L"\\readme.txt", "theirs");
    const std::wstring example = L"c:\\velserver\\";
    const struct {
        const char* note;
        std::wstring folder;
        std::wstring message;
    } cases[] = {
        {"relative", L"Вел сервер", Shown(TextId::InstallFolderNotOnDrive, {L"Вел сервер\\", example})},
        {"on a share", L"\\\\server\\vel\\", Shown(TextId::InstallFolderNotOnDrive, {L"\\\\server\\vel\\", example})},
        {"a link", root + L"\\linked", Shown(TextId::InstallFolderIsLink, {root + L"\\linked\\"})},
        {"a drive's root", L"c:\\", Shown(TextId::InstallFolderIsSystemFolder, {L"c:\\", example})},
        {"another program's folder", theirs, Shown(TextId::InstallFolderNotOurs, {theirs + L"\\", example})},
    };
    auto peer = Serve({});
    const std::wstring stored = registry.GetString(kSettings, L"service_path");
    int applied = 0;
    WitnessSecurity([&](const std::wstring&, const SecurityFacts&) { ++applied; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        boxes->shown.clear();
        form->installFolderEdit->SetText(c.folder);
        Click("installButton");
        EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{c.message});
        EXPECT_EQ(CurrentPage(), "installPage");
        EXPECT_FALSE(form->progressPanel->Visible());
        EXPECT_EQ(registry.GetString(kSettings, L"service_path"), stored) << "nothing stored";
    }
    WitnessSecurity(nullptr);
    EXPECT_EQ(applied, 0) << "a descriptor was applied";
    EXPECT_EQ(peer->Accepted(), 0);
    EXPECT_TRUE(FilesIn(elsewhere).empty());
    EXPECT_EQ(FilesIn(theirs), std::vector<std::wstring>{L"readme.txt"});
    test::RemoveLink(root + L"\\linked");
}

// The folder has the protections of Program Files before the first file goes in, whether the
// run makes it or finds an earlier installation there.
TEST_F(InstallRunTest, TheInstallFolderIsProtectedBeforeTheFirstWrite) {
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "an earlier installation" : "made by the run");
        test::RemoveTree(install);
        if (madeBefore) {
            CreateDirectoryW(install.c_str(), nullptr);
            WriteAll(InstalledFile(L"readme.txt"), "the client's");
            WriteAll(InstalledFile(L"vel_client.exe"), "older");
        }
        struct Asked {
            std::wstring path;
            bool protectedFolder;
            std::vector<std::wstring> files;  // in the install folder at that moment
        };
        std::vector<Asked> asked;
        WitnessSecurity([&](const std::wstring& path, const SecurityFacts& facts) {
            asked.push_back({path, facts.isProtected && facts.owner == L"S-1-5-32-544", FilesIn(install)});
        });
        auto peer = Serve({Ok(Body(100001, 'c')), Ok(Body(100001, 'd')), Ok(Body(100001, 's'))});
        Click("installButton");
        WitnessSecurity(nullptr);
        EXPECT_EQ(CurrentPage(), "finishPage");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].path, install);
        EXPECT_TRUE(asked[0].protectedFolder);
        const std::vector<std::wstring> before =
            madeBefore ? std::vector<std::wstring>{L"readme.txt", L"vel_client.exe"} : std::vector<std::wstring>{};
        EXPECT_EQ(asked[0].files, before);
        if (madeBefore) {
            ASSERT_EQ(asked.size(), 2u) << "of what was inside, our program alone";
            EXPECT_EQ(asked[1].path, InstalledFile(L"vel_client.exe"));
        }
        form->finishPage->Hide();
        form->installPage->Show();
    }
}

TEST_F(InstallRunTest, BarFollowsALengthBodyAndStaysEmptyForOneReadToTheClose) {
    form->driverCheckBox->SetChecked(false);
    using State = test::BarState;
    const test::BarRecorder bar(*form);
    const std::vector<State>& states = bar.States();
    const std::string lengthBody = Body(200000, 'c');
    auto peer = UseProxy(std::make_unique<LoopbackPeer>(std::vector<LoopbackPeer::Script>{
        LoopbackPeer::Script()
            .Request()
            .Respond("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nConnection: close\r\n\r\n")
            .Trickle(lengthBody, 50000, 20)
            .Hangup(),
        LoopbackPeer::Script()
            .Request()
            .Respond("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
            .Trickle(Body(120000, 's'), 40000, 20)
            .Hangup(),
    }));
    Click("installButton");
    ASSERT_EQ(CurrentPage(), "finishPage");
    // First package: from empty to full with the bytes, then empty again.
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states.front(), (State{200000, 0}));
    std::size_t i = 1;
    for (; i < states.size() && states[i].max == 200000 && states[i].position > 0; ++i) {
        EXPECT_GT(states[i].position, states[i - 1].position);
    }
    EXPECT_EQ(states[i - 1], (State{200000, 200000}));
    EXPECT_EQ(states[i], (State{200000, 0}));
    // Second package, read to the close: the maximum is 0 and the bar stays empty.
    for (++i; i < states.size(); ++i) EXPECT_EQ(states[i], (State{0, 0}));
}

// A click on "Установить" during a download is dropped with the rest of the input: one run,
// three requests, and nothing replayed once the run is over.
TEST_F(InstallRunTest, AClickDuringADownloadStartsNoSecondRun) {
    HWND button = Control("installButton").Handle();
    RECT box;
    GetWindowRect(button, &box);
    SetForegroundWindow(form->Handle());
    bool clicked = false;
    auto progress = form->client.onBodyProgress;
    form->client.onBodyProgress = [&](std::int32_t received) {
        progress(received);
        if (clicked) return;
        clicked = true;
        const int x = (box.left + box.right) / 2 * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        const int y = (box.top + box.bottom) / 2 * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
        INPUT input[3] = {};
        for (INPUT& one : input) one.type = INPUT_MOUSE;
        input[0].mi = {x, y, 0, MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0};
        input[1].mi = {x, y, 0, MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE, 0, 0};
        input[2].mi = {x, y, 0, MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE, 0, 0};
        SendInput(3, input, sizeof(INPUT));
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    form->driverCheckBox->SetChecked(false);
    auto peer = UseProxy(std::make_unique<LoopbackPeer>(std::vector<LoopbackPeer::Script>{
        LoopbackPeer::Script()
            .Request()
            .Respond("HTTP/1.1 200 OK\r\nContent-Length: 150000\r\nConnection: close\r\n\r\n")
            .Trickle(Body(150000, 'c'), 15000, 100)
            .Hangup(),
        LoopbackPeer::Script().Request().Respond(Ok(Body(150000, 's'))).Hangup(),
        LoopbackPeer::Script().Request().Respond(Ok(Body(150000, 'c'))).Hangup(),
        LoopbackPeer::Script().Request().Respond(Ok(Body(150000, 's'))).Hangup(),
    }));
    Click("installButton");
    ASSERT_TRUE(clicked);
    // Whatever is still queued now is handled as the event loop would.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EXPECT_EQ(peer->Requests().size(), 2u);
    EXPECT_EQ(startedScripts.size(), 1u);
    EXPECT_EQ(CurrentPage(), "finishPage");
}

// The system takes a window for hung when its thread has not looked at its messages for a few
// seconds. A download that trickles, then stalls, for longer than that keeps the window alive.
TEST_F(InstallRunTest, TheWindowIsNeverTakenForHungDuringALongDownload) {
    form->driverCheckBox->SetChecked(false);
    const std::string body = Body(150000, 'c');
    auto peer = UseProxy(std::make_unique<LoopbackPeer>(std::vector<LoopbackPeer::Script>{
        LoopbackPeer::Script()
            .Request()
            .Respond("HTTP/1.1 200 OK\r\nContent-Length: 150000\r\nConnection: close\r\n\r\n")
            .Trickle(body.substr(0, 60000), 2000, 100)
            .Wait(6500)
            .Respond(body.substr(60000))
            .Hangup(),
        LoopbackPeer::Script().Request().Respond(Ok(Body(150000, 's'))).Hangup(),
    }));
    test::HangWatcher watcher(form->Handle());
    Click("installButton");
    watcher.Stop();
    EXPECT_EQ(CurrentPage(), "finishPage");
    EXPECT_GT(watcher.Asked(), 10);
    EXPECT_EQ(watcher.Hung(), 0);
}

}  // namespace
}  // namespace vel
