// The Windows Installer package's custom action: runs the installed velsetup.exe as an unattended
// install or uninstall, as the system account (deferred, without impersonation). Its answers come
// in the action's data (the package's public properties, set just before by an immediate action)
// and go to the program through a pipe on its standard input, never on its command line. Every
// line of the run's log comes back on the program's standard output and goes into the
// installer's log; the program's exit code decides the action's outcome: 0 is success, the codes
// of a restart (unattended/ExitCode.h) are success with a restart at the end, anything else fails
// the package (1603).

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/ActionData.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/AnswerTable.h"
#include "unattended/ExitCode.h"
#include "unattended/RunSwitches.h"

namespace {

using vel::package::kPackageKey, vel::package::kProductKey, vel::package::kProgramKey, vel::package::kRunKey,
    vel::package::kUpgradeKey;

struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE h) : value(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    void Close() {
        if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
        value = nullptr;
    }
};

struct MsiRecord {
    MSIHANDLE value;
    explicit MsiRecord(unsigned fields) : value(MsiCreateRecord(fields)) {}
    MsiRecord(const MsiRecord&) = delete;
    MsiRecord& operator=(const MsiRecord&) = delete;
    ~MsiRecord() { MsiCloseHandle(value); }
};

// A line into the installer's log (the text as it is: it goes in a field, not in the template).
void Log(MSIHANDLE install, const std::wstring& text) {
    MsiRecord record(1);
    MsiRecordSetStringW(record.value, 0, L"Vel Setup: [1]");
    MsiRecordSetStringW(record.value, 1, text.c_str());
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record.value);
}

void Log(MSIHANDLE install, std::string_view utf8) { Log(install, vel::Widen(utf8)); }

std::wstring ActionDataText(MSIHANDLE install) {
    DWORD size = 0;
    wchar_t none[1] = L"";
    MsiGetPropertyW(install, L"CustomActionData", none, &size);
    std::wstring data(size + 1, L'\0');
    ++size;
    if (MsiGetPropertyW(install, L"CustomActionData", data.data(), &size) != ERROR_SUCCESS) return {};
    data.resize(size);
    return data;
}

using vel::unattended::RunSwitch;

// "/name", as the program's command line takes it.
std::wstring WideSwitch(RunSwitch id) { return vel::Widen(vel::unattended::SwitchText(id)); }

// The action's data, read whole (ReadActionData): the install's may give each answer, and each
// switch the package passes on (a run switch with a property), besides the package's own keys.
vel::package::ActionData ReadData(MSIHANDLE install) {
    std::vector<std::wstring> installKeys;
    for (const vel::unattended::AnswerRow& row : vel::unattended::kAnswerTable) {
        installKeys.push_back(vel::Widen(row.name));
    }
    for (const vel::unattended::RunSwitchRow& row : vel::unattended::kRunSwitches) {
        if (!row.property.empty()) installKeys.push_back(vel::Widen(row.name));
    }
    return vel::package::ReadActionData(ActionDataText(install), installKeys);
}

// The switches the package passes on, each given a value: " \"/name=value\"" each. Nothing when a
// value holds a quote, which would end the argument early.
std::optional<std::wstring> PassedOnSwitches(const vel::package::ActionData& data) {
    std::wstring arguments;
    for (const vel::unattended::RunSwitchRow& row : vel::unattended::kRunSwitches) {
        if (row.property.empty()) continue;
        const std::wstring value = data.Value(vel::Widen(row.name)).value_or(L"");
        if (value.find(L'"') != std::wstring::npos) return std::nullopt;
        if (!value.empty()) arguments += L" \"" + WideSwitch(row.id) + L"=" + value + L"\"";
    }
    return arguments;
}

// Why the data was refused, for the installer's log (never a value of it).
std::string Refusal(const vel::package::ActionData& data) {
    const std::string where = vel::Narrow(data.where);
    switch (data.fault) {
    case vel::package::DataFault::RepeatedKey: return vel::Text(vel::TextId::PackageDataRepeated, {where});
    case vel::package::DataFault::LineWithoutEquals:
        return vel::Text(vel::TextId::PackageDataLineWithoutEquals, {where});
    case vel::package::DataFault::UnknownKey: return vel::Text(vel::TextId::PackageDataUnknownKey, {where});
    case vel::package::DataFault::Empty:
    case vel::package::DataFault::None: break;
    }
    return std::string(vel::Text(vel::TextId::PackageDataIncomplete));
}

// Wipes a text that held a secret before its memory goes back.
void Wipe(std::string& text) {
    SecureZeroMemory(text.data(), text.size());
    text.clear();
}

// The answers as the program's INI text, each value in double quotes (taken without them), the
// properties left empty left out. Nothing when one holds a line break, which no INI line can
// carry: its name in `refused`.
std::optional<std::string> AnswersText(const vel::package::ActionData& data, std::wstring& refused) {
    std::string text = "[velsetup]\r\n";
    for (const vel::unattended::AnswerRow& row : vel::unattended::kAnswerTable) {
        const std::wstring key = vel::Widen(row.name);
        const std::optional<std::wstring> value = data.Value(key);
        if (!value || value->empty()) continue;
        if (value->find_first_of(L"\r\n") != std::wstring::npos) {
            refused = key;
            Wipe(text);
            return std::nullopt;
        }
        std::string utf8 = vel::Narrow(*value);
        text += std::string(row.name) + "=\"" + utf8 + "\"\r\n";
        Wipe(utf8);
    }
    return text;
}

// Runs the program with `arguments`, the answers on its standard input; each line it writes
// goes into the installer's log. Its exit code, or nothing when it could not be started.
std::optional<DWORD> RunProgram(MSIHANDLE install, const std::wstring& program, const std::wstring& arguments,
                                const std::string& input) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    Handle inputRead, inputWrite, outputRead, outputWrite;
    if (!CreatePipe(&inputRead.value, &inputWrite.value, &inheritable, 0) ||
        !CreatePipe(&outputRead.value, &outputWrite.value, &inheritable, 0)) {
        Log(install, vel::Text(vel::TextId::PackagePipeFailed, {std::to_string(GetLastError())}));
        return std::nullopt;
    }
    SetHandleInformation(inputWrite.value, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outputRead.value, HANDLE_FLAG_INHERIT, 0);

    // Only the two ends of the pipes are handed to the program, none of the installer's handles.
    HANDLE inherited[] = {inputRead.value, outputWrite.value};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    const bool listed = InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof(inherited), nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inputRead.value;
    startup.StartupInfo.hStdOutput = outputWrite.value;
    startup.StartupInfo.hStdError = outputWrite.value;
    startup.lpAttributeList = listed ? list : nullptr;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
                                   &startup.StartupInfo, &started);
    const DWORD startError = GetLastError();
    if (listed) DeleteProcThreadAttributeList(list);
    if (!ok) {
        Log(install,
            vel::Text(vel::TextId::PackageProgramNotStarted, {vel::Narrow(program), std::to_string(startError)}));
        return std::nullopt;
    }
    Handle process(started.hProcess), thread(started.hThread);
    inputRead.Close();
    outputWrite.Close();

    DWORD written = 0;
    WriteFile(inputWrite.value, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    inputWrite.Close();

    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    const auto flush = [&](bool all) {
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) Log(install, line);
            pending.erase(0, end + 1);
        }
        if (all && !pending.empty()) Log(install, pending);
    };
    while (ReadFile(outputRead.value, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        flush(false);
    }
    flush(true);

    WaitForSingleObject(process.value, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.value, &code)) return std::nullopt;
    return code;
}

// Whether another package of the same upgrade code is installed: a newer one that replaces this
// one, whose installation the removal must leave alone.
bool ReplacedByAnother(const std::wstring& upgradeCode, const std::wstring& ownProduct) {
    wchar_t product[39] = {};
    for (DWORD index = 0; MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, index, product) == ERROR_SUCCESS; ++index) {
        if (lstrcmpiW(product, ownProduct.c_str()) != 0) return true;
    }
    return false;
}

}  // namespace

// The custom action's entry, which the package's CustomAction table names.
extern "C" __declspec(dllexport) UINT __stdcall RunVelSetup(MSIHANDLE install);

extern "C" __declspec(dllexport) UINT __stdcall RunVelSetup(MSIHANDLE install) {
    const vel::package::ActionData data = ReadData(install);
    if (data.fault != vel::package::DataFault::None) {
        Log(install, Refusal(data));
        return ERROR_INSTALL_FAILURE;
    }
    const std::wstring program = data.Value(kProgramKey).value_or(L"");
    const std::wstring package = data.Value(kPackageKey).value_or(L"");
    const std::optional<std::wstring> passedOn = PassedOnSwitches(data);
    const bool uninstall = data.Value(kRunKey).value_or(L"") == L"uninstall";
    if (program.empty() || package.empty() || program.find(L'"') != std::wstring::npos ||
        package.find(L'"') != std::wstring::npos || !passedOn) {
        Log(install, vel::Text(vel::TextId::PackageDataIncomplete));
        return ERROR_INSTALL_FAILURE;
    }
    std::wstring arguments =
        WideSwitch(RunSwitch::Silent) + L" \"" + WideSwitch(RunSwitch::Package) + L"=" + package + L"\"";
    std::string input = "[velsetup]\r\n";
    if (uninstall) {
        const std::wstring upgradeCode = data.Value(kUpgradeKey).value_or(L"");
        if (!upgradeCode.empty() && ReplacedByAnother(upgradeCode, data.Value(kProductKey).value_or(L""))) {
            Log(install, vel::Text(vel::TextId::PackageReplacedByAnother));
            return ERROR_SUCCESS;
        }
        arguments += L" " + WideSwitch(RunSwitch::Uninstall);
    } else {
        std::wstring refused;
        std::optional<std::string> answers = AnswersText(data, refused);
        if (!answers) {
            Log(install, vel::Text(vel::TextId::PackagePropertyHasLineBreak, {vel::Narrow(refused)}));
            return ERROR_INSTALL_FAILURE;
        }
        input = std::move(*answers);
        arguments += *passedOn;
    }
    const std::optional<DWORD> code = RunProgram(install, program, arguments, input);
    Wipe(input);
    if (!code) return ERROR_INSTALL_FAILURE;
    if (*code == 0) return ERROR_SUCCESS;
    if (vel::unattended::OutcomeOf(static_cast<int>(*code)).restart) {
        Log(install, vel::Text(vel::TextId::PackageRestartNeeded, {std::to_string(*code)}));
        MsiSetMode(install, MSIRUNMODE_REBOOTATEND, TRUE);
        return ERROR_SUCCESS;
    }
    const auto failed = uninstall ? vel::TextId::PackageUninstallFailed : vel::TextId::PackageInstallFailed;
    Log(install, vel::Text(failed, {std::to_string(*code)}));
    return ERROR_INSTALL_FAILURE;
}
