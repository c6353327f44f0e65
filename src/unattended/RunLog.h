#pragma once
// The log file of an unattended run: one line per step, appended and written through as each
// step ends, so that a run cut short still leaves its lines. Secrets never reach the file.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "system/AppendingFile.h"

namespace vel::unattended {

// The folder of the system account's logs, under the Windows folder, and what lies in it: the
// run's log, the driver installer's, and the driver's package while it waits for its turn.
inline constexpr const wchar_t* kSystemLogFolder = L"Logs\\Vel Setup\\";
inline constexpr const wchar_t* kRunLogName = L"velsetup.log";
inline constexpr const wchar_t* kDriverLogName = L"velsetup-driver.log";
inline constexpr const wchar_t* kPinnedDriverPackageName = L"velsetup-driver.msi";
inline constexpr std::array kSystemLogFolderItems = {kRunLogName, kDriverLogName, kPinnedDriverPackageName};

// "%SystemRoot%\Logs\Vel Setup\" (ending in a backslash), made with the protections of the install
// folder when missing, protected when it is not yet: SYSTEM and Administrators full, Users read,
// nobody else anything. Raises an Error when a level there belongs to another account, is a
// link, or the folder cannot be made or protected.
std::wstring SystemLogFolder();

// Where a run logs without /log=: %TEMP%\velsetup.log for a person's account. Under the system
// account (a deployment tool) the common temporary folder is writable by every user, and the
// system account's own (SystemTemp) is closed to administrators and missing on older systems, so
// the log goes to SystemLogFolder() (an Error when it cannot be had).
std::wstring DefaultLogPath(bool asSystemAccount);

// The driver installer's own verbose log: "velsetup-driver.log" beside the run's log (the
// installer writes it anew at each installation).
std::wstring DriverLogPath(const std::wstring& runLogPath);

class RunLog {
public:
    // Opens the file for appending (made when missing, a UTF-8 byte-order mark first), readable
    // by others meanwhile. Raises an Error with the system's text and the path when it cannot
    // be opened.
    explicit RunLog(const std::wstring& path);

    // Texts in UTF-8. A line that cannot be written is lost; the run goes on.
    void Add(std::string_view step, std::string_view outcome, std::string_view message);
    void Add(std::string_view step, std::string_view outcome, std::wstring_view message);

    // Every later line also on the standard output, as written into the file (for the Windows
    // Installer package's action, which puts them into the installer's log).
    void EchoToStandardOutput() { echo_ = true; }

    // Values hidden from every later line, wherever they appear.
    void Hide(const std::vector<std::string>& secrets);

    const std::wstring& Path() const { return path_; }
    // The message of the last line whose outcome was "failed", for a box after the run.
    const std::string& LastFailure() const { return lastFailure_; }

private:
    std::wstring path_;
    AppendingFile file_;
    std::vector<std::string> secrets_;
    std::string lastFailure_;
    bool echo_ = false;
};

}  // namespace vel::unattended
