#include "system/ProtectedFolder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "system/Account.h"
#include "system/Files.h"
#include "system/QuietErrorMode.h"
#include "system/WideText.h"

namespace vel {
namespace {

// Owner Administrators; SYSTEM and Administrators full control, Users read and execute, each
// passed on to files and folders made inside; protected ("P"): nothing from the folder above.
constexpr wchar_t kFolderSddl[] = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// What a file or a folder made inside such a folder inherits from it.
constexpr wchar_t kInsideFileSddl[] = L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)";
constexpr wchar_t kInsideFolderSddl[] = L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)";

SecurityWitness& Witness() {
    static SecurityWitness witness;
    return witness;
}

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

LocalMemory Descriptor(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr);
    return LocalMemory(descriptor);
}

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
    const LocalMemory freed(text);
    return text;
}

SecurityFacts Facts(PSECURITY_DESCRIPTOR descriptor) {
    SecurityFacts facts;
    if (!descriptor) return facts;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) facts.owner = SidText(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision)) facts.isProtected = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list) return facts;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);  // the two share their layout
        facts.entries.push_back({SidText(const_cast<DWORD*>(&allowed->SidStart)), header->AceType == ACCESS_ALLOWED_ACE_TYPE,
                                 allowed->Mask, (header->AceFlags & OBJECT_INHERIT_ACE) != 0,
                                 (header->AceFlags & CONTAINER_INHERIT_ACE) != 0, (header->AceFlags & INHERITED_ACE) != 0});
    }
    return facts;
}

// The rights to take over a folder that someone else made: Administrators can always take
// ownership and, once owners, set the entries. Granted to an administrator's process, to be
// switched on; where they are missing, the calls below fail with the system's reason.
void EnableTakeOverRights() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    const Handle closer(token);
    for (const wchar_t* name : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME}) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) {
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        }
    }
}

// The path without the final backslashes that would make the system look through a link at
// its end ("X:\" keeps its own).
std::wstring WithoutFinalSeparator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// Opens the file or folder itself, never what a link at its end points to.
Handle OpenNoFollow(const std::wstring& path, DWORD access) {
    const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool HandleIsLink(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Sets owner and access list of an open file or folder; false with the system's error code set.
bool Apply(HANDLE handle, const std::wstring& path, const wchar_t* sddl, bool isProtected) {
    const LocalMemory descriptor = Descriptor(sddl);
    if (!descriptor) return false;
    if (Witness()) Witness()(path, Facts(descriptor.get()));
    PSID owner = nullptr;
    PACL list = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor.get(), &owner, &defaulted);
    GetSecurityDescriptorDacl(descriptor.get(), &present, &list, &defaulted);
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                      (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD error = SetSecurityInfo(handle, SE_FILE_OBJECT, what, owner, nullptr, list, nullptr);
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

FolderProtectionResult Failed(DWORD error) { return {FolderProtection::Failed, SystemErrorText(error, false)}; }

// What is directly inside a protected folder gets what it would have inherited from it. Links
// are left alone: changing them would change what they point to.
bool ProtectWhatIsInside(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<std::remove_pointer_t<HANDLE>, decltype(&FindClose)> closer(find, &FindClose);
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::wstring path = folder + L"\\" + name;
        const Handle inside = OpenNoFollow(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
        if (!inside) return false;
        if (HandleIsLink(inside.get())) continue;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!Apply(inside.get(), path, isFolder ? kInsideFolderSddl : kInsideFileSddl, false)) return false;
    } while (FindNextFileW(find, &found));
    return true;
}

FolderProtectionResult ProtectExisting(const std::wstring& folder) {
    EnableTakeOverRights();
    const Handle handle = OpenNoFollow(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    if (!handle) return Failed(GetLastError());
    // Checked on what was opened: the path may have been swapped for a link since it was looked at.
    if (HandleIsLink(handle.get())) return {FolderProtection::Link, {}};
    if (!Apply(handle.get(), folder, kFolderSddl, true)) return Failed(GetLastError());
    if (!ProtectWhatIsInside(folder)) return Failed(GetLastError());
    return {FolderProtection::Protected, {}};
}

}  // namespace

SecurityFacts ProtectedFolderFacts() { return Facts(Descriptor(kFolderSddl).get()); }

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(WithoutFinalSeparator(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    const Handle handle = OpenNoFollow(WithoutFinalSeparator(path), FILE_READ_ATTRIBUTES);
    return handle && HandleIsLink(handle.get());
}

FolderProtectionResult ProtectFolder(const std::wstring& path) {
    QuietErrorMode quiet;
    const std::wstring folder = WithoutFinalSeparator(path);
    if (IsLink(folder)) return {FolderProtection::Link, {}};

    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const std::wstring parent = ParentFolder(folder);
        const DWORD parentAttributes = parent.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(parent.c_str());
        if (parentAttributes == INVALID_FILE_ATTRIBUTES || !(parentAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return {FolderProtection::Missing, {}};
        }
        const LocalMemory descriptor = Descriptor(kFolderSddl);
        if (Witness()) Witness()(folder, Facts(descriptor.get()));
        SECURITY_ATTRIBUTES security{sizeof(security), descriptor.get(), FALSE};
        if (CreateDirectoryW(folder.c_str(), &security)) return {FolderProtection::Made, {}};
        // Someone made it meanwhile: it is taken over like any existing folder.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return Failed(GetLastError());
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failed(ERROR_DIRECTORY);
    }
    return ProtectExisting(folder);
}

std::wstring OwnerOf(void* fileHandle) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(fileHandle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    const LocalMemory freed(descriptor);
    return SidText(owner);
}

bool TrustedOwner(const std::wstring& owner) {
    if (owner == L"S-1-5-18" || owner == L"S-1-5-32-544") return true;
    return !owner.empty() && owner == RunningAccountSid();
}

void WitnessSecurity(SecurityWitness witness) { Witness() = std::move(witness); }

}  // namespace vel
