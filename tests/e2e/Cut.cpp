#include "e2e/Cut.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>

#include "e2e/Machine.h"
#include "e2e/WizardApp.h"

namespace e2e {
namespace {

using Handle = std::unique_ptr<void, HandleCloser>;

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// What the wizard puts into the install folder, and what the service writes there itself.
const wchar_t* const kWizardFiles[] = {L"vel_client.exe", L"vel_service.exe", L"odbc.msi", L"velsetup.exe", L"serv.bat"};
constexpr wchar_t kServiceLog[] = L"vel_service.log";

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

bool IsWizardFile(const std::wstring& name) {
    return std::any_of(std::begin(kWizardFiles), std::end(kWizardFiles),
                       [&](const wchar_t* file) { return Lower(name) == file; });
}

// Every value of HKLM\Software\VelServer (32-bit view) as text.
std::map<std::wstring, std::wstring> AllSettings() {
    std::map<std::wstring, std::wstring> values;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelServer", 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) {
        return values;
    }
    const Key key(opened);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameSize = 256, type = 0, size = 0;
        BYTE data[4096];
        size = sizeof data;
        const LSTATUS status = RegEnumValueW(key.get(), index, name, &nameSize, nullptr, &type, data, &size);
        if (status != ERROR_SUCCESS) break;
        std::wstring text;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            text.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
            text.resize(wcsnlen(text.c_str(), text.size()));
        } else if (type == REG_DWORD && size == sizeof(DWORD)) {
            text = L"#" + std::to_wstring(*reinterpret_cast<const DWORD*>(data));
        } else {
            text = L"type " + std::to_wstring(type) + L", " + std::to_wstring(size) + L" bytes";
        }
        // The registry write test's number, new at every run, is no answer.
        if (Lower(name) != L"test") values[Lower(name)] = text;
    }
    return values;
}

std::string Shown(const std::optional<std::wstring>& text) { return text ? "\"" + Utf8(*text) + "\"" : "(absent)"; }

std::string Hash(const std::string& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes) hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    char text[40];
    std::snprintf(text, sizeof text, "%zu bytes, fnv %016llx", bytes.size(), static_cast<unsigned long long>(hash));
    return text;
}

template <typename Map>
std::optional<typename Map::mapped_type> Find(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

// The program a service's image path names: the first quoted or blank-separated part.
std::wstring ProgramOf(const std::wstring& imagePath) {
    if (imagePath.starts_with(L'"')) return imagePath.substr(1, imagePath.find(L'"', 1) - 1);
    return imagePath.substr(0, imagePath.find(L' '));
}

struct ProcessEntry {
    DWORD id, parent;
    std::wstring image;
};

std::vector<ProcessEntry> Processes() {
    std::vector<ProcessEntry> list;
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE) return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        list.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    }
    return list;
}

// The threads of a process held (or let go again), so that where it is can be read while it
// does not move on.
class HeldProcess {
public:
    explicit HeldProcess(DWORD id) {
        const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        if (snapshot.get() == INVALID_HANDLE_VALUE) return;
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
            if (entry.th32OwnerProcessID != id) continue;
            Handle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
            if (thread && SuspendThread(thread.get()) != DWORD(-1)) threads_.push_back(std::move(thread));
        }
    }
    void LetGo() {
        for (const Handle& thread : threads_) ResumeThread(thread.get());
        threads_.clear();
    }
    ~HeldProcess() { LetGo(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

private:
    std::vector<Handle> threads_;
};

}  // namespace

InstallationState ReadInstallation(const std::wstring& installFolder) {
    InstallationState state;
    for (const std::wstring& name : FilesIn(installFolder)) {
        if (IsWizardFile(name)) {
            state.files[Lower(name)] = ReadBytes(installFolder + name).value_or("(unreadable)");
        } else if (Lower(name) != kServiceLog) {
            state.otherFiles.push_back(name);
        }
    }
    state.settings = AllSettings();
    const ServiceInfo service = QueryService(kServiceName);
    state.serviceRegistered = service.registered;
    state.serviceState = service.state;
    state.serviceImage = Lower(service.imagePath);
    state.serviceDisplayName = service.displayName;
    if (FileExists(CommonDesktopFolder() + L"vel_client.exe.lnk")) {
        state.shortcutTarget = Lower(ShortcutTarget(CommonDesktopFolder() + L"vel_client.exe.lnk").value_or(L"(unreadable)"));
    }
    const ProgramEntry entry = ReadProgramEntry();
    if (entry.present) {
        state.entry = {L"DisplayName=" + entry.displayName,
                       L"Publisher=" + entry.publisher,
                       L"DisplayVersion=" + entry.displayVersion,
                       L"InstallLocation=" + Lower(entry.installLocation),
                       L"UninstallString=" + Lower(entry.uninstallString),
                       L"QuietUninstallString=" + Lower(entry.quietUninstallString),
                       L"EstimatedSize=" + std::to_wstring(entry.estimatedSize.value_or(0))};
    }
    return state;
}

std::vector<std::string> Differences(const InstallationState& got, const InstallationState& expected) {
    std::vector<std::string> lines;
    std::set<std::wstring> names;
    for (const auto& [name, bytes] : got.files) names.insert(name);
    for (const auto& [name, bytes] : expected.files) names.insert(name);
    for (const std::wstring& name : names) {
        const auto have = Find(got.files, name), want = Find(expected.files, name);
        if (have != want) {
            lines.push_back(Utf8(name) + ": " + (have ? Hash(*have) : "(absent)") + ", expected " + (want ? Hash(*want) : "(absent)"));
        }
    }
    for (const std::wstring& name : got.otherFiles) lines.push_back("a file left in the install folder: " + Utf8(name));
    std::set<std::wstring> settings;
    for (const auto& [name, value] : got.settings) settings.insert(name);
    for (const auto& [name, value] : expected.settings) settings.insert(name);
    for (const std::wstring& name : settings) {
        const auto have = Find(got.settings, name), want = Find(expected.settings, name);
        if (have != want) lines.push_back("setting " + Utf8(name) + ": " + Shown(have) + ", expected " + Shown(want));
    }
    if (got.serviceRegistered != expected.serviceRegistered || got.serviceState != expected.serviceState ||
        got.serviceImage != expected.serviceImage || got.serviceDisplayName != expected.serviceDisplayName) {
        lines.push_back("the service: registered " + std::to_string(got.serviceRegistered) + ", state " +
                        std::to_string(got.serviceState) + ", program \"" + Utf8(got.serviceImage) + "\", name \"" +
                        Utf8(got.serviceDisplayName) + "\"; expected registered " + std::to_string(expected.serviceRegistered) +
                        ", state " + std::to_string(expected.serviceState) + ", program \"" + Utf8(expected.serviceImage) +
                        "\", name \"" + Utf8(expected.serviceDisplayName) + "\"");
    }
    if (got.shortcutTarget != expected.shortcutTarget) {
        lines.push_back("the shortcut leads to " + Shown(got.shortcutTarget) + ", expected " + Shown(expected.shortcutTarget));
    }
    if (got.entry != expected.entry) {
        std::string text = "the installed-programs entry:";
        for (const auto& value : got.entry) text += " " + Utf8(value) + ";";
        if (got.entry.empty()) text += " (absent)";
        text += " expected:";
        for (const auto& value : expected.entry) text += " " + Utf8(value) + ";";
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> BetweenProblems(const InstallationState& now, const InstallationState& earlier,
                                         const InstallationState& newer) {
    std::vector<std::string> lines;
    for (const wchar_t* name : {L"vel_client.exe", L"vel_service.exe", L"velsetup.exe"}) {
        const auto have = Find(now.files, name);
        if (have != Find(earlier.files, name) && have != Find(newer.files, name)) {
            lines.push_back(Utf8(name) + " is neither the earlier file nor the newer one: " + (have ? Hash(*have) : "(absent)"));
        }
    }
    std::set<std::wstring> settings;
    for (const auto& [name, value] : earlier.settings) settings.insert(name);
    for (const auto& [name, value] : newer.settings) settings.insert(name);
    for (const auto& [name, value] : now.settings) settings.insert(name);
    for (const std::wstring& name : settings) {
        const auto have = Find(now.settings, name);
        if (have != Find(earlier.settings, name) && have != Find(newer.settings, name)) {
            lines.push_back("setting " + Utf8(name) + " is neither the earlier answer nor the newer one: " + Shown(have));
        }
    }
    if (!now.serviceRegistered) {
        lines.push_back("the service is not registered");
    } else if (!FileExists(ProgramOf(now.serviceImage))) {
        lines.push_back("the service's program " + Utf8(now.serviceImage) + " is not there");
    }
    if (!now.shortcutTarget || !FileExists(*now.shortcutTarget)) {
        lines.push_back("the shortcut is gone, or leads nowhere: " + Shown(now.shortcutTarget));
    }
    if (now.entry.empty()) lines.push_back("the installed-programs entry is gone");
    return lines;
}

std::string CutPoint::Name() const {
    return kind == Kind::LogLines ? "at log line " + std::to_string(value) : "at " + std::to_string(value) + " ms";
}

std::size_t LogLineCount(const std::wstring& logFile) {
    const auto text = ReadBytes(logFile);
    return text ? std::size_t(std::count(text->begin(), text->end(), '\n')) : 0;
}

std::string LastStep(const std::wstring& logFile) {
    const std::string text = ReadBytes(logFile).value_or("");
    const std::size_t end = text.find_last_of('\n');
    if (end == std::string::npos) return {};
    const std::size_t start = end == 0 ? 0 : text.find_last_of('\n', end - 1) + 1;
    const std::string line = text.substr(start, end - start);
    const std::size_t first = line.find('\t');
    if (first == std::string::npos) return {};
    return line.substr(first + 1, line.find('\t', first + 1) - first - 1);
}

CutRun RunAndCut(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
                 const std::wstring& logFile, const CutPoint& point, std::chrono::milliseconds limit,
                 const std::vector<std::string>& waitPast) {
    CutRun outcome;
    const auto started = Clock::now();
    Process root = Process::Start(program, arguments, folder);
    if (!root.Handle()) throw Failure("cannot start " + Utf8(program));
    const auto reached = [&] {
        if (point.kind == CutPoint::Kind::LogLines) return long(LogLineCount(logFile)) >= point.value;
        return Clock::now() - started >= std::chrono::milliseconds(point.value);
    };
    while (root.Running() && !reached()) {
        if (Clock::now() - started > limit) break;
        Sleep(1);
    }
    // Held while its log is read: a point in a step of `waitPast` moves on to the next line.
    std::optional<HeldProcess> held;
    for (held.emplace(root.Id()); root.Running() && Clock::now() - started < limit; held.emplace(root.Id())) {
        if (std::find(waitPast.begin(), waitPast.end(), LastStep(logFile)) == waitPast.end()) break;
        outcome.waited = true;
        const std::size_t lines = LogLineCount(logFile);
        held.reset();
        while (root.Running() && LogLineCount(logFile) == lines && Clock::now() - started < limit) Sleep(1);
    }
    outcome.at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    if (!root.Running()) {
        outcome.exitCode = root.WaitForExit(0ms);
        outcome.logLines = LogLineCount(logFile);
        return outcome;
    }
    // The run first, so that it starts nothing more; then whatever it started, generation by
    // generation, until nothing of its tree runs. Each is held open once seen, so that its id
    // is not handed to another program meanwhile.
    outcome.cut = true;
    std::vector<std::pair<DWORD, Handle>> tree;
    tree.emplace_back(root.Id(), Handle(nullptr));
    const auto inTree = [&](DWORD id) {
        return std::any_of(tree.begin(), tree.end(), [&](const auto& member) { return member.first == id; });
    };
    std::vector<ProcessEntry> before = Processes();
    TerminateProcess(root.Handle(), 1);
    outcome.ended.push_back(program.substr(program.find_last_of(L'\\') + 1));
    for (int round = 0; round < 50; ++round) {
        bool grew = false;
        for (const std::vector<ProcessEntry>& list : {before, Processes()}) {
            for (const ProcessEntry& process : list) {
                if (inTree(process.id) || !inTree(process.parent)) continue;
                Handle handle(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.id));
                if (handle) {
                    TerminateProcess(handle.get(), 1);
                    outcome.ended.push_back(process.image);
                }
                tree.emplace_back(process.id, std::move(handle));
                grew = true;
            }
        }
        before.clear();
        if (!grew && round > 2) break;
        Sleep(20);
    }
    root.WaitForExit(10s);
    for (const auto& [id, handle] : tree) {
        if (handle) WaitForSingleObject(handle.get(), 10000);
    }
    outcome.logLines = LogLineCount(logFile);
    return outcome;
}

}  // namespace e2e
