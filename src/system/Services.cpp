#include "system/Services.h"

#include "system/Clock.h"
#include "system/Handle.h"
#include "system/PathText.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>

namespace vel {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kStatusInterval = 250ms;

ServiceOutcome Refused(DWORD error) { return {.kind = ServiceOutcome::Kind::Refused, .error = error}; }

// The running services that depend on `service`, by display name.
std::vector<std::wstring> RunningDependents(SC_HANDLE service) {
    DWORD needed = 0, count = 0;
    if (EnumDependentServicesW(service, SERVICE_ACTIVE, nullptr, 0, &needed, &count) || needed == 0) return {};
    std::vector<std::byte> buffer(needed);
    auto* entries = reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data());
    if (!EnumDependentServicesW(service, SERVICE_ACTIVE, entries, needed, &needed, &count)) return {};
    std::vector<std::wstring> names;
    for (DWORD index = 0; index < count; ++index) {
        const wchar_t* name = entries[index].lpDisplayName;
        names.emplace_back(name != nullptr && *name != 0 ? name : entries[index].lpServiceName);
    }
    return names;
}

// The service's state, or 0 when it cannot be asked (it is gone, as a rule).
DWORD StateOf(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                              &needed)) {
        return 0;
    }
    return status.dwCurrentState;
}

}  // namespace

ServiceQuoting QuoteServiceCommand(const std::wstring& name) {
    using Kind = ServiceQuoting::Kind;
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return {.kind = Kind::Failed, .error = GetLastError()};
    const ServiceHandle service(
        OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG));
    if (!service) {
        const DWORD error = GetLastError();
        return error == ERROR_SERVICE_DOES_NOT_EXIST ? ServiceQuoting{}
                                                     : ServiceQuoting{.kind = Kind::Failed, .error = error};
    }
    DWORD needed = 0;
    QueryServiceConfigW(service.get(), nullptr, 0, &needed);
    std::vector<std::byte> buffer(std::max<DWORD>(needed, sizeof(QUERY_SERVICE_CONFIGW)));
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!QueryServiceConfigW(service.get(), config, static_cast<DWORD>(buffer.size()), &needed)) {
        return {.kind = Kind::Failed, .error = GetLastError()};
    }
    const std::wstring before = config->lpBinaryPathName != nullptr ? config->lpBinaryPathName : L"";
    const std::optional<std::wstring> quoted = QuotedServiceCommand(before);
    if (!quoted) return {.kind = Kind::AlreadySafe, .before = before, .after = before};
    if (!ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, quoted->c_str(),
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return {.kind = Kind::Failed, .before = before, .error = GetLastError()};
    }
    return {.kind = Kind::Quoted, .before = before, .after = *quoted};
}

bool WaitUntilServiceStopped(const std::wstring& name, std::chrono::milliseconds timeout,
                             const std::function<void()>& whileWaiting) {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    const ServiceHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (!service) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
    return RetryFor(
        timeout, kStatusInterval,
        [&] {
            const DWORD state = StateOf(service.get());
            return state == 0 || state == SERVICE_STOPPED;
        },
        whileWaiting);
}

ServiceOutcome StopServiceNamed(const std::wstring& name, std::chrono::milliseconds timeout,
                                const std::function<void()>& whileWaiting) {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return Refused(GetLastError());
    const ServiceHandle service(
        OpenServiceW(manager.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS));
    if (!service) {
        const DWORD error = GetLastError();
        return error == ERROR_SERVICE_DOES_NOT_EXIST ? ServiceOutcome{} : Refused(error);
    }
    const DWORD state = StateOf(service.get());
    if (state == 0 || state == SERVICE_STOPPED) return {};
    // Stopping it would leave them without it (the manager refuses, or a command asks "Y/N"):
    // they are named instead.
    if (std::vector<std::wstring> dependents = RunningDependents(service.get()); !dependents.empty()) {
        return {.kind = ServiceOutcome::Kind::DependentsRunning, .dependents = std::move(dependents)};
    }
    if (state != SERVICE_STOP_PENDING) {
        SERVICE_STATUS status{};
        if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
            const DWORD error = GetLastError();
            if (error == ERROR_DEPENDENT_SERVICES_RUNNING) {
                return {.kind = ServiceOutcome::Kind::DependentsRunning,
                        .dependents = RunningDependents(service.get())};
            }
            // Stopped meanwhile, or already stopping: waited for below.
            if (error != ERROR_SERVICE_NOT_ACTIVE && error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL) return Refused(error);
        }
    }
    const bool stopped = RetryFor(
        timeout, kStatusInterval,
        [&] {
            const DWORD now = StateOf(service.get());
            return now == 0 || now == SERVICE_STOPPED;
        },
        whileWaiting);
    return stopped ? ServiceOutcome{} : ServiceOutcome{.kind = ServiceOutcome::Kind::NotStopped};
}

ServiceOutcome DeleteServiceNamed(const std::wstring& name, std::chrono::milliseconds settle,
                                  const std::function<void()>& whileWaiting) {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return Refused(GetLastError());
    {
        const ServiceHandle service(OpenServiceW(manager.get(), name.c_str(), DELETE));
        if (!service) {
            const DWORD error = GetLastError();
            return error == ERROR_SERVICE_DOES_NOT_EXIST ? ServiceOutcome{} : Refused(error);
        }
        if (!DeleteService(service.get())) {
            const DWORD error = GetLastError();
            if (error != ERROR_SERVICE_MARKED_FOR_DELETE) return Refused(error);
        }
    }  // our own handle closed: the manager may let it go now
    const bool gone = RetryFor(
        settle, 100ms,
        [&] {
            const ServiceHandle again(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
            return !again && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
        },
        whileWaiting);
    return gone ? ServiceOutcome{} : ServiceOutcome{.kind = ServiceOutcome::Kind::MarkedForDeletion};
}

}  // namespace vel
