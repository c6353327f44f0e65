#include "system/SingleInstance.h"

#include <windows.h>

#include <sddl.h>

#include "system/Error.h"
#include "system/WideText.h"

namespace vel {
namespace {

// Only the system account and administrators may open the mutex or change its permissions: an
// ordinary user's program can neither take it from a run nor release it.
constexpr const wchar_t* kMutexSecurity = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

struct LocalMemory {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ~LocalMemory() { LocalFree(descriptor); }
};

}  // namespace

std::optional<SingleInstance> SingleInstance::TryAcquire(const std::wstring& name) {
    LocalMemory security;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kMutexSecurity, SDDL_REVISION_1, &security.descriptor, nullptr)) {
        attributes.lpSecurityDescriptor = security.descriptor;
    }
    const HANDLE mutex = CreateMutexW(&attributes, FALSE, name.c_str());
    if (mutex == nullptr) {
        const DWORD error = GetLastError();
        // Made by a copy under another account that this one may not open: that copy runs.
        if (error == ERROR_ACCESS_DENIED) return std::nullopt;
        throw Error("не удаётся проверить, не запущена ли другая копия программы: " + SystemErrorText(error, false));
    }
    switch (WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0: return SingleInstance(mutex, false);
    case WAIT_ABANDONED: return SingleInstance(mutex, true);
    default: CloseHandle(mutex); return std::nullopt;
    }
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept : mutex_(other.mutex_), abandoned_(other.abandoned_) {
    other.mutex_ = nullptr;
}

SingleInstance::~SingleInstance() {
    if (mutex_ == nullptr) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

}  // namespace vel
