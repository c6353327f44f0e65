#include "system/Launch.h"

#include <windows.h>

#include "system/Error.h"
#include "system/Files.h"
#include "system/WideText.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <type_traits>

namespace vel {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// Starts a process with its window shown and lets it run. The outcome is deliberately not
// looked at: a command that cannot start changes nothing for the wizard.
void Start(const wchar_t* application, std::wstring commandLine, const std::wstring& workingFolder = {}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
        return;
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
}

// A path as the first word of a command line. A path cannot hold a quote, so none is escaped.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

}  // namespace

void StartProgram(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    Start(path.c_str(), Quoted(path), slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1));
}

std::wstring SystemProgram(const std::wstring& program) { return SystemFolder() + L"\\" + program + L".exe"; }

std::optional<unsigned long> RunHiddenAndWait(const std::wstring& application, const std::wstring& arguments,
                                              const std::wstring& workingFolder, std::chrono::milliseconds timeout) {
    std::wstring commandLine = arguments.empty() ? Quoted(application) : Quoted(application) + L" " + arguments;

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
        throw Error(SystemErrorText(GetLastError(), false) + " (" + Narrow(application) + ")");
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    const auto wait = static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(timeout.count(), INFINITE - 1));
    if (WaitForSingleObject(process.get(), wait) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

void RunSystemCommand(const std::wstring& program, const std::wstring& arguments,
                      const std::wstring& workingFolder) {
    const std::wstring folder = SystemFolder();
    if (folder.empty()) return;
    const std::wstring application = folder + L"\\" + program + L".exe";
    Start(application.c_str(), arguments.empty() ? program : program + L" " + arguments, workingFolder);
}

}  // namespace vel
