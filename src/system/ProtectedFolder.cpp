#include "system/ProtectedFolder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
#include <type_traits>
#include <utility>

#include "system/Account.h"
#include "system/Error.h"
#include "system/FileAccess.h"
#include "system/Folders.h"
#include "system/Handle.h"
#include "system/PathText.h"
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

// TrustedInstaller, the account that owns the system's own files.
constexpr wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

SecurityWitness& Witness() {
    static SecurityWitness witness;
    return witness;
}

SecurityReading& Reading() {
    static SecurityReading reading;
    return reading;
}

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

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
    if (GetSecurityDescriptorControl(descriptor, &control, &revision))
        facts.isProtected = (control & SE_DACL_PROTECTED) != 0;
    BOOL present = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list) return facts;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);  // the two share their layout
        facts.entries.push_back(
            {SidText(const_cast<DWORD*>(&allowed->SidStart)), header->AceType == ACCESS_ALLOWED_ACE_TYPE, allowed->Mask,
             (header->AceFlags & OBJECT_INHERIT_ACE) != 0, (header->AceFlags & CONTAINER_INHERIT_ACE) != 0,
             (header->AceFlags & INHERITED_ACE) != 0});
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
    const HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
        (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD error = SetSecurityInfo(handle, SE_FILE_OBJECT, what, owner, nullptr, list, nullptr);
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

FolderProtectionResult Failed(DWORD error) { return {FolderProtection::Failed, SystemErrorText(error, false), {}, {}}; }

// What the system says of an open file or folder: the test's reading first, where there is one.
std::optional<SecurityFacts> SecurityOfOpen(HANDLE handle, const std::wstring& path) {
    if (Reading()) {
        if (std::optional<SecurityFacts> said = Reading()(path)) return said;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const LocalMemory freed(descriptor);
    return Facts(descriptor);
}

// Whether a folder carries our protections already: a trusted owner, nothing from the folder
// above, and each of our entries. Further entries are an administrator's own grants, kept.
bool CarriesOurProtections(const SecurityFacts& facts) {
    if (!TrustedOwner(facts.owner) || !facts.isProtected) return false;
    const SecurityFacts ours = ProtectedFolderFacts();
    return std::all_of(ours.entries.begin(), ours.entries.end(), [&](const AccessEntry& entry) {
        return std::find(facts.entries.begin(), facts.entries.end(), entry) != facts.entries.end();
    });
}

// Our own files directly inside a protected folder get what they would have inherited from it;
// anything else in it is left as it is. Links are left alone: changing them would change what
// they point to.
bool ProtectOwnItems(const std::wstring& folder, const OwnItem& ownItem) {
    if (!ownItem) return true;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(JoinPath(folder, L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<std::remove_pointer_t<HANDLE>, decltype(&FindClose)> closer(find, &FindClose);
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !ownItem(name))
            continue;
        const std::wstring path = JoinPath(folder, name);
        const Handle inside = OpenNoFollow(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
        if (!inside) return false;
        if (HandleIsLink(inside.get())) continue;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!Apply(inside.get(), path, isFolder ? kInsideFolderSddl : kInsideFileSddl, false)) return false;
    } while (FindNextFileW(find, &found));
    return true;
}

FolderProtectionResult ProtectExisting(const std::wstring& folder, const OwnItem& ownItem) {
    EnableTakeOverRights();
    const Handle handle = OpenNoFollow(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    if (!handle) return Failed(GetLastError());
    // Checked on what was opened: the path may have been swapped for a link or another
    // account's folder since it was looked at.
    if (HandleIsLink(handle.get())) return {FolderProtection::Link, {}, folder, {}};
    const std::optional<SecurityFacts> present = SecurityOfOpen(handle.get(), folder);
    if (!present || !TrustedOwner(present->owner)) {
        return {FolderProtection::Foreign, {}, folder, present ? present->owner : std::wstring{}};
    }
    if (CarriesOurProtections(*present)) return {FolderProtection::Kept, {}, {}, {}};
    if (!Apply(handle.get(), folder, kFolderSddl, true)) return Failed(GetLastError());
    if (!ProtectOwnItems(folder, ownItem)) return Failed(GetLastError());
    return {FolderProtection::Protected, {}, {}, {}};
}

// The levels of a full path from its drive's root down: "C:\\", "C:\\a", "C:\\a\\b".
std::vector<std::wstring> Levels(const std::wstring& path) {
    const std::wstring folder = WithoutFinalSeparator(path);
    std::vector<std::wstring> levels;
    if (folder.size() < 3) return levels;
    levels.push_back(folder.substr(0, 3));
    for (std::size_t slash = folder.find(L'\\', 3); slash != std::wstring::npos;
         slash = folder.find(L'\\', slash + 1)) {
        levels.push_back(folder.substr(0, slash));
    }
    if (folder.size() > 3) levels.push_back(folder);
    return levels;
}

}  // namespace

SecurityFacts ProtectedFolderFacts() { return Facts(Descriptor(kFolderSddl).get()); }

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(WithoutFinalSeparator(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    const Handle handle = OpenNoFollow(WithoutFinalSeparator(path), FILE_READ_ATTRIBUTES);
    return handle && HandleIsLink(handle.get());
}

std::optional<SecurityFacts> SecurityOf(const std::wstring& path) {
    QuietErrorMode quiet;
    const std::wstring plain = WithoutFinalSeparator(path);
    const Handle handle = OpenNoFollow(plain, READ_CONTROL);
    if (!handle) {
        if (Reading()) return Reading()(plain);
        return std::nullopt;
    }
    return SecurityOfOpen(handle.get(), plain);
}

FolderProtectionResult ProtectFolder(const std::wstring& path, const OwnItem& ownItem) {
    QuietErrorMode quiet;
    const std::wstring folder = WithoutFinalSeparator(path);
    if (IsLink(folder)) return {FolderProtection::Link, {}, folder, {}};

    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const std::wstring parent = ParentFolder(folder);
        const DWORD parentAttributes = parent.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(parent.c_str());
        if (parentAttributes == INVALID_FILE_ATTRIBUTES || !(parentAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return {FolderProtection::Missing, {}, {}, {}};
        }
        const LocalMemory descriptor = Descriptor(kFolderSddl);
        if (Witness()) Witness()(folder, Facts(descriptor.get()));
        SECURITY_ATTRIBUTES security{sizeof(security), descriptor.get(), FALSE};
        if (CreateDirectoryW(folder.c_str(), &security)) return {FolderProtection::Made, {}, {}, {}};
        // Someone made it meanwhile: it is looked at like any existing folder.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return Failed(GetLastError());
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failed(ERROR_DIRECTORY);
    }
    return ProtectExisting(folder, ownItem);
}

FolderProtectionResult CheckFolderLevels(const std::wstring& folder) {
    QuietErrorMode quiet;
    const std::vector<std::wstring> levels = Levels(folder);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::wstring& level = levels[i];
        if (!FolderExists(level)) break;
        if (i > 0 && IsLink(level)) return {FolderProtection::Link, {}, level, {}};
        const std::optional<SecurityFacts> facts = SecurityOf(level);
        if (!facts || !TrustedOwner(facts->owner)) {
            return {FolderProtection::Foreign, {}, level, facts ? facts->owner : std::wstring{}};
        }
    }
    return {FolderProtection::Made, {}, {}, {}};
}

FolderProtectionResult MakeProtectedLevels(const std::wstring& folder, std::wstring& firstMade) {
    firstMade.clear();
    if (const FolderProtectionResult levels = CheckFolderLevels(folder); levels.outcome != FolderProtection::Made)
        return levels;
    FolderProtectionResult last{FolderProtection::Kept, {}, {}, {}};
    for (const std::wstring& level : Levels(folder)) {
        if (FolderExists(level)) continue;
        last = ProtectFolder(level);
        if (last.outcome != FolderProtection::Made) return last;
        if (firstMade.empty()) firstMade = level;
    }
    return last;
}

std::optional<std::string> ReadTextFileOfOwner(const std::wstring& path,
                                               const std::function<bool(const std::wstring& owner)>& mayRead,
                                               std::wstring& owner) {
    QuietErrorMode quiet;
    const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) throw Error(SystemErrorText(GetLastError(), false) + ": " + Narrow(path));
    const Handle held(opened);
    const std::optional<SecurityFacts> facts = SecurityOfOpen(held.get(), path);
    owner = facts ? facts->owner : std::wstring{};
    if (!mayRead(owner)) return std::nullopt;
    return ReadTextFileThrough(held.get(), path);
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
    if (owner == L"S-1-5-18" || owner == L"S-1-5-32-544" || owner == kTrustedInstaller) return true;
    return !owner.empty() && owner == RunningAccountSid();
}

void WitnessSecurity(SecurityWitness witness) { Witness() = std::move(witness); }

void ReadSecurityThrough(SecurityReading reading) { Reading() = std::move(reading); }

}  // namespace vel
