// A Windows service that takes its time to stop, for the tests of the removal:
//   slow_service.exe <service name> <milliseconds>
// registered as the service's program with these arguments. Asked to stop, it reports
// "stop pending" for that long, then stops.

#include <windows.h>

#include <cwchar>
#include <cstdlib>

namespace {

wchar_t* g_name = nullptr;
DWORD g_stopDelay = 0;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stopRequested = nullptr;

void Report(DWORD state) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    status.dwWaitHint = state == SERVICE_STOP_PENDING ? g_stopDelay + 1000 : 0;
    SetServiceStatus(g_status, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
    if (control != SERVICE_CONTROL_STOP)
        return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
    Report(SERVICE_STOP_PENDING);
    SetEvent(g_stopRequested);
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
    g_status = RegisterServiceCtrlHandlerExW(g_name, Control, nullptr);
    if (!g_status) return;
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_stopRequested, INFINITE);
    Sleep(g_stopDelay);
    Report(SERVICE_STOPPED);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    g_name = argv[1];
    g_stopDelay = DWORD(std::wcstoul(argv[2], nullptr, 10));
    g_stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SERVICE_TABLE_ENTRYW table[] = {{g_name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
