#include "system/PrivateNamespace.h"

#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// Made, then found gone when opened (its last holder closed it in between; Windows lets nobody
// open a namespace once its maker's handle is closed, however many others hold it): this many
// rounds before giving up, each after a pause a little longer than the last (10 ms, 20 ms, ...,
// 1.2 s in all), so that copies starting together stop colliding.
constexpr int kRounds = 16;
constexpr DWORD kPauseStep = 10;

Error Failure(TextId step, DWORD error) { return Error(Text(step, {SystemErrorText(error, false)})); }

}  // namespace

const PrivateNamespace::Calls& PrivateNamespace::SystemCalls() {
    static const Calls calls{&CreateBoundaryDescriptorW,
                             &AddSIDToBoundaryDescriptor,
                             &DeleteBoundaryDescriptor,
                             &CreatePrivateNamespaceW,
                             &OpenPrivateNamespaceW,
                             &ClosePrivateNamespace,
                             &Sleep};
    return calls;
}

std::unique_ptr<PrivateNamespace> PrivateNamespace::OpenOrCreate(const std::wstring& alias,
                                                                 PSECURITY_DESCRIPTOR security, const Calls& calls) {
    // A system whose boundary call is a stub (Wine) returns nothing and says nothing; its
    // namespace calls must then never be made, since Wine ends the process on them.
    SetLastError(ERROR_SUCCESS);
    HANDLE made = calls.createBoundary(alias.c_str(), 0);
    if (made == nullptr) {
        const DWORD error = GetLastError();
        if (error == ERROR_SUCCESS || error == ERROR_CALL_NOT_IMPLEMENTED) return nullptr;
        throw Failure(TextId::NamespaceBoundaryNotCreated, error);
    }
    struct Boundary {
        const Calls& calls;
        HANDLE handle;
        ~Boundary() { calls.deleteBoundary(handle); }
    } boundary{calls, made};

    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) ||
        !calls.addSid(&boundary.handle, administrators)) {
        throw Failure(TextId::NamespaceBoundaryNotSet, GetLastError());
    }

    SECURITY_ATTRIBUTES attributes{sizeof(attributes), security, FALSE};
    DWORD lastError = ERROR_SUCCESS;
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) calls.pause(kPauseStep * static_cast<DWORD>(round));
        if (HANDLE space = calls.create(&attributes, boundary.handle, alias.c_str())) {
            return std::make_unique<PrivateNamespace>(calls, space, true);
        }
        DWORD error = GetLastError();
        // Made by another copy first (the name of its alias is then taken too): open it.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_DUP_NAME) throw Failure(TextId::NamespaceNotCreated, error);
        if (HANDLE space = calls.open(boundary.handle, alias.c_str())) {
            return std::make_unique<PrivateNamespace>(calls, space, false);
        }
        error = GetLastError();
        // Gone between the two calls: its last holder closed it. Made again after a pause.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            throw Failure(TextId::NamespaceNotOpened, error);
        }
        lastError = error;
    }
    // The last refusal's own text: the run's log and the box say what the system answered.
    throw Failure(TextId::NamespaceNeitherCreatedNorOpened, lastError);
}

}  // namespace vel
