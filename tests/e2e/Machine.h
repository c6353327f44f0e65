#pragma once
// What a user checks on the machine after the wizard ran, and what a previous run leaves
// there: the settings key, the installed-programs entry, the service, the driver package, the
// desktop shortcut, the files, the console of the service script, and the programs a run
// started.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// HKEY_LOCAL_MACHINE\Software\VelServer in the 32-bit view, where the wizard keeps its settings.
std::optional<std::wstring> ReadSetting(const std::wstring& name);
void WriteSetting(const std::wstring& name, const std::wstring& value);
void DeleteSettings();
// Whether that key is there at all, with or without values.
bool SettingsKeyExists();

// The wizard's entry in the installed programs, in the 32-bit view.
inline constexpr wchar_t kProgramEntryKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelSetup";
struct ProgramEntry {
    bool present = false;
    std::wstring displayName, publisher, displayVersion, installLocation, uninstallString, quietUninstallString;
    std::optional<DWORD> estimatedSize;  // a number value, in KiB
};
ProgramEntry ReadProgramEntry();
void DeleteProgramEntry();

inline constexpr wchar_t kServiceName[] = L"VelService";
inline constexpr wchar_t kOldServiceName[] = L"KorService";  // the older server program's

struct ServiceInfo {
    bool registered = false;
    DWORD state = 0;           // SERVICE_RUNNING and so on; 0 when not registered
    std::wstring displayName;  // read from the service's registry key, as the wizard reads it
    std::wstring imagePath;
};
ServiceInfo QueryService(const wchar_t* name);
// Stops and deletes the service when it is there, and waits until it is gone.
void RemoveService(const wchar_t* name);
// Stops the service and waits until it has stopped; it stays registered.
void StopService(const wchar_t* name);
// The command line the wizard leaves registered for the service program at `path`: in quotes
// where the path holds a space (the program registers it bare).
inline std::wstring RegisteredServiceCommand(const std::wstring& path) {
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

// Registers a service of its own process that runs `imagePath`, as an earlier installation
// leaves it, and starts it when `start` (waiting until it runs).
void RegisterService(const wchar_t* name, const std::wstring& displayName, const std::wstring& imagePath, bool start);

// The driver package as Windows Installer knows it (the product of tools/packages/driver).
inline constexpr wchar_t kDriverProductCode[] = L"{6F1F2B4C-6D0B-4E55-9C35-2E5B0B6A7D11}";
bool DriverInstalled();
void UninstallDriver();

// The current user's desktop folder, and the one every user sees, ending in a backslash.
std::wstring DesktopFolder();
std::wstring CommonDesktopFolder();
// The target of a shell link file.
std::optional<std::wstring> ShortcutTarget(const std::wstring& linkPath);

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
std::optional<std::string> ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
void MakeFolders(const std::wstring& path);
void RemoveTree(const std::wstring& path);
// File names in a folder (no sub-folders), sorted.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// A path of this machine ("/a/b") as Windows programs under Wine see it ("Z:\a\b").
std::wstring FromUnixPath(const std::string& path);
std::wstring Environment(const wchar_t* name);

// The console window of a running command script, found by its caption, and the command
// interpreter that runs the script.
struct ScriptConsole {
    HWND window = nullptr;
    DWORD interpreter = 0;
};
std::optional<ScriptConsole> FindScriptConsole(DWORD parentProcess, const std::wstring& scriptPath);
// What the console shows, line by line (read by a helper attached to the console).
std::vector<std::wstring> ConsoleLines(DWORD interpreter, const std::wstring& probeProgram);
bool ProcessAlive(DWORD id);
// The image path of a running process.
std::wstring ProcessImage(DWORD id);

// A program run to its end with a command line, watched from outside while it runs: every
// visible top-level window of it or of a program it started (directly or further down), and
// the programs it started.
struct WatchedRun {
    std::optional<DWORD> exitCode;  // none: still running at the time limit, and then ended
    std::chrono::milliseconds took{};
    std::vector<std::wstring> windowsSeen;      // "class \"caption\" of image", each once
    std::vector<std::wstring> programsStarted;  // image names, in the order first seen
    std::vector<std::wstring> leftRunning;      // programs it started that still ran 10 s after its end
};
WatchedRun RunWatched(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
                      std::chrono::milliseconds timeout);

}  // namespace e2e
