#include "system/SingleInstance.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "system/Error.h"
#include "system/Handle.h"
#include "system/PrivateNamespace.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// Owned by Administrators; only the system account and administrators may open the namespace
// or the mutex, or change their permissions: an ordinary user's program can neither take the
// mutex from a run nor release it. The same for both.
constexpr const wchar_t* kLockSecurity = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr const wchar_t* kNamespaceAlias = L"VelSetup";

Error Failure(DWORD error) { return Error(Text(TextId::SingleInstanceCheckFailed, {SystemErrorText(error, false)})); }

struct LocalMemory {
    void* memory = nullptr;
    ~LocalMemory() { LocalFree(memory); }
};

// Whether a mutex found under the global name was made by a copy of ours: those are owned by
// Administrators, which no other user's program can give its objects.
bool MadeByACopyOfOurs(HANDLE mutex) {
    PSID owner = nullptr;
    LocalMemory descriptor;
    if (GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor.memory) != ERROR_SUCCESS ||
        owner == nullptr) {
        return false;
    }
    return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid);
}

}  // namespace

std::optional<SingleInstance> SingleInstance::TryAcquire(const std::wstring& name) {
    LocalMemory security;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kLockSecurity, SDDL_REVISION_1, &security.memory,
                                                              nullptr)) {
        throw Failure(GetLastError());
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), security.memory, FALSE};

    std::unique_ptr<PrivateNamespace> space = PrivateNamespace::OpenOrCreate(kNamespaceAlias, security.memory);
    const std::wstring fullName = space ? std::wstring(kNamespaceAlias) + L"\\" + name : L"Global\\" + name;
    Handle mutex(CreateMutexW(&attributes, FALSE, fullName.c_str()));
    const DWORD error = GetLastError();
    if (space) {
        // Nobody but the system and administrators can make anything in the namespace.
        if (!mutex) throw Failure(error);
    } else {
        // The global name, which any program may take first: one that keeps us out, that is
        // another kind of object or that no copy of ours made is not a copy of ours running.
        if (!mutex && error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_HANDLE) throw Failure(error);
        if (mutex && error == ERROR_ALREADY_EXISTS && !MadeByACopyOfOurs(mutex.get())) mutex.reset();
        if (!mutex) return SingleInstance(nullptr, nullptr, false);
    }
    switch (WaitForSingleObject(mutex.get(), 0)) {
    case WAIT_OBJECT_0: return SingleInstance(std::move(space), mutex.release(), false);
    case WAIT_ABANDONED: return SingleInstance(std::move(space), mutex.release(), true);
    case WAIT_TIMEOUT: return std::nullopt;
    default: throw Failure(GetLastError());
    }
}

SingleInstance::SingleInstance(std::unique_ptr<PrivateNamespace> space, void* mutex, bool abandoned)
    : namespace_(std::move(space)), mutex_(mutex), abandoned_(abandoned) {}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : namespace_(std::move(other.namespace_)),
      mutex_(std::exchange(other.mutex_, nullptr)),
      abandoned_(other.abandoned_) {}

SingleInstance::~SingleInstance() {
    if (mutex_ != nullptr) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}

}  // namespace vel
