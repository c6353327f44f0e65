#include "system/Services.h"

#include "system/Clock.h"

#include <windows.h>

#include <memory>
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
    bool stopped = false;
    RetryFor(
        timeout, 250ms,
        [&] {
            SERVICE_STATUS status{};
            if (!QueryServiceStatus(service.get(), &status)) {
                stopped = GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
                return true;  // nothing more to ask
            }
            stopped = status.dwCurrentState == SERVICE_STOPPED;
            return stopped;
        },
        whileWaiting);
    return stopped;
}

}  // namespace vel
