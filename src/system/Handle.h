#pragma once
// One handle of the system's kernel objects (a file, a process, a mutex), or of the service
// manager, closed when its holder goes. A call that fails with INVALID_HANDLE_VALUE (CreateFileW) is checked before the handle is
// taken: only null means "none" here.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vel {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// A handle of the service manager or of one of its services.
struct ServiceCloser {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceCloser>;

}  // namespace vel
