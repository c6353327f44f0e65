#pragma once
// Folders that only administrators and the system can change, as Program Files is: the
// install folder and the folder of an unattended run's log. The program runs with the
// highest rights; anything it later runs or reads from such a folder must not be something
// an ordinary user of the workstation could have put or changed there.

#include <functional>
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

// What a security descriptor says: the owner, whether the access list keeps out what the
// folder above would pass on, and its entries in order.
struct SecurityFacts {
    std::wstring owner;
    bool isProtected = false;
    std::vector<AccessEntry> entries;
};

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
    Failed,     // the system refused: the folder could not be made or protected
};

struct FolderProtectionResult {
    FolderProtection outcome;
    std::string systemText;  // for Failed: the system's text of the error
    std::wstring level;      // for Link and Foreign: the folder at fault (the path or a level above)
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

// Read only: every existing level of a full path from its drive's root down is neither a link
// (the root aside) nor owned by another account than those TrustedOwner takes. The first
// level at fault, with Link or Foreign; None as Made when all are sound.
FolderProtectionResult CheckFolderLevels(const std::wstring& folder);

// Makes every missing level of a full path from the top down, each with the protections,
// after CheckFolderLevels; the first level at fault or that fails ends it. `firstMade` gets the
// first level this call made (empty when none).
FolderProtectionResult MakeProtectedLevels(const std::wstring& folder, std::wstring& firstMade);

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
