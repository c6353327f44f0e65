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
#include "system/Paths.h"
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

VolumeFlagsReading& VolumeFlags() {
    static VolumeFlagsReading reading;
    return reading;
}

// How a folder is held: listed (so that the system records the open's sharing, which it does
// not for an open that reads attributes alone), shared for reading and writing, never for
// deleting; the folder itself, never what a link at its end points to.
constexpr DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
constexpr DWORD kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The rights over a folder that let their holder swap it or what is in it: delete it, change its
// access list or owner, add or delete what is inside; and the generic rights that hold them.
constexpr ACCESS_MASK kChangingRights = DELETE | WRITE_DAC | WRITE_OWNER | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                        FILE_DELETE_CHILD | GENERIC_ALL | GENERIC_WRITE;

// The accounts whose entries never make a folder open to others: those an owner may be, and
// the ones that stand for the creator (they reach nobody on the folder itself) and the owner
// (who is checked on its own).
bool TrustedAccount(const std::wstring& sid) {
    return TrustedOwner(sid) || sid == L"S-1-3-0" || sid == L"S-1-3-1" || sid == L"S-1-3-4";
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

}  // namespace

bool OpenToOthers(const void* descriptor) {
    if (!descriptor) return false;
    auto* const sd = const_cast<void*>(descriptor);
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorDacl(sd, &present, &list, &defaulted)) return true;
    if (!present || !list) return true;  // no list: everyone may do everything
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // for what is made inside, not the folder
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);  // the two share their layout
            if ((allowed->Mask & kChangingRights) && !TrustedAccount(SidText(const_cast<DWORD*>(&allowed->SidStart))))
                return true;
            break;
        }
        case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            // Allowing entries of kinds a folder's list does not hold: not read, taken as open.
            if (static_cast<const ACCESS_ALLOWED_ACE*>(entry)->Mask & kChangingRights) return true;
            break;
        default: break;  // deny entries, audit entries, labels: they allow nothing
        }
    }
    return false;
}

namespace {

SecurityFacts Facts(PSECURITY_DESCRIPTOR descriptor) {
    SecurityFacts facts;
    if (!descriptor) return facts;
    facts.openToOthers = OpenToOthers(descriptor);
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
// ownership and, once owners, set the entries. Granted to an administrator's process, switched
// on for the take-over alone and back to what they were when it ends; where they are missing,
// the calls below fail with the system's reason.
class TakeOverRights {
public:
    TakeOverRights() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
        token_.reset(token);
        for (const wchar_t* name : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME}) {
            TOKEN_PRIVILEGES privileges{.PrivilegeCount = 1,
                                        .Privileges = {{.Luid = {}, .Attributes = SE_PRIVILEGE_ENABLED}}};
            if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) continue;
            TOKEN_PRIVILEGES before{};
            DWORD size = sizeof(before);
            // What was changed comes back in `before`: nothing when the right was on already.
            if (AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(before), &before, &size) &&
                GetLastError() == ERROR_SUCCESS && before.PrivilegeCount > 0) {
                changed_.push_back(before);
            }
        }
    }
    ~TakeOverRights() {
        for (TOKEN_PRIVILEGES& before : changed_) {
            AdjustTokenPrivileges(token_.get(), FALSE, &before, 0, nullptr, nullptr);
        }
    }
    TakeOverRights(const TakeOverRights&) = delete;
    TakeOverRights& operator=(const TakeOverRights&) = delete;

private:
    Handle token_;
    std::vector<TOKEN_PRIVILEGES> changed_;
};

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

// Sets owner and access list of an open file or folder, that one alone: the descriptor is
// complete (inherited entries marked as such, the folder's own list marked protected), so
// nothing is worked out from the folder above and nothing below is rewritten. SetSecurityInfo
// would pass a folder's new inherited entries on to every file and folder inside it, the files
// other programs keep there included. False with the system's error code set.
bool Apply(HANDLE handle, const std::wstring& path, const wchar_t* sddl) {
    const LocalMemory descriptor = Descriptor(sddl);
    if (!descriptor) return false;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (Witness()) {
        SecurityFacts asked = Facts(descriptor.get());
        asked.call = SecurityCall::ThisOneOnly;
        asked.parts = parts;
        Witness()(path, asked);
    }
    return SetKernelObjectSecurity(handle, parts, descriptor.get()) != FALSE;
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
// anything else in it is left as it is. Links and files with more than one name are left
// alone: changing them would change the file they lead to.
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
        const Handle inside = OpenNoFollow(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES);
        if (!inside) return false;
        if (HandleIsLink(inside.get())) continue;
        // A second name of a file elsewhere: re-owning it would hand that file to Administrators.
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(inside.get(), &information)) return false;
        if (information.nNumberOfLinks > 1) continue;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!Apply(inside.get(), path, isFolder ? kInsideFolderSddl : kInsideFileSddl)) return false;
    } while (FindNextFileW(find, &found));
    return true;
}

FolderProtectionResult ProtectExisting(const std::wstring& folder, const OwnItem& ownItem) {
    const TakeOverRights rights;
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
    if (!Apply(handle.get(), folder, kFolderSddl)) return Failed(GetLastError());
    if (!ProtectOwnItems(folder, ownItem)) return Failed(GetLastError());
    return {FolderProtection::Protected, {}, {}, {}};
}

// The levels of a full path from its drive's root down: "C:\\", "C:\\a", "C:\\a\\b".
std::vector<std::wstring> Levels(const std::wstring& path) {
    const std::wstring folder = WithoutFinalBackslash(path);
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
    const DWORD attributes = GetFileAttributesW(WithoutFinalBackslash(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    const Handle handle = OpenNoFollow(WithoutFinalBackslash(path), FILE_READ_ATTRIBUTES);
    return handle && HandleIsLink(handle.get());
}

std::optional<SecurityFacts> SecurityOf(const std::wstring& path) {
    QuietErrorMode quiet;
    const std::wstring plain = WithoutFinalBackslash(path);
    const Handle handle = OpenNoFollow(plain, READ_CONTROL);
    if (!handle) {
        if (Reading()) return Reading()(plain);
        return std::nullopt;
    }
    return SecurityOfOpen(handle.get(), plain);
}

FolderProtectionResult ProtectFolder(const std::wstring& path, const OwnItem& ownItem) {
    QuietErrorMode quiet;
    const std::wstring folder = WithoutFinalBackslash(path);
    if (IsLink(folder)) return {FolderProtection::Link, {}, folder, {}};

    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const std::wstring parent = ParentFolder(folder);
        const DWORD parentAttributes = parent.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(parent.c_str());
        if (parentAttributes == INVALID_FILE_ATTRIBUTES || !(parentAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return {FolderProtection::Missing, {}, {}, {}};
        }
        const LocalMemory descriptor = Descriptor(kFolderSddl);
        if (Witness()) {
            SecurityFacts asked = Facts(descriptor.get());
            asked.call = SecurityCall::WithCreation;
            Witness()(folder, asked);
        }
        SECURITY_ATTRIBUTES security{sizeof(security), descriptor.get(), FALSE};
        if (CreateDirectoryW(folder.c_str(), &security)) return {FolderProtection::Made, {}, {}, {}};
        // Someone made it meanwhile: it is looked at like any existing folder.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return Failed(GetLastError());
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failed(ERROR_DIRECTORY);
    }
    return ProtectExisting(folder, ownItem);
}

struct FolderHold::Level {
    std::wstring folder;
    Handle handle;
};

FolderHold::FolderHold() = default;
FolderHold::~FolderHold() = default;

bool FolderHold::Holds(const std::wstring& folder) const { return HandleOf(folder) != nullptr; }

void* FolderHold::HandleOf(const std::wstring& folder) const {
    const std::wstring plain = WithoutFinalBackslash(folder);
    for (const Level& level : levels_) {
        if (SamePath(level.folder, plain)) return level.handle.get();
    }
    return nullptr;
}

void FolderHold::Release(const std::wstring& folder) {
    const std::wstring plain = WithoutFinalBackslash(folder);
    std::erase_if(levels_, [&](const Level& level) { return SamePath(level.folder, plain); });
}

bool FolderHold::Take(const std::wstring& folder) {
    const std::wstring plain = WithoutFinalBackslash(folder);
    if (Holds(plain)) return true;
    const HANDLE handle = CreateFileW(plain.c_str(), kHoldAccess, kHoldSharing, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    levels_.push_back({plain, Handle(handle)});
    return true;
}

FolderProtectionResult CheckFolderLevels(const std::wstring& folder, FolderHold* hold) {
    QuietErrorMode quiet;
    FolderHold ownHold;
    FolderHold& held = hold ? *hold : ownHold;
    const std::vector<std::wstring> levels = Levels(folder);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::wstring& level = levels[i];
        if (!FolderExists(level)) break;
        if (!held.Take(level)) {
            const DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION) return {FolderProtection::Held, {}, level, {}};
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) break;  // gone meanwhile
            return {FolderProtection::Foreign, {}, level, {}};
        }
        // Looked at through the handle that holds it: what is checked is what stays.
        const HANDLE handle = held.HandleOf(level);
        if (i > 0 && (HandleIsLink(handle) || IsLink(level))) return {FolderProtection::Link, {}, level, {}};
        const std::optional<SecurityFacts> facts = SecurityOfOpen(handle, level);
        if (!facts || !TrustedOwner(facts->owner)) {
            return {FolderProtection::Foreign, {}, level, facts ? facts->owner : std::wstring{}};
        }
    }
    return {FolderProtection::Made, {}, {}, {}};
}

FolderProtectionResult MakeProtectedLevels(const std::wstring& folder, std::wstring& firstMade, FolderHold* hold) {
    firstMade.clear();
    FolderHold ownHold;
    FolderHold& held = hold ? *hold : ownHold;
    if (const FolderProtectionResult levels = CheckFolderLevels(folder, &held);
        levels.outcome != FolderProtection::Made)
        return levels;
    FolderProtectionResult last{FolderProtection::Kept, {}, {}, {}};
    for (const std::wstring& level : Levels(folder)) {
        if (held.Holds(level)) continue;
        last = ProtectFolder(level);
        if (last.outcome != FolderProtection::Made) return last;
        if (firstMade.empty()) firstMade = level;
        if (!held.Take(level)) {
            if (GetLastError() == ERROR_SHARING_VIOLATION) return {FolderProtection::Held, {}, level, {}};
            return Failed(GetLastError());
        }
    }
    return last;
}

bool VolumeKeepsAccessLists(void* folderHandle) {
    std::optional<unsigned long> flags;
    if (VolumeFlags()) flags = VolumeFlags()(folderHandle);
    if (!flags) {
        DWORD system = 0;
        if (!GetVolumeInformationByHandleW(folderHandle, nullptr, 0, nullptr, nullptr, &system, nullptr, 0))
            return true;
        flags = system;
    }
    return (*flags & FILE_PERSISTENT_ACLS) != 0;
}

void ReadVolumeFlagsThrough(VolumeFlagsReading reading) { VolumeFlags() = std::move(reading); }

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
