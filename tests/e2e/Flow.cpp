#include "e2e/Flow.h"

#include <algorithm>
#include <cwctype>
#include <thread>

#include "e2e/Machine.h"

namespace e2e {
namespace {

// Captions of the system check page, where they stand on it (pixels from its top-left
// corner), in the colours that tell them apart.
constexpr RECT kServiceFoundCaption{240, 144, 240 + 164, 144 + 13};  // "Найдена установленная служба"
constexpr RECT kServiceNotFoundCaption{416, 120, 416 + 71, 120 + 13};  // "  Не найдено  "
constexpr COLORREF kFoundBackground = RGB(128, 0, 0);
constexpr COLORREF kNotFoundBackground = RGB(0, 255, 0);

const std::wstring kStart = L"Начать установку";
const std::wstring kNext = L"Далее >";
const std::wstring kRecheck = L"Перепроверить";
const std::wstring kRemove = L"Удалить";
const std::wstring kCheckConnection = L"Проверить подключение";
const std::wstring kInstall = L"Установить";
const std::wstring kOpenControlPanel = L"Открыть панель управления";
const std::wstring kClientWindowClass = L"VelClientStandIn";

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

void Shoot(const FlowOptions& options, const std::wstring& name, const Picture& picture) {
    if (options.shots.empty() || picture.width == 0) return;
    const std::wstring path = options.shots + L"\\" + name + L".bmp";
    if (SaveBmp(picture, path)) options.say("picture: " + Utf8(name));
}

Picture ShotOfWindow(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return CaptureScreen(area);
}

// Whether a caption of the check page shows in its colour.
bool CaptionShown(const WizardApp& app, const RECT& caption, COLORREF background) {
    const Picture page = CaptureScreen(ClientRectOnScreen(app.PageOf(kRecheck)));
    const int area = (caption.right - caption.left) * (caption.bottom - caption.top);
    return page.Count(caption, background) * 3 > area;
}

void Expect(bool condition, const std::string& what) {
    if (!condition) throw Failure(what);
}

void ExpectSetting(const wchar_t* name, const std::wstring& expected) {
    const auto value = ReadSetting(name);
    Expect(value == expected, "setting " + Utf8(name) + " is \"" + Utf8(value.value_or(L"(absent)")) + "\", not \"" +
                                  Utf8(expected) + "\"");
}

void ExpectSameFile(const std::wstring& saved, const std::wstring& served) {
    const auto savedBytes = ReadBytes(saved);
    const auto servedBytes = ReadBytes(served);
    Expect(servedBytes.has_value(), "the stand-in's package " + Utf8(served) + " cannot be read");
    Expect(savedBytes.has_value(), Utf8(saved) + " was not saved");
    Expect(*savedBytes == *servedBytes, Utf8(saved) + " (" + std::to_string(savedBytes->size()) +
                                            " bytes) differs from the package served (" +
                                            std::to_string(servedBytes->size()) + " bytes)");
}

// The two lines of a script's console at "pause": the command, echoed after the prompt, and
// the question under it.
bool AtPause(const std::vector<std::wstring>& lines) {
    std::vector<std::wstring> shown;
    for (const auto& line : lines) {
        if (!line.empty()) shown.push_back(line);
    }
    return shown.size() >= 2 && Lower(shown[shown.size() - 2]).ends_with(L">pause");
}

}  // namespace

void ResetMachine(const Site&, const std::wstring& installFolder) {
    RemoveService(kServiceName);
    RemoveService(kOldServiceName);
    UninstallDriver();
    DeleteSettings();
    DeleteProgramEntry();
    DeleteFileW((DesktopFolder() + L"vel_client.exe.lnk").c_str());
    RemoveTree(installFolder);
}

std::vector<std::string> ProgramEntryProblems(const Site& setup, const std::wstring& installFolder) {
    std::vector<std::string> problems;
    const ProgramEntry entry = ReadProgramEntry();
    if (!entry.present) return {"there is no installed-programs entry"};
    const auto expect = [&](bool condition, const std::string& what) {
        if (!condition) problems.push_back(what);
    };
    expect(entry.displayName == L"Vel Setup", "the entry's DisplayName is \"" + Utf8(entry.displayName) + "\"");
    expect(!entry.publisher.empty(), "the entry has no Publisher");
    expect(!entry.displayVersion.empty(), "the entry has no DisplayVersion");
    const auto withoutSlash = [](std::wstring folder) {
        while (folder.ends_with(L'\\')) folder.pop_back();
        return Lower(folder);
    };
    expect(withoutSlash(entry.installLocation) == withoutSlash(installFolder),
           "the entry's InstallLocation is \"" + Utf8(entry.installLocation) + "\"");
    // The copy of the setup program in the install folder, quoted when its path has a blank.
    const std::wstring copy = installFolder + L"velsetup.exe";
    const std::wstring named = copy.find(L' ') == std::wstring::npos ? Lower(copy) : L"\"" + Lower(copy) + L"\"";
    const std::pair<const wchar_t*, const std::wstring*> commands[] = {
        {L"UninstallString", &entry.uninstallString}, {L"QuietUninstallString", &entry.quietUninstallString}};
    for (const auto& [name, command] : commands) {
        const std::wstring lower = Lower(*command);
        expect(lower.find(named) != std::wstring::npos && lower.find(L"/uninstall") != std::wstring::npos,
               "the entry's " + Utf8(name) + " is \"" + Utf8(*command) + "\", not " + Utf8(named) + " /uninstall");
    }
    expect(Lower(entry.quietUninstallString).find(L"/silent") != std::wstring::npos,
           "the entry's QuietUninstallString is without /silent");
    expect(entry.estimatedSize.value_or(0) > 0, "the entry has no EstimatedSize above 0");
    const auto copied = ReadBytes(copy);
    expect(copied.has_value() && copied == ReadBytes(setup.velsetup),
           "the install folder holds no copy of velsetup.exe as it was run");
    return problems;
}

void StoreFolders(const std::wstring& installFolder, const std::wstring& frontDeskFolder) {
    MakeFolders(frontDeskFolder);
    WriteSetting(L"service_path", installFolder);
    WriteSetting(L"path", frontDeskFolder);
}

void WalkToConnectionPage(WizardApp& app) {
    app.WaitForPage(Page::Welcome);
    app.Click(kStart);
    app.WaitForPage(Page::Check);
    if (!WaitUntil([&] { return app.ButtonEnabled(kNext); }, 10s)) {
        throw Failure("the system check keeps \"Далее >\" closed: it found a service on a clean machine");
    }
    app.Click(kNext);
    app.WaitForPage(Page::Connection);
}

Box CheckConnection(WizardApp& app, const Site& setup, const ConnectionAttempt& attempt,
                    std::chrono::milliseconds timeout, std::chrono::milliseconds* took,
                    const std::function<void()>& pressed) {
    const ConnectionFields fields = app.Fields();
    const std::pair<HWND, std::wstring> typing[] = {
        {fields.code, attempt.code},
        {fields.password, attempt.password},
        {fields.proxyAddress, setup.proxyAddress},
        {fields.proxyLogin, attempt.proxyLogin},
        {fields.proxyPassword, attempt.proxyPassword},
        {fields.proxyPort, setup.proxyPort},
    };
    for (const auto& [field, text] : typing) {
        if (TextOf(field) == text) continue;
        if (!Click(field))
            throw Failure("a field of the connection page cannot be clicked: " + DescribeWindowAtCentre(field));
        Clear(field);
        Type(field, text);
        if (!WaitUntil([&, field = field, text = text] { return TextOf(field) == text; }, 10s)) {
            throw Failure("typing \"" + Utf8(text) + "\" left \"" + Utf8(TextOf(field)) + "\" in the field");
        }
    }
    const auto clicked = Clock::now();
    app.Click(kCheckConnection);
    if (pressed) pressed();
    Box box = app.WaitForBox(timeout);
    if (took) *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked);
    return box;
}

void AnswerServiceScript(const Site& setup, DWORD wizardProcess, const std::wstring& installFolder,
                         std::chrono::milliseconds timeout, const std::wstring& shot) {
    const std::wstring script = installFolder + L"serv.bat";
    std::optional<ScriptConsole> console;
    if (!WaitUntil([&] { return (console = FindScriptConsole(wizardProcess, script)).has_value(); }, 30s, 200ms)) {
        throw Failure("no console window of the service script appeared");
    }
    std::vector<std::wstring> lines;
    if (!WaitUntil([&] { return AtPause(lines = ConsoleLines(console->interpreter, setup.probe)); }, timeout, 500ms)) {
        std::string shown;
        for (const auto& line : lines) shown += "\n    " + Utf8(line);
        throw Failure("the service script did not reach its pause; its console shows:" + shown);
    }
    Expect(FileExists(script), "serv.bat is not in the install folder while it runs");
    if (!shot.empty()) SaveBmp(ShotOfWindow(console->window), shot);
    PressKey(console->window, VK_SPACE);
    if (!WaitUntil([&] { return !ProcessAlive(console->interpreter); }, 30s)) {
        throw Failure("the service script went on waiting after a key was pressed");
    }
    Expect(!FileExists(script), "serv.bat is still there after the script ended");
}

void RunWholeFlow(const Site& setup, const FlowOptions& options) {
    const std::wstring& folder = options.installFolder;
    options.say("machine: made clean; stored folders " + Utf8(folder) + " and " + Utf8(options.frontDeskFolder));
    ResetMachine(setup, folder);
    StoreFolders(folder, options.frontDeskFolder);
    for (const auto& [name, value] : options.settings) WriteSetting(name, value);

    WizardApp app = WizardApp::Start(setup.velsetup);
    app.WaitForPage(Page::Welcome);
    std::this_thread::sleep_for(300ms);  // the page has painted
    Shoot(options, L"01-welcome", app.Shot());

    app.Click(kStart);
    app.WaitForPage(Page::Check);
    Expect(WaitUntil([&] { return app.ButtonEnabled(kNext); }, 10s), "\"Далее >\" stays closed on a clean machine");
    Expect(WaitUntil([&] { return CaptionShown(app, kServiceNotFoundCaption, kNotFoundBackground); }, 5s),
           "the check page does not show \"Не найдено\" for the service");
    Shoot(options, L"02-check", app.Shot());
    options.say("check page: no service found, \"Далее >\" open");
    app.Click(kNext);
    app.WaitForPage(Page::Connection);

    Expect(!options.attempts.empty(), "no connection attempt given");
    for (std::size_t i = 0; i < options.attempts.size(); ++i) {
        const ConnectionAttempt& attempt = options.attempts[i];
        const Box box = CheckConnection(app, setup, attempt);
        options.say("connection page: proxy login \"" + Utf8(attempt.proxyLogin) + "\" -> " +
                    (box.error ? "error box \"" : "box \"") + Utf8(box.text) + "\"");
        if (i + 1 == options.attempts.size()) Shoot(options, L"03-connection", app.Shot());
        Expect(box.text == attempt.expectedText && box.error == attempt.expectedError,
               "the box says \"" + Utf8(box.text) + "\"" + (box.error ? " (error box)" : "") + ", expected \"" +
                   Utf8(attempt.expectedText) + "\"");
        app.Answer(box);
    }
    Expect(WaitUntil([&] { return app.ButtonEnabled(kNext); }, 5s), "\"Далее >\" stays closed after the login");
    app.Click(kNext);
    app.WaitForPage(Page::Install);

    const auto [installField, frontDeskField] = app.FolderFields();
    Expect(TextOf(installField) == folder, "the install folder field shows \"" + Utf8(TextOf(installField)) + "\"");
    Expect(TextOf(frontDeskField) == options.frontDeskFolder,
           "the front-desk folder field shows \"" + Utf8(TextOf(frontDeskField)) + "\"");
    Expect(SendMessageW(app.DriverCheckBox(), BM_GETCHECK, 0, 0) == BST_CHECKED, "the driver box is not ticked");
    Shoot(options, L"04-install", app.Shot());
    const auto started = Clock::now();
    app.Click(kInstall);
    WaitUntil([&] { return app.CurrentPage() == Page::Finish || app.FindBox().has_value(); }, 180s, 100ms);
    if (const auto box = app.FindBox()) throw Failure("the installation stopped with \"" + Utf8(box->text) + "\"");
    app.WaitForPage(Page::Finish, 1s);
    options.say("install page: packages fetched, finish page after " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()) +
                " ms");

    // What the run left on the machine.
    ExpectSetting(L"service_path", folder);
    ExpectSetting(L"path", options.frontDeskFolder);
    const ConnectionAttempt& accepted = options.attempts.back();
    ExpectSetting(L"id", accepted.code);
    ExpectSetting(L"pass", accepted.password);
    ExpectSetting(L"proxy", setup.proxyAddress);
    ExpectSetting(L"proxyport", setup.proxyPort);
    ExpectSetting(L"proxylogin", accepted.proxyLogin);
    ExpectSetting(L"proxypass", accepted.proxyPassword);
    ExpectSameFile(folder + L"vel_client.exe", setup.packages + L"\\vel_client.exe");
    ExpectSameFile(folder + L"odbc.msi", setup.packages + L"\\VFPOLEDBSetup.msi");
    ExpectSameFile(folder + L"vel_service.exe", setup.packages + L"\\vel_service.exe");
    options.say("install folder: the three packages saved whole; settings stored in the 32-bit view");

    AnswerServiceScript(setup, app.Program().Id(), folder, 120s,
                        options.shots.empty() ? L"" : options.shots + L"\\05-service-script.bmp");
    options.say("service script: ran to its pause, answered with a key, deleted itself");
    Shoot(options, L"06-finish", app.Shot());  // the script's console no longer over it
    const ServiceInfo service = QueryService(kServiceName);
    Expect(service.registered && !service.displayName.empty(), "the service VelService is not registered");
    Expect(service.state == SERVICE_RUNNING,
           "the service VelService is not running (state " + std::to_string(service.state) + ")");
    Expect(Lower(service.imagePath) == Lower(RegisteredServiceCommand(folder + L"vel_service.exe")),
           "the service runs " + Utf8(service.imagePath));
    Expect(DriverInstalled(), "the driver package is not installed");
    options.say("service VelService: registered as \"" + Utf8(service.displayName) +
                "\" and running; driver package installed");

    const std::wstring link = DesktopFolder() + L"vel_client.exe.lnk";
    const auto target = ShortcutTarget(link);
    Expect(target.has_value(), "no desktop shortcut " + Utf8(link));
    Expect(Lower(*target) == Lower(folder + L"vel_client.exe"), "the desktop shortcut points at " + Utf8(*target));
    options.say("desktop shortcut: points at " + Utf8(*target));
    for (const std::string& problem : ProgramEntryProblems(setup, folder)) throw Failure(problem);
    options.say("installed programs: \"Vel Setup\" with its uninstall commands; velsetup.exe copied into the folder");

    app.Click(kOpenControlPanel);
    Expect(app.WaitForExit(15s) == 0, "the wizard ended with a failure code");
    HWND client = nullptr;
    WaitUntil(
        [&] {
            for (HWND top : TopWindows(0)) {
                if (ClassOf(top) == kClientWindowClass) client = top;
            }
            return client != nullptr;
        },
        20s);
    Expect(client != nullptr, "the client program's window did not appear");
    const DWORD clientProcess = ProcessOf(client);
    Expect(Lower(ProcessImage(clientProcess)) == Lower(folder + L"vel_client.exe"),
           "the window belongs to " + Utf8(ProcessImage(clientProcess)));
    HWND settingsText = FindWindowExW(client, nullptr, L"Edit", nullptr);
    Expect(settingsText && TextOf(settingsText).find(L"service_path = " + folder) != std::wstring::npos,
           "the client program does not show the stored install folder");
    std::this_thread::sleep_for(300ms);
    Shoot(options, L"07-client", ShotOfWindow(client));
    options.say("finish page: \"Открыть панель управления\" started " + Utf8(ProcessImage(clientProcess)));
    PostMessageW(client, WM_CLOSE, 0, 0);
    Expect(WaitUntil([&] { return !ProcessAlive(clientProcess); }, 15s), "the client program did not close");

    // The wizard again: it finds the service it installed and removes it.
    WizardApp again = WizardApp::Start(setup.velsetup);
    again.WaitForPage(Page::Welcome);
    again.Click(kStart);
    again.WaitForPage(Page::Check);
    Expect(WaitUntil([&] { return CaptionShown(again, kServiceFoundCaption, kFoundBackground); }, 5s),
           "the check page does not show \"Найдена установленная служба\"");
    Expect(!again.ButtonEnabled(kNext), "\"Далее >\" is open although the service is installed");
    Shoot(options, L"08-service-found", again.Shot());
    options.say("second run: \"Найдена установленная служба\" shown, \"Далее >\" closed; pressing \"Удалить\"");
    again.Click(kRemove);
    // The removal waits for the service to stop, starts "sc delete" without waiting for it and
    // deletes the program file; the user checks again until the service is gone.
    const bool opened = WaitUntil(
        [&] {
            if (again.ButtonEnabled(kNext)) return true;
            std::this_thread::sleep_for(1500ms);
            if (!again.ButtonEnabled(kNext)) again.Click(kRecheck);
            return false;
        },
        90s, 500ms);
    Expect(opened, "\"Далее >\" stayed closed after the removal and re-checks");
    Expect(WaitUntil([&] { return CaptionShown(again, kServiceNotFoundCaption, kNotFoundBackground); }, 5s),
           "the check page does not show \"Не найдено\" after the removal");
    Expect(!QueryService(kServiceName).registered, "the service is still registered");
    Shoot(options, L"09-service-removed", again.Shot());
    Expect(!FileExists(folder + L"vel_service.exe"), "vel_service.exe is still there after the removal");
    options.say("second run: service removed, vel_service.exe deleted, \"Далее >\" open");
    Expect(again.Close() == 0, "the wizard ended with a failure code");
}

}  // namespace e2e
