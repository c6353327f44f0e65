#include "system/Launch.h"

#include <windows.h>

#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>

#include "system/ComPtr.h"
#include "system/DllSearch.h"
#include "system/Error.h"
#include "system/Folders.h"
#include "system/Handle.h"
#include "system/PathText.h"
#include "system/WideText.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vel {
namespace {

// Starts a process with its window shown and lets it run. The outcome is deliberately not
// looked at: a command that cannot start changes nothing for the wizard.
bool Start(const wchar_t* application, std::wstring commandLine, const std::wstring& workingFolder = {}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
        return false;
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    return true;
}

// A path as the first word of a command line. A path cannot hold a quote, so none is escaped.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The automation strings that the shell's scripting object takes. The program imports nothing
// of oleaut32: it is loaded from the system folder when a start first needs it.
class AutomationText {
public:
    explicit AutomationText(const std::wstring& text) {
        if (const Calls& calls = Library(); calls.allocate) text_ = calls.allocate(text.c_str());
    }
    ~AutomationText() {
        if (text_) Library().free(text_);
    }
    AutomationText(const AutomationText&) = delete;
    AutomationText& operator=(const AutomationText&) = delete;
    BSTR Get() const { return text_; }
    VARIANT Variant() const {
        VARIANT variant{};
        variant.vt = VT_BSTR;
        variant.bstrVal = text_;
        return variant;
    }

private:
    struct Calls {
        BSTR(WINAPI* allocate)(const OLECHAR*) = nullptr;
        void(WINAPI* free)(BSTR) = nullptr;
    };
    static const Calls& Library() {
        static const Calls calls = [] {
            Calls found;
            if (HMODULE library = LoadSystemLibrary(L"oleaut32.dll")) {
                found.allocate = reinterpret_cast<decltype(found.allocate)>(
                    reinterpret_cast<void*>(GetProcAddress(library, "SysAllocString")));
                found.free = reinterpret_cast<decltype(found.free)>(
                    reinterpret_cast<void*>(GetProcAddress(library, "SysFreeString")));
            }
            if (!found.allocate || !found.free) found = Calls{};
            return found;
        }();
        return calls;
    }
    BSTR text_ = nullptr;
};

// The scripting object of the shell that shows this desktop (explorer's desktop window), which
// starts programs in the shell's own process; nothing when no shell shows the desktop.
ComPtr<IShellDispatch2> DesktopShell(bool& shellFound) {
    shellFound = false;
    ComPtr<IShellDispatch2> shell;
    ComPtr<IShellWindows> windows;
    if (FAILED(
            CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.PutVoid()))) {
        return shell;
    }
    VARIANT desktop{};
    desktop.vt = VT_I4;
    desktop.lVal = CSIDL_DESKTOP;
    VARIANT none{};
    long window = 0;
    ComPtr<IDispatch> found;
    if (windows->FindWindowSW(&desktop, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, found.Put()) != S_OK ||
        !found) {
        return shell;
    }
    shellFound = true;
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    if (SUCCEEDED(found->QueryInterface(IID_IServiceProvider, services.PutVoid())) &&
        SUCCEEDED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.PutVoid())) &&
        SUCCEEDED(browser->QueryActiveShellView(view.Put())) &&
        SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.PutVoid())) &&
        SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.PutVoid())) &&
        SUCCEEDED(folderView->get_Application(application.Put()))) {
        application->QueryInterface(IID_IShellDispatch2, shell.PutVoid());
    }
    return shell;
}

}  // namespace

StartRoute StartProgram(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return StartRoute::NotStarted;
    const std::wstring folder = FileFolderOf(path);

    const ComApartment com;
    bool shellFound = false;
    if (const ComPtr<IShellDispatch2> shell = DesktopShell(shellFound)) {
        const AutomationText file(path), directory(folder), operation(L"open");
        if (!file.Get() || !directory.Get() || !operation.Get()) return StartRoute::NotStarted;
        VARIANT noArguments{};
        VARIANT show{};
        show.vt = VT_I4;
        show.lVal = SW_SHOWNORMAL;
        // The program's window comes to the front although the shell, not we, starts it.
        CoAllowSetForegroundWindow(shell.Get(), nullptr);
        return SUCCEEDED(shell->ShellExecute(file.Get(), noArguments, directory.Variant(), operation.Variant(), show))
                   ? StartRoute::DesktopShell
                   : StartRoute::NotStarted;
    }
    // A shell that shows this desktop but cannot be asked: never start it with our rights then.
    if (shellFound || GetShellWindow() != nullptr) return StartRoute::NotStarted;
    return Start(path.c_str(), Quoted(path), folder) ? StartRoute::Directly : StartRoute::NotStarted;
}

std::wstring SystemProgram(const std::wstring& program) { return JoinPath(SystemFolder(), program + L".exe"); }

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

unsigned long StartDetached(const std::wstring& application, const std::wstring& arguments,
                            const std::wstring& workingFolder) {
    std::wstring commandLine = arguments.empty() ? Quoted(application) : Quoted(application) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    const DWORD detached = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    PROCESS_INFORMATION started{};
    // Out of the job first: Windows Installer's custom actions run in a job that ends with them.
    // A job that forbids breaking away refuses that with "access denied": then started inside it.
    BOOL ok = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             detached | CREATE_BREAKAWAY_FROM_JOB, nullptr,
                             workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started);
    if (!ok && GetLastError() == ERROR_ACCESS_DENIED) {
        ok = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, detached, nullptr,
                            workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started);
    }
    if (!ok) throw Error(SystemErrorText(GetLastError(), false) + " (" + Narrow(application) + ")");
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    return started.dwProcessId;
}

void RunSystemCommand(const std::wstring& program, const std::wstring& arguments, const std::wstring& workingFolder) {
    const std::wstring folder = SystemFolder();
    if (folder.empty()) throw Error(SystemErrorText(GetLastError(), false) + " (" + Narrow(program) + ")");
    const std::wstring application = JoinPath(folder, program + L".exe");
    if (!Start(application.c_str(), arguments.empty() ? program : program + L" " + arguments, workingFolder)) {
        throw Error(SystemErrorText(GetLastError(), false) + " (" + Narrow(application) + ")");
    }
}

}  // namespace vel
