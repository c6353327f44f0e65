/*
 * Machine-level helpers for the end-to-end tests. They read, write and delete the settings key and
 * the installed-programs entry in the registry's 32-bit view, and they register, stop and remove
 * services. They also query and remove the driver package through MSI, resolve desktop folders and
 * shortcut targets, read and write files and folders, and follow processes started from a given
 * one. ReadText, ReadNumber and KeyExists underlie the registry functions, and the Processes
 * snapshot underlies FindScriptConsole and RunWatched. Functions that must leave the machine in a
 * known state throw Failure when they cannot; query functions return an empty value, nullopt or
 * false instead.
 */
#include "e2e/Machine.h"

#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <thread>

#include "e2e/Desktop.h"
#include "e2e/WizardApp.h"
#include "settings/Settings.h"

namespace e2e {
namespace {

// Taken from the product's settings header, so the tests address the same key path as the code
// that includes that header.
constexpr const wchar_t* kSettingsKey = vel::kSettingsKeyPath;

// The deleter lets RegCloseKey run on every return path once a key is held in a Key.
struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// The same for service manager and service handles, closed by CloseServiceHandle.
struct ServiceCloser {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using Service = std::unique_ptr<SC_HANDLE__, ServiceCloser>;

using Handle = std::unique_ptr<void, HandleCloser>;

// Balances the reference that CoCreateInstance or QueryInterface handed out when the interface
// pointer sits in a unique_ptr.
template <typename T>
struct Releaser {
    void operator()(T* object) const { object->Release(); }
};

// Two queries. The first passes no buffer and learns the type and byte size. The second reads the
// value. A missing key or value, or a non-string type, gives nullopt.
std::optional<std::wstring> ReadText(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return std::nullopt;
    const Key key(opened);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // One wchar beyond the reported size, so a value stored without a terminating null still ends
    // in one. A size of 10 bytes gives a 6-character buffer.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = DWORD(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Cuts at the first null, so the stored terminator does not stay in the result. "abc" stored
    // as 8 bytes fills a 5-character buffer, which is trimmed to 3.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// Only REG_DWORD is accepted. A value of another type, or one too large for 4 bytes, gives
// nullopt.
std::optional<DWORD> ReadNumber(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return std::nullopt;
    const Key key(opened);
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return std::nullopt;
    }
    return value;
}

// Whether the key can be opened for reading is the test, so a key that exists but denies reading
// counts as absent.
bool KeyExists(HKEY root, const std::wstring& path, REGSAM view) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// One snapshot row: the process id, its parent's id, and the executable's file name without a
// folder.
struct ProcessEntry {
    DWORD id;
    DWORD parent;
    std::wstring image;
};

// Returns an empty list when the snapshot cannot be taken.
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

// Image names in the snapshot may differ in case, e.g. "CMD.EXE".
bool SameNoCase(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

}  // namespace

// Through the 32-bit view, so on 64-bit Windows the value is read from under WOW6432Node.
std::optional<std::wstring> ReadSetting(const std::wstring& name) {
    return ReadText(HKEY_LOCAL_MACHINE, kSettingsKey, name, KEY_WOW64_32KEY);
}

// Creates the key when it is missing. The byte size includes the terminating null.
void WriteSetting(const std::wstring& name, const std::wstring& value) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &created,
                        nullptr) != ERROR_SUCCESS) {
        throw Failure("cannot create the settings key");
    }
    const Key key(created);
    if (RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
        throw Failure("cannot write the setting " + Utf8(name));
    }
}

// When Software cannot be opened with full access, this returns without deleting or checking
// anything.
void DeleteSettings() {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS)
        return;
    const Key software(opened);
    // The current settings and the older program's, which the wizard would move over.
    RegDeleteTreeW(software.get(), L"VelServer");
    RegDeleteTreeW(software.get(), L"KorServer");
    // Only the service_path value is checked as the sign that the key is gone.
    if (ReadText(HKEY_LOCAL_MACHINE, kSettingsKey, L"service_path", KEY_WOW64_32KEY)) {
        throw Failure("the settings key could not be removed before the run");
    }
}

bool SettingsKeyExists() { return KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_32KEY); }

// Each missing text becomes an empty string. estimatedSize stays nullopt when the value is missing
// or not a DWORD. present depends only on the key itself.
ProgramEntry ReadProgramEntry() {
    ProgramEntry entry;
    entry.present = KeyExists(HKEY_LOCAL_MACHINE, kProgramEntryKey, KEY_WOW64_32KEY);
    const auto text = [](const wchar_t* name) {
        return ReadText(HKEY_LOCAL_MACHINE, kProgramEntryKey, name, KEY_WOW64_32KEY).value_or(L"");
    };
    entry.displayName = text(L"DisplayName");
    entry.publisher = text(L"Publisher");
    entry.displayVersion = text(L"DisplayVersion");
    entry.installLocation = text(L"InstallLocation");
    entry.uninstallString = text(L"UninstallString");
    entry.quietUninstallString = text(L"QuietUninstallString");
    entry.estimatedSize = ReadNumber(HKEY_LOCAL_MACHINE, kProgramEntryKey, L"EstimatedSize", KEY_WOW64_32KEY);
    return entry;
}

// RegDeleteTreeW removes a subkey of an open key, so the path is split at its last backslash.
// "A\B\C" opens "A\B" and deletes "C". An unopenable parent returns silently.
void DeleteProgramEntry() {
    const std::wstring path = kProgramEntryKey;
    const std::size_t split = path.find_last_of(L'\\');
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.substr(0, split).c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                      &opened) != ERROR_SUCCESS) {
        return;
    }
    const Key parent(opened);
    RegDeleteTreeW(parent.get(), path.substr(split + 1).c_str());
    if (KeyExists(HKEY_LOCAL_MACHINE, kProgramEntryKey, KEY_WOW64_32KEY)) {
        throw Failure("the installed-programs entry could not be removed before the run");
    }
}

// The names come from the registry in the default view, even when the service manager knows
// nothing of the service. registered is set only when the service opens, and state keeps its
// default when the status query fails.
ServiceInfo QueryService(const wchar_t* name) {
    ServiceInfo info;
    const std::wstring keyPath = std::wstring(L"SYSTEM\\CurrentControlSet\\services\\") + name;
    info.displayName = ReadText(HKEY_LOCAL_MACHINE, keyPath, L"DisplayName", 0).value_or(L"");
    info.imagePath = ReadText(HKEY_LOCAL_MACHINE, keyPath, L"ImagePath", 0).value_or(L"");
    const Service manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return info;
    const Service service(OpenServiceW(manager.get(), name, SERVICE_QUERY_STATUS));
    if (!service) return info;
    info.registered = true;
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service.get(), &status)) info.state = status.dwCurrentState;
    return info;
}

namespace {

// Asks the service to stop and waits until it has (or 20 s passed); whether it did.
bool Stop(SC_HANDLE service) {
    // The stop request's result is not checked. An already stopped service fails the control but
    // passes the wait at once.
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    return WaitUntil([&] { return QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED; },
                     20s, 100ms);
}

}  // namespace

// Throws when the manager or the service cannot be opened, or when the service does not reach
// SERVICE_STOPPED within 20 s.
void StopService(const wchar_t* name) {
    const Service manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const Service service(manager ? OpenServiceW(manager.get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS) : nullptr);
    if (!service || !Stop(service.get())) throw Failure("the service " + Utf8(name) + " could not be stopped");
}

// A service that does not exist, or a manager that cannot be opened, ends the call quietly. The
// result of Stop is ignored; removal is judged only by the poll below.
void RemoveService(const wchar_t* name) {
    {
        // The handles live in this block so that they are closed before the wait. The service
        // manager finishes a deletion only once every handle to the service is closed.
        const Service manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager) return;
        const Service service(OpenServiceW(manager.get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
        if (!service) return;
        Stop(service.get());
        DeleteService(service.get());
    }
    if (!WaitUntil([&] { return !QueryService(name).registered; }, 20s, 100ms)) {
        throw Failure("the service " + Utf8(name) + " could not be removed before the run");
    }
}

// A demand-start, own-process service. CreateServiceW fails, and this throws, when the name is
// already registered.
void RegisterService(const wchar_t* name, const std::wstring& displayName, const std::wstring& imagePath, bool start) {
    const Service manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager) throw Failure("the service manager cannot be opened");
    const Service service(CreateServiceW(manager.get(), name, displayName.c_str(), SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         imagePath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service) throw Failure("the service " + Utf8(name) + " cannot be registered");
    if (!start) return;
    // The start call's result is ignored. Success means reaching SERVICE_RUNNING within 20 s.
    StartServiceW(service.get(), 0, nullptr);
    SERVICE_STATUS status{};
    if (!WaitUntil(
            [&] { return QueryServiceStatus(service.get(), &status) && status.dwCurrentState == SERVICE_RUNNING; }, 20s,
            100ms)) {
        throw Failure("the service " + Utf8(name) + " did not start");
    }
}

// Only INSTALLSTATE_DEFAULT counts, so a product in any other state reads as not installed.
bool DriverInstalled() { return MsiQueryProductStateW(kDriverProductCode) == INSTALLSTATE_DEFAULT; }

void UninstallDriver() {
    // INSTALLSTATE_UNKNOWN means MSI does not know the product, so there is nothing to remove.
    if (MsiQueryProductStateW(kDriverProductCode) == INSTALLSTATE_UNKNOWN) return;
    // No UI, so no dialog can block the run. REBOOT=ReallySuppress keeps the removal from
    // restarting the machine. The outcome is judged by the check afterwards, not by the return
    // value.
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MsiConfigureProductExW(kDriverProductCode, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, L"REBOOT=ReallySuppress");
    if (DriverInstalled()) throw Failure("the driver package could not be removed before the run");
}

namespace {

// Returns an empty string on failure; otherwise the path always ends in a backslash. CoTaskMemFree
// accepts null, so the failure path is covered.
std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    wchar_t* known = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &known)) && known) folder = known;
    CoTaskMemFree(known);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace

std::wstring DesktopFolder() { return KnownFolder(FOLDERID_Desktop); }

std::wstring CommonDesktopFolder() { return KnownFolder(FOLDERID_PublicDesktop); }

std::optional<std::wstring> ShortcutTarget(const std::wstring& linkPath) {
    // CoUninitialize runs only when this call's own initialisation succeeded (S_FALSE included). A
    // thread already in another apartment mode is left as it was.
    const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    std::optional<std::wstring> target;
    {
        IShellLinkW* rawLink = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&rawLink)))) {
            const std::unique_ptr<IShellLinkW, Releaser<IShellLinkW>> link(rawLink);
            IPersistFile* rawFile = nullptr;
            if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) {
                const std::unique_ptr<IPersistFile, Releaser<IPersistFile>> file(rawFile);
                if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ))) {
                    wchar_t path[MAX_PATH * 2] = {};
                    // SLGP_RAWPATH returns the stored path without expanding environment strings.
                    // Any failure along the way leaves target as nullopt.
                    if (SUCCEEDED(link->GetPath(path, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) target = path;
                }
            }
        }
    }
    if (initialised) CoUninitialize();
    return target;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
    // The sharing flags let the file be read while another process holds it open for writing or
    // deletion.
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    std::string bytes(std::size_t(size.QuadPart), '\0');
    DWORD read = 0;
    // A single ReadFile. An empty file gives an empty string, and a short read gives nullopt.
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) || read != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces an existing file. With no sharing, the call fails while another
    // process holds the file.
    const Handle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file.get() == INVALID_HANDLE_VALUE ||
        !WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size()) {
        throw Failure("cannot write " + Utf8(path));
    }
}

void MakeFolders(const std::wstring& path) {
    const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    // Creates any missing parent folders. A folder that already exists counts as success.
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) {
        throw Failure("cannot make the folder " + Utf8(path));
    }
}

void RemoveTree(const std::wstring& path) {
    std::wstring folder = path;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (!FolderExists(folder)) return;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Clears read-only and similar attributes, which would make DeleteFileW fail.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The individual deletions are not checked. The only verdict is whether the folder still
    // exists at the end.
    RemoveDirectoryW(folder.c_str());
    if (FolderExists(folder)) throw Failure("cannot remove the folder " + Utf8(folder));
}

// File names only, without paths and without subfolders, sorted. A missing folder gives an empty
// list.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Converts UTF-8 to UTF-16, turns slashes into backslashes and prefixes Z:, so "/tmp/a" becomes
// "Z:\tmp\a".
std::wstring FromUnixPath(const std::string& path) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), size);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return L"Z:" + wide;
}

std::wstring Environment(const wchar_t* name) {
    // The first call returns the size including the null, and the second returns the length
    // without it. An unset or empty variable gives an empty string.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

// Looks for a cmd.exe whose parent is the given process, then for the children of that interpreter
// that own top-level windows. The result pairs the window with the interpreter's id.
std::optional<ScriptConsole> FindScriptConsole(DWORD parentProcess, const std::wstring& scriptPath) {
    const auto processes = Processes();
    for (const auto& interpreter : processes) {
        if (interpreter.parent != parentProcess || !SameNoCase(interpreter.image, L"cmd.exe")) continue;
        for (const auto& host : processes) {
            if (host.parent != interpreter.id) continue;
            // The console window of the interpreter that the wizard started: the one that carries
            // the script's name in its caption, or else its only one.
            const std::wstring name = scriptPath.substr(scriptPath.find_last_of(L'\\') + 1);
            const std::vector<HWND> windows = TopWindows(host.id);
            for (HWND window : windows) {
                if (TextOf(window).find(name) != std::wstring::npos) return ScriptConsole{window, interpreter.id};
            }
            if (windows.size() == 1) return ScriptConsole{windows.front(), interpreter.id};
        }
    }
    return std::nullopt;
}

// Runs the probe program with the interpreter's id and collects everything it writes to stdout and
// stderr through a pipe. Returns an empty list when the pipe or the process cannot be made.
std::vector<std::wstring> ConsoleLines(DWORD interpreter, const std::wstring& probeProgram) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    const Handle reader(readEnd);
    Handle writer(writeEnd);
    // The read end must not be inherited. A probe holding it would keep the pipe open and hide the
    // end of the output.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = nullptr;
    std::wstring commandLine = L"\"" + probeProgram + L"\" " + std::to_wstring(interpreter);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(probeProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &info)) {
        return {};
    }
    const Handle process(info.hProcess);
    CloseHandle(info.hThread);
    // The parent's write end is closed after the start, so ReadFile reports the end once the probe
    // exits. Without this, the loop would block forever.
    writer.reset();
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
    // After the output has ended, the probe is waited for at most 10 s.
    WaitForSingleObject(process.get(), 10000);

    const int size = MultiByteToWideChar(CP_UTF8, 0, output.data(), int(output.size()), nullptr, 0);
    std::wstring text(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, output.data(), int(output.size()), text.data(), size);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // A final newline gives no empty last line. "a \r\nb\n" yields "a" and "b" after trailing
    // spaces and carriage returns are trimmed.
    while (start < text.size()) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        while (!line.empty() && (line.back() == L' ' || line.back() == L'\r')) line.pop_back();
        lines.push_back(line);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

// A process that cannot be opened, because it ended or is inaccessible, reads as not alive.
bool ProcessAlive(DWORD id) {
    const Handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Polls every 100 ms, until the root exits or the timeout passes, collecting its descendants and
// their top-level windows. A root still without an exit code is killed. The call then waits up to
// 10 s for descendants and records those still running.
WatchedRun RunWatched(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
                      std::chrono::milliseconds timeout) {
    WatchedRun run;
    const auto started = Clock::now();
    Process root = Process::Start(program, arguments, folder);
    if (!root.Handle()) throw Failure("cannot start " + Utf8(program) + " " + Utf8(arguments));
    // Every program of the run is held open once seen, so that its id is not given to another
    // program while the run goes on.
    struct Member {
        DWORD id;
        Handle handle;
        std::wstring image;
    };
    std::vector<Member> members;
    // The root's entry holds no handle of its own; its Process object already keeps it open. Its
    // image is the file name of program.
    members.push_back({root.Id(), Handle(nullptr), program.substr(program.find_last_of(L'\\') + 1)});
    const auto isMember = [&](DWORD id) {
        return std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.id == id; });
    };
    const auto look = [&] {
        // Passes repeat until one adds nothing. A grandchild listed in the snapshot before its
        // parent's entry is joined on the next pass.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& process : Processes()) {
                if (isMember(process.id) || !isMember(process.parent)) continue;
                Handle handle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.id));
                members.push_back({process.id, std::move(handle), process.image});
                // programsStarted lists descendants only, never the root.
                if (!process.image.empty()) run.programsStarted.push_back(process.image);
                grew = true;
            }
        }
        for (const auto& member : members) {
            for (HWND window : TopWindows(member.id)) {
                // Each window is recorded once as class, quoted caption and owner image, e.g.
                // Button "OK" of setup.exe.
                const std::wstring seen = ClassOf(window) + L" \"" + TextOf(window) + L"\" of " + member.image;
                if (std::find(run.windowsSeen.begin(), run.windowsSeen.end(), seen) == run.windowsSeen.end()) {
                    run.windowsSeen.push_back(seen);
                }
            }
        }
    };
    const auto end = started + timeout;
    while (root.Running() && Clock::now() < end) {
        look();
        std::this_thread::sleep_for(100ms);
    }
    // A last look after the loop catches programs and windows that appeared just before the root
    // ended.
    look();
    run.exitCode = root.WaitForExit(0ms);
    if (!run.exitCode) root.Kill();
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // A member whose handle could not be opened counts as not running.
    const auto stillRunning = [](const Member& m) {
        return m.handle && m.handle.get() != INVALID_HANDLE_VALUE &&
               WaitForSingleObject(m.handle.get(), 0) == WAIT_TIMEOUT;
    };
    // Index 0 is the root, so only descendants are awaited and reported as left running.
    WaitUntil([&] { return std::none_of(members.begin() + 1, members.end(), stillRunning); }, 10s, 200ms);
    for (auto member = members.begin() + 1; member != members.end(); ++member) {
        if (stillRunning(*member)) run.leftRunning.push_back(member->image);
    }
    return run;
}

// The full path of the executable. Empty when the process cannot be opened or queried.
std::wstring ProcessImage(DWORD id) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
    return std::wstring(path, size);
}

}  // namespace e2e
