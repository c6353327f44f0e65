#include "install/InstallFolder.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <vector>

#include "system/Error.h"
#include "system/Folders.h"
#include "system/PathText.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// A folder's message: a text of the table with its one or two wide parts filled in.
std::wstring FolderText(TextId id, const std::wstring& first, const std::wstring& second = {}) {
    return Widen(Text(id, {Narrow(first), Narrow(second)}));
}

// An account by its name where the system knows it ("BUILTIN\Users"), else by its SID.
std::wstring AccountName(const std::wstring& sid) {
    PSID binary = nullptr;
    if (sid.empty()) return Widen(Text(TextId::UnknownAccount));
    if (!ConvertStringSidToSidW(sid.c_str(), &binary)) return sid;
    wchar_t name[256] = {}, domain[256] = {};
    DWORD nameLength = 256, domainLength = 256;
    SID_NAME_USE use{};
    const bool known = LookupAccountSidW(nullptr, binary, name, &nameLength, domain, &domainLength, &use);
    LocalFree(binary);
    if (!known) return sid;
    return domainLength > 0 && domain[0] ? std::wstring(domain) + L"\\" + name : std::wstring(name);
}

// Whether an existing folder is an earlier installation of ours, or holds nothing at all.
bool EmptyOrOurs(const std::wstring& folder, const InstallFolderContext& context) {
    if (!context.storedFolder.empty() &&
        SamePath(ComparableFolderPath(context.storedFolder), ComparableFolderPath(folder))) {
        return true;
    }
    const std::vector<std::wstring> names = NamesIn(folder);
    if (names.empty()) return true;
    return std::any_of(names.begin(), names.end(), [](const std::wstring& name) { return IsProductFileName(name); });
}

[[noreturn]] void Raise(const InstallFolderCheck& check) { throw Error(Narrow(InstallFolderMessage(check))); }

InstallFolderCheck Verdict(InstallFolderFault fault, const std::wstring& folder,
                           const FolderProtectionResult& levels = {}) {
    return {fault, folder, levels.level, levels.owner};
}

}  // namespace

std::wstring NoInstallFolderMessage(const std::wstring& folder) {
    return FolderText(TextId::InstallFolderNotFound, folder);
}

std::wstring NoFrontDeskFolderMessage(const std::wstring& folder) {
    // A drive letter that this process does not have: as a rule a network drive mapped by the
    // person at the desk, which an administrator's elevated run does not see.
    if (FormOf(folder) == PathForm::OnDrive &&
        DriveLetters().find(static_cast<wchar_t>(towlower(folder[0]))) == std::wstring::npos) {
        return FolderText(TextId::FrontDeskDriveNotFound, folder, folder.substr(0, 2));
    }
    return FolderText(TextId::FrontDeskFolderNotFound, folder);
}

InstallFolderCheck CheckInstallFolder(const std::wstring& asked, const InstallFolderContext& context,
                                      FolderLevels levels) {
    // Every check looks at the path the system will use: full, with "." and ".." resolved.
    const std::wstring folder = FullFolderPath(asked);
    if (!OnDrive(asked) || !OnDrive(folder)) {
        // Named as it was given: a relative path made full would say nothing to the reader.
        return Verdict(InstallFolderFault::NotOnDrive, WithFinalBackslash(asked));
    }
    if (HasUnusableName(folder)) return Verdict(InstallFolderFault::UnusableName, folder);
    const std::wstring comparable = ComparableFolderPath(folder);
    if (comparable.size() <= 3 || SystemPlaceOf(comparable, SystemPlaces()))
        return Verdict(InstallFolderFault::SystemFolder, folder);
    if (!context.frontDeskFolder.empty() && SameOrBelow(ComparableFolderPath(context.frontDeskFolder), comparable)) {
        return Verdict(InstallFolderFault::FrontDesk, folder);
    }

    // The nearest level that exists, and how many below it are missing.
    std::wstring level = folder;
    int missing = 0;
    for (; level.size() > 3 && !FolderExists(level); level = ParentFolder(level)) ++missing;
    if (!FolderExists(level) || (levels == FolderLevels::One && missing > 1))
        return Verdict(InstallFolderFault::Missing, folder);

    const FolderProtectionResult owners = CheckFolderLevels(folder);
    if (owners.outcome == FolderProtection::Link) return Verdict(InstallFolderFault::Link, folder, owners);
    if (owners.outcome == FolderProtection::Foreign) return Verdict(InstallFolderFault::Foreign, folder, owners);
    if (missing == 0 && !EmptyOrOurs(folder, context)) return Verdict(InstallFolderFault::NotOurs, folder);
    return Verdict(InstallFolderFault::None, folder);
}

std::wstring InstallFolderMessage(const InstallFolderCheck& check) {
    const std::wstring& folder = check.folder;
    switch (check.fault) {
    case InstallFolderFault::NotOnDrive:
        return FolderText(TextId::InstallFolderNotOnDrive, folder, kDefaultInstallFolder);
    case InstallFolderFault::UnusableName:
        return FolderText(TextId::InstallFolderUnusableName, folder, kDefaultInstallFolder);
    case InstallFolderFault::SystemFolder:
        return FolderText(TextId::InstallFolderIsSystemFolder, folder, kDefaultInstallFolder);
    case InstallFolderFault::FrontDesk:
        return FolderText(TextId::InstallFolderHoldsFrontDesk, folder, kDefaultInstallFolder);
    case InstallFolderFault::NotOurs: return FolderText(TextId::InstallFolderNotOurs, folder, kDefaultInstallFolder);
    case InstallFolderFault::Link:
        if (SamePath(FullFolderPath(check.level), folder)) return FolderText(TextId::InstallFolderIsLink, folder);
        return FolderText(TextId::InstallFolderLevelIsLink, folder, check.level);
    case InstallFolderFault::Foreign:
        return FolderText(TextId::InstallFolderForeignOwner, check.level, AccountName(check.owner));
    case InstallFolderFault::Missing:
    case InstallFolderFault::None: break;
    }
    return NoInstallFolderMessage(folder);
}

void MakeInstallFolder(const std::wstring& folder, std::wstring& firstMade) {
    const FolderProtectionResult result = MakeProtectedLevels(folder, firstMade);
    switch (result.outcome) {
    case FolderProtection::Made:
    case FolderProtection::Kept:
    case FolderProtection::Protected: return;
    case FolderProtection::Link: Raise(Verdict(InstallFolderFault::Link, folder, result));
    case FolderProtection::Foreign: Raise(Verdict(InstallFolderFault::Foreign, folder, result));
    case FolderProtection::Missing: throw Error(Narrow(NoInstallFolderMessage(folder)));
    case FolderProtection::Failed: break;
    }
    if (!FolderExists(folder)) throw Error(Narrow(NoInstallFolderMessage(folder)));
    throw Error(Text(TextId::CannotMakeInstallFolder, {Narrow(folder), result.systemText}));
}

bool ProtectInstallFolder(const std::wstring& folder) {
    const FolderProtectionResult result =
        ProtectFolder(folder, [](const std::wstring& name) { return IsProductFileName(name); });
    switch (result.outcome) {
    case FolderProtection::Kept: return false;
    case FolderProtection::Made:
    case FolderProtection::Protected: return true;
    case FolderProtection::Link: Raise(Verdict(InstallFolderFault::Link, folder, result));
    case FolderProtection::Foreign: Raise(Verdict(InstallFolderFault::Foreign, folder, result));
    case FolderProtection::Missing: throw Error(Narrow(NoInstallFolderMessage(folder)));
    case FolderProtection::Failed: break;
    }
    if (!FolderExists(folder)) throw Error(Narrow(NoInstallFolderMessage(folder)));
    throw Error(Text(TextId::CannotProtectInstallFolder, {Narrow(folder), result.systemText}));
}

}  // namespace vel
