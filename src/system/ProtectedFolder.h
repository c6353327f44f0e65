#pragma once
// Folders that only administrators and the system can change, as Program Files is: the
// install folder and the folder of an unattended run's log. The program runs with the
// highest rights; anything it later runs or reads from such a folder must not be something
// an ordinary user of the workstation could have put or changed there.

#include <functional>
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
    Protected,  // the existing folder got them (owner and entries), and so did what is in it
    Link,       // the path is a junction, symbolic link or mount point: nothing was changed
    Missing,    // the folder and its parent are missing (only one level is made)
    Failed,     // the system refused: the folder could not be made or protected
};

struct FolderProtectionResult {
    FolderProtection outcome;
    std::string systemText;  // for Failed: the system's text of the error
};

// Makes `folder` with the protections when it is missing (never made open and fixed after);
// an existing one gets its owner and entries set the same way, whoever made it, and every
// file and folder directly inside it the entries it would inherit, with Administrators as
// its owner. Links are never followed: a folder that is one is refused, and links inside it
// are left as they are.
FolderProtectionResult ProtectFolder(const std::wstring& folder);

// Whether `path` is a junction, a symbolic link or a mount point itself.
bool IsLink(const std::wstring& path);

// The owner of an open file as a SID text, or empty when it cannot be read.
std::wstring OwnerOf(void* fileHandle);

// Whether a file owned by `owner` may be trusted by this process: owned by SYSTEM, by
// Administrators, or by the account the program runs as (an ordinary user can make no file
// that another account owns).
bool TrustedOwner(const std::wstring& owner);

// Tells every descriptor the program asks the system to apply to a file or folder, with its
// path, before it is applied: the only way to see them under a system that does not keep
// file descriptors (Wine). For tests; an empty function stops it.
using SecurityWitness = std::function<void(const std::wstring& path, const SecurityFacts& asked)>;
void WitnessSecurity(SecurityWitness witness);

}  // namespace vel
