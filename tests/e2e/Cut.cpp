#include "e2e/Cut.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <set>
#include <type_traits>

#include "e2e/Machine.h"
#include "e2e/WizardApp.h"
#include "settings/Settings.h"

namespace e2e {
namespace {

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// What the wizard puts into the install folder, and what the service writes there itself.
const wchar_t* const kWizardFiles[] = {L"vel_client.exe", L"vel_service.exe", L"odbc.msi", L"velsetup.exe",
                                       L"serv.bat"};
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
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, vel::kSettingsKeyPath, 0, KEY_READ | KEY_WOW64_32KEY, &opened) !=
        ERROR_SUCCESS) {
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
        // The registry write test's number and the time the last run ended, new at every run, are
        // no answers.
        if (Lower(name) != L"test" && Lower(name) != vel::setting::kSetupRunTime) values[Lower(name)] = text;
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

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    std::wstring text(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), int(text.size()));
    return text;
}

// A kept installation: its files, and a file of lines "kind\tname\tvalue" for the rest.
constexpr char kStateFile[] = "state.txt";

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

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
        state.shortcutTarget =
            Lower(ShortcutTarget(CommonDesktopFolder() + L"vel_client.exe.lnk").value_or(L"(unreadable)"));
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
            lines.push_back(Utf8(name) + ": " + (have ? Hash(*have) : "(absent)") + ", expected " +
                            (want ? Hash(*want) : "(absent)"));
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
                        Utf8(got.serviceDisplayName) + "\"; expected registered " +
                        std::to_string(expected.serviceRegistered) + ", state " +
                        std::to_string(expected.serviceState) + ", program \"" + Utf8(expected.serviceImage) +
                        "\", name \"" + Utf8(expected.serviceDisplayName) + "\"");
    }
    if (got.shortcutTarget != expected.shortcutTarget) {
        lines.push_back("the shortcut leads to " + Shown(got.shortcutTarget) + ", expected " +
                        Shown(expected.shortcutTarget));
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
            lines.push_back(Utf8(name) +
                            " is neither the earlier file nor the newer one: " + (have ? Hash(*have) : "(absent)"));
        }
    }
    std::set<std::wstring> settings;
    for (const auto& [name, value] : earlier.settings) settings.insert(name);
    for (const auto& [name, value] : newer.settings) settings.insert(name);
    for (const auto& [name, value] : now.settings) settings.insert(name);
    for (const std::wstring& name : settings) {
        const auto have = Find(now.settings, name);
        if (have != Find(earlier.settings, name) && have != Find(newer.settings, name)) {
            lines.push_back("setting " + Utf8(name) +
                            " is neither the earlier answer nor the newer one: " + Shown(have));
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

std::size_t LogLineCount(const std::wstring& logFile) {
    const auto text = ReadBytes(logFile);
    return text ? std::size_t(std::count(text->begin(), text->end(), '\n')) : 0;
}

void SaveInstallation(const InstallationState& state, const std::wstring& folder) {
    RemoveTree(folder);
    MakeFolders(folder);
    std::string lines;
    const auto line = [&](const char* kind, const std::wstring& name, const std::wstring& value) {
        lines += std::string(kind) + "\t" + Utf8(name) + "\t" + Utf8(value) + "\n";
    };
    for (const auto& [name, bytes] : state.files) {
        WriteBytes(folder + name, bytes);
        line("file", name, L"");
    }
    for (const std::wstring& name : state.otherFiles) line("other", name, L"");
    for (const auto& [name, value] : state.settings) line("setting", name, value);
    line("service", L"registered", state.serviceRegistered ? L"1" : L"0");
    line("service", L"state", std::to_wstring(state.serviceState));
    line("service", L"image", state.serviceImage);
    line("service", L"name", state.serviceDisplayName);
    if (state.shortcutTarget) line("shortcut", L"", *state.shortcutTarget);
    for (const std::wstring& value : state.entry) line("entry", L"", value);
    WriteBytes(folder + Wide(kStateFile), lines);
}

InstallationState LoadInstallation(const std::wstring& folder) {
    const auto text = ReadBytes(folder + Wide(kStateFile));
    if (!text) throw Failure("no installation kept in " + Utf8(folder));
    InstallationState state;
    std::size_t start = 0;
    for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
        const std::vector<std::string> parts = Split(text->substr(start, end - start));
        if (parts.size() != 3) throw Failure("a broken line in " + Utf8(folder) + kStateFile);
        const std::string& kind = parts[0];
        const std::wstring name = Wide(parts[1]), value = Wide(parts[2]);
        if (kind == "file") {
            state.files[name] = ReadBytes(folder + name).value_or("(unreadable)");
        } else if (kind == "other") {
            state.otherFiles.push_back(name);
        } else if (kind == "setting") {
            state.settings[name] = value;
        } else if (kind == "shortcut") {
            state.shortcutTarget = value;
        } else if (kind == "entry") {
            state.entry.push_back(value);
        } else if (name == L"registered") {
            state.serviceRegistered = value == L"1";
        } else if (name == L"state") {
            state.serviceState = DWORD(std::stoul(value));
        } else if (name == L"image") {
            state.serviceImage = value;
        } else {
            state.serviceDisplayName = value;
        }
    }
    return state;
}

}  // namespace e2e
