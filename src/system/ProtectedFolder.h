#pragma once
// Folders that only administrators and the system can change, as Program Files is: the
// install folder and the folder of an unattended run's log. The program runs with the
// highest rights; anything it later runs or reads from such a folder must not be something
// an ordinary user of the workstation could have put or changed there.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

// One entry of a descriptor's access list, as the system reads it.
struct AccessEntry {
    std::wstring account;  // the account's SID as text: "S-1-5-18", "S-1-5-32-544"
    bool allows = true;    // false: the entry denies
    unsigned long rights = 0;
    bool toFiles = false;    // inherited by the files made inside
    bool toFolders = false;  // inherited by the folders made inside
    bool inherited = false;  // came from the folder above
    bool operator==(const AccessEntry&) const = default;
};

// How a descriptor is asked for: with the making of a folder, or set on an open file or folder
// alone, nothing below it rewritten (SetKernelObjectSecurity, never SetSecurityInfo, which
// passes inherited entries on to every file and folder inside).
enum class SecurityCall {
    None,          // a descriptor read, not asked for
    WithCreation,  // CreateDirectoryW with the descriptor
    ThisOneOnly,   // SetKernelObjectSecurity on the open handle
};

// What a security descriptor says: the owner, whether the access list keeps out what the
// folder above would pass on, and its entries in order; for a descriptor read, whether its list
// lets others change the folder (OpenToOthers); for one asked for, how and which parts.
struct SecurityFacts {
    std::wstring owner;
    bool isProtected = false;
    std::vector<AccessEntry> entries;
    bool openToOthers = false;
    SecurityCall call = SecurityCall::None;
    unsigned long parts = 0;  // SECURITY_INFORMATION: the parts set by a ThisOneOnly call
};

// Whether a folder's security descriptor (as the system keeps it, a SECURITY_DESCRIPTOR) lets
// anyone but SYSTEM, Administrators, TrustedInstaller and the account the program runs as
// delete the folder, change its access list or owner, or add or delete what is inside. Judged
// on the allowing entries that apply to the folder itself, inherited or not; a deny entry opens
// nothing and is not counted as closing anything either (whom it reaches depends on group
// memberships the list does not show). A missing (NULL) list lets everyone do everything; an
// empty list nobody. The one place this is decided.
bool OpenToOthers(const void* descriptor);

// The folder's protections: owner Administrators; full control for SYSTEM and
// Administrators, read and execute for Users, each passed on to what is made inside;
// nothing inherited from above.
SecurityFacts ProtectedFolderFacts();

enum class FolderProtection {
    Made,       // the folder was missing and was made with the protections
    Protected,  // the existing folder got them (owner and entries), and so did our files in it
    Kept,       // the existing folder carries them already: nothing was changed
    Link,       // the path is a junction, symbolic link or mount point: nothing was changed
    Missing,    // the folder and its parent are missing (only one level is made)
    Foreign,    // the folder is owned by another account: nothing was changed
    Held,       // another program holds the folder open with the right to delete or rename it
    Failed,     // the system refused: the folder could not be made or protected
};

struct FolderProtectionResult {
    FolderProtection outcome;
    std::string systemText;  // for Failed: the system's text of the error
    std::wstring level;      // for Link, Foreign and Held: the folder at fault (the path or a level above)
    std::wstring owner;      // for Foreign: its owner's SID
};

// Whether the name of something directly inside a protected folder is one of the program's
// own, which alone get the folder's entries when it is protected in place.
using OwnItem = std::function<bool(const std::wstring& name)>;

// Makes `folder` with the protections when it is missing (never made open and fixed after).
// An existing one must be owned by SYSTEM, Administrators or TrustedInstaller (see TrustedOwner):
// an owner can always change its folder's entries again, and may hold a handle that lets it
// do so whatever is set now. Such a folder keeps its owner and entries when they are ours
// already (an administrator's own further grants included); else it gets ours, and what is
// directly inside it and named by `ownItem` the entries it would inherit, with Administrators
// as its owner. Links are never followed: a folder that is one is refused, and links inside it
// are left as they are.
FolderProtectionResult ProtectFolder(const std::wstring& folder, const OwnItem& ownItem = {});

// Folders held open from their check to a run's last step, each opened without following a
// link and without delete sharing: nobody can rename or delete a held folder meanwhile (and on
// Windows nor a folder above an open one), so the path checked stays the folder used. Where
// another program holds one with the right to delete it, holding it fails with a sharing
// violation. What is inside stays free to change.
class FolderHold {
public:
    FolderHold();
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    // Whether `folder` (a full path) is held.
    bool Holds(const std::wstring& folder) const;
    // The handle a folder is held by (a HANDLE), or null when it is not held.
    void* HandleOf(const std::wstring& folder) const;
    // Lets a folder go, for the run that made it to remove it again.
    void Release(const std::wstring& folder);

    // Opens and keeps `folder`; false with the system's error code set when it cannot be held.
    bool Take(const std::wstring& folder);

private:
    struct Level;
    std::vector<Level> levels_;
};

// Read only: every existing level of a full path from its drive's root down is held in `hold`
// (where one is given), and, through the handle it is held by, is neither a link (the root
// aside) nor owned by another account than those TrustedOwner takes. The first level at fault,
// with Link, Foreign or Held (another program has it open with the right to delete it); None
// as Made when all are sound.
FolderProtectionResult CheckFolderLevels(const std::wstring& folder, FolderHold* hold = nullptr);

// Makes every missing level of a full path from the top down, each with the protections,
// after CheckFolderLevels; the first level at fault or that fails ends it. `firstMade` gets the
// first level this call made (empty when none). Every level, found or made, joins `hold`.
FolderProtectionResult MakeProtectedLevels(const std::wstring& folder, std::wstring& firstMade,
                                           FolderHold* hold = nullptr);

// Whether the volume of a held folder keeps owners and access lists (FILE_PERSISTENT_ACLS):
// FAT32 and exFAT do not, and nothing could protect a folder there. True when the system cannot
// say (the check then falls to the owners and access lists as read).
bool VolumeKeepsAccessLists(void* folderHandle);

// Says what the system would answer of a volume's flags, in place of the system (Wine shows no
// volume without access lists). For tests; an empty function stops it.
using VolumeFlagsReading = std::function<std::optional<unsigned long>(void* folderHandle)>;
void ReadVolumeFlagsThrough(VolumeFlagsReading reading);

// What the system says of a file's or folder's owner and entries, the path opened without
// following a link at its end; nothing when it cannot be read.
std::optional<SecurityFacts> SecurityOf(const std::wstring& path);

// Whether `path` is a junction, a symbolic link or a mount point itself.
bool IsLink(const std::wstring& path);

// A small text file read as ReadTextFile reads it, only when `mayRead` takes its owner. The owner
// is read from the file as opened (through the test's security reading, where one is set) into
// `owner`, and its text is read through the same handle, which shares the file for reading
// alone: nothing can take its place or change it meanwhile. Nothing when the owner is refused; raises an Error with the
// system's text when the file cannot be opened or read.
std::optional<std::string> ReadTextFileOfOwner(const std::wstring& path,
                                               const std::function<bool(const std::wstring& owner)>& mayRead,
                                               std::wstring& owner);

// The owner of an open file as a SID text, or empty when it cannot be read.
std::wstring OwnerOf(void* fileHandle);

// Whether a file or folder owned by `owner` may be trusted by this process: owned by SYSTEM,
// by Administrators or by TrustedInstaller, or by the account the program runs as (the
// administrator at the pages, SYSTEM under a deployment tool; under Wine the one user
// everything belongs to). An ordinary user can make nothing that another account owns.
bool TrustedOwner(const std::wstring& owner);

// Tells every descriptor the program asks the system to apply to a file or folder, with its
// path, before it is applied: the only way to see them under a system that does not keep
// file descriptors (Wine). For tests; an empty function stops it.
using SecurityWitness = std::function<void(const std::wstring& path, const SecurityFacts& asked)>;
void WitnessSecurity(SecurityWitness witness);

// Says what the system would read of a path's owner and entries, in place of the system (which
// under Wine reads back one owner and entries of its own for everything): another account's
// folder, or one that carries our protections already. Nothing from it: the system is asked.
// For tests; an empty function stops it.
using SecurityReading = std::function<std::optional<SecurityFacts>(const std::wstring& path)>;
void ReadSecurityThrough(SecurityReading reading);

}  // namespace vel
