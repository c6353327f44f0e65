#include "system/Services.h"

#include "system/Clock.h"

#include <windows.h>

#include <memory>
#include <thread>
#include <type_traits>

namespace vel {
namespace {

struct ServiceCloser {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceCloser>;

}  // namespace

bool WaitUntilServiceStopped(const std::wstring& name, std::chrono::milliseconds timeout,
                             const std::function<void()>& whileWaiting) {
    using namespace std::chrono_literals;
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    const ServiceHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service.get(), &status)) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
        if (status.dwCurrentState == SERVICE_STOPPED) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        SleepWhile(250ms, whileWaiting);
    }
}

}  // namespace vel
