// vel_service.exe as the local stand-in serves it: a real Windows service program.
//   vel_service.exe /install     registers itself as the demand-start service "VelService"
//   vel_service.exe /uninstall   stops and deletes that service
//   (no argument)                runs as the service when the service control manager starts it
// While it runs, the service keeps a line with its start time and process id in
// "vel_service.log" beside the program, so that whoever set it up can see it at work.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr wchar_t kServiceName[] = L"VelService";
constexpr wchar_t kDisplayName[] = L"Vel Service (local stand-in)";
constexpr wchar_t kDescription[] = L"Stand-in of the clinic's appointment service, for runs on one machine";

// Both deleters let the handles close on every return path.
struct ServiceHandleCloser {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<SC_HANDLE__, ServiceHandleCloser>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// GetModuleFileNameW returns the full buffer size when it truncates, so only a shorter count
// proves the whole path fit. The buffer grows 260, 520, 1040 and so on until it does.
std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The default argument is read at the call, before fwprintf can change the last error.
void Report(const wchar_t* what, DWORD code = GetLastError()) {
    std::fwprintf(stderr, L"vel_service: %ls failed (error %lu)\n", what, code);
}

// Registers this executable with the service control manager. An existing service counts as
// success, so running /install again returns 0.
int Install() {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        Report(L"opening the service control manager");
        return 1;
    }
    // The path goes in as it is, without quotes, like the service programs of this family
    // register themselves; the wizard's removal deletes exactly that path.
    const std::wstring path = ProgramPath();
    ServiceHandle service(CreateServiceW(manager.get(), kServiceName, kDisplayName, SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service) {
        const DWORD code = GetLastError();
        if (code == ERROR_SERVICE_EXISTS) {
            std::fwprintf(stdout, L"vel_service: the service %ls is already installed\n", kServiceName);
            return 0;
        }
        Report(L"creating the service", code);
        return 1;
    }
    SERVICE_DESCRIPTIONW description{const_cast<wchar_t*>(kDescription)};
    // If the description cannot be set, the service still stays installed.
    ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &description);
    std::fwprintf(stdout, L"vel_service: installed the service %ls\n", kServiceName);
    return 0;
}

// Asks the service to stop, ignoring whether it was running, then deletes it. The manager removes
// the entry once the service has stopped and every handle to it is closed.
int Uninstall() {
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        Report(L"opening the service control manager");
        return 1;
    }
    ServiceHandle service(OpenServiceW(manager.get(), kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service) {
        Report(L"opening the service");
        return 1;
    }
    SERVICE_STATUS status{};
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    if (!DeleteService(service.get())) {
        Report(L"deleting the service");
        return 1;
    }
    std::fwprintf(stdout, L"vel_service: removed the service %ls\n", kServiceName);
    return 0;
}

// The running service: one thread waits for the stop request.
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;

// Stop and shutdown are accepted only while running, so the manager sends them only after
// SERVICE_RUNNING is reported. Pending states promise progress within 3000 ms.
void SetState(DWORD state) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 3000;
    SetServiceStatus(g_statusHandle, &status);
}

// Reports stop-pending and wakes ServiceMain through the event; ServiceMain itself reports the
// final stop.
DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        SetState(SERVICE_STOP_PENDING);
        SetEvent(g_stopEvent);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE: return NO_ERROR;
    default: return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WriteLog(const char* line) {
    std::wstring path = ProgramPath();
    // The log sits beside the executable: everything up to and including the last backslash, then
    // the file name.
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"vel_service.log";
    // The file is opened for each line, appending and created if absent, and shared so it can be
    // read while the service runs.
    Handle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // unique_ptr's deleter runs for any non-null pointer, and INVALID_HANDLE_VALUE is not
        // null, so the pointer is released to stop CloseHandle on it.
        file.release();
        return;
    }
    DWORD written = 0;
    WriteFile(file.get(), line, DWORD(std::strlen(line)), &written, nullptr);
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
    // Must come first: SetState needs g_statusHandle, and without it the service cannot report
    // anything.
    g_statusHandle = RegisterServiceCtrlHandlerExW(kServiceName, Control, nullptr);
    if (!g_statusHandle) return;
    Handle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_stopEvent = stop.get();
    SetState(SERVICE_START_PENDING);

    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[128];
    // Local time, as in "2024-01-02 03:04:05 started, process 1234", followed by CRLF.
    std::snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u started, process %lu\r\n", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
    WriteLog(line);

    SetState(SERVICE_RUNNING);
    // Blocks until Control sets the event on a stop or shutdown request.
    WaitForSingleObject(g_stopEvent, INFINITE);
    WriteLog("stopped\r\n");
    // After SERVICE_STOPPED the function returns; the event handle closes as `stop` leaves scope.
    SetState(SERVICE_STOPPED);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        const std::wstring option = argv[1];
        // Options match without regard to case; anything else prints usage and exits with 2.
        if (_wcsicmp(option.c_str(), L"/install") == 0) return Install();
        if (_wcsicmp(option.c_str(), L"/uninstall") == 0) return Uninstall();
        std::fwprintf(stderr, L"usage: vel_service.exe [/install | /uninstall]\n");
        return 2;
    }
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(kServiceName), ServiceMain}, {nullptr, nullptr}};
    // Blocks until the service stops. Started from a console instead of by the manager, it fails
    // with ERROR_FAILED_SERVICE_CONTROLLER_CONNECT.
    if (!StartServiceCtrlDispatcherW(table)) {
        const DWORD code = GetLastError();
        if (code == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
            std::fwprintf(stderr, L"vel_service: runs as the service %ls; install it with /install\n", kServiceName);
        } else {
            Report(L"connecting to the service control manager", code);
        }
        return 1;
    }
    return 0;
}
