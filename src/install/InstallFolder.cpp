#include "install/InstallFolder.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <optional>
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

// Whether an existing folder is an earlier installation of ours, or holds nothing at all. An
// installation our uninstall left behind holds the service's log alone: that is ours too. A
// folder an ordinary user made never gets this far (its owner is refused first).
bool EmptyOrOurs(const std::wstring& folder, const InstallFolderContext& context) {
    if (!context.storedFolder.empty() &&
        SamePath(ComparableFolderPath(context.storedFolder), ComparableFolderPath(folder))) {
        return true;
    }
    const std::vector<std::wstring> names = NamesIn(folder);
    return HoldsOnlyOurs(folder) ||
           std::any_of(names.begin(), names.end(), [](const std::wstring& name) { return IsProductFileName(name); });
}

[[noreturn]] void Raise(const InstallFolderCheck& check) { throw Error(Narrow(InstallFolderMessage(check))); }

InstallFolderCheck Verdict(InstallFolderFault fault, const std::wstring& folder,
                           const FolderProtectionResult& levels = {}) {
    return {fault, folder, levels.level, levels.owner, nullptr, false};
}

// The fault of a levels' check, where there is one.
std::optional<InstallFolderFault> LevelsFault(FolderProtection outcome) {
    switch (outcome) {
    case FolderProtection::Link: return InstallFolderFault::Link;
    case FolderProtection::Foreign: return InstallFolderFault::Foreign;
    case FolderProtection::Held: return InstallFolderFault::Held;
    default: return std::nullopt;
    }
}

// Raises what an outcome of making or protecting the folder that is not a success means: the
// levels' fault as the check says it, the folder gone, or the system's failure with `failedText`.
[[noreturn]] void RaiseRefusal(const std::wstring& folder, const FolderProtectionResult& result, TextId failedText) {
    if (const auto fault = LevelsFault(result.outcome)) Raise(Verdict(*fault, folder, result));
    if (result.outcome == FolderProtection::Missing || !FolderExists(folder)) {
        throw Error(Narrow(NoInstallFolderMessage(folder)));
    }
    throw Error(Text(failedText, {Narrow(folder), result.systemText}));
}

// The place rules on a full path: a drive's root, the system's and the person's folders, the
// front-desk folder and the folders above it.
std::optional<InstallFolderFault> PlaceFault(const std::wstring& folder, const InstallFolderContext& context) {
    const std::wstring comparable = ComparableFolderPath(folder);
    if (comparable.size() <= 3 || SystemPlaceOf(comparable, SystemPlaces())) return InstallFolderFault::SystemFolder;
    if (!context.frontDeskFolder.empty() && SameOrBelow(ComparableFolderPath(context.frontDeskFolder), comparable))
        return InstallFolderFault::FrontDesk;
    return std::nullopt;
}

// The folder a message suggests instead: the usual one, unless that is the folder refused.
std::wstring Suggestion(const std::wstring& refused) {
    if (!SamePath(ComparableFolderPath(refused), ComparableFolderPath(kDefaultInstallFolder)))
        return kDefaultInstallFolder;
    std::wstring other = kDefaultInstallFolder;
    other.pop_back();
    return other + L"2\\";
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
    if (const std::optional<InstallFolderFault> fault = PlaceFault(folder, context)) return Verdict(*fault, folder);
    // A mapped network drive, a removable disk: not a place for a program the system runs.
    if (!OnFixedDrive(folder)) return Verdict(InstallFolderFault::NotOnDrive, folder);

    // The nearest level that exists, and how many below it are missing.
    std::wstring level = folder;
    int missing = 0;
    for (; level.size() > 3 && !FolderExists(level); level = ParentFolder(level)) ++missing;
    if (!FolderExists(level) || (levels == FolderLevels::One && missing > 1))
        return Verdict(InstallFolderFault::Missing, folder);

    // From here every existing level is held: what is checked below is what the run will use.
    auto hold = std::make_shared<FolderHold>();
    const FolderProtectionResult owners = CheckFolderLevels(folder, hold.get());
    if (const std::optional<InstallFolderFault> fault = LevelsFault(owners.outcome))
        return Verdict(*fault, folder, owners);
    void* const nearest = hold->HandleOf(level);

    // The place the path reaches, where a drive letter stands for another (subst, a mapped
    // drive, a link among Wine's drives): the held levels compared by what they are with the
    // system's folders and with the front-desk folder's levels.
    std::vector<FileIdentity> reached;
    for (std::wstring above = level;; above = ParentFolder(above)) {
        if (const std::optional<FileIdentity> identity = IdentityOf(hold->HandleOf(above)))
            reached.insert(reached.begin(), *identity);
        if (above.size() <= 3 || ParentFolder(above) == above) break;
    }
    if (SystemPlaceReached(reached, missing == 0, SystemPlaces()))
        return Verdict(InstallFolderFault::SystemFolder, folder);
    if (missing == 0 && !reached.empty() && !context.frontDeskFolder.empty()) {
        for (std::wstring frontDesk = FullFolderPath(context.frontDeskFolder);; frontDesk = ParentFolder(frontDesk)) {
            if (FolderIdentity(frontDesk) == reached.back()) return Verdict(InstallFolderFault::FrontDesk, folder);
            if (frontDesk.size() <= 3 || ParentFolder(frontDesk) == frontDesk) break;
        }
    }
    if (nearest && !VolumeKeepsAccessLists(nearest)) return Verdict(InstallFolderFault::NoAccessLists, folder);

    if (missing == 0 && !EmptyOrOurs(folder, context)) return Verdict(InstallFolderFault::NotOurs, folder);
    InstallFolderCheck sound = Verdict(InstallFolderFault::None, folder);
    if (missing == 0 && nearest) {
        const std::optional<SecurityFacts> facts = SecurityOf(folder);
        sound.openToOthers = facts && facts->openToOthers;
    }
    sound.hold = std::move(hold);
    return sound;
}

bool HoldsOnlyOurs(const std::wstring& folder) {
    const std::vector<std::wstring> names = NamesIn(folder);
    return std::all_of(names.begin(), names.end(), [](const std::wstring& name) {
        return IsProductFileName(name) || SamePath(name, kServiceLogFile);
    });
}

std::wstring InstallFolderMessage(const InstallFolderCheck& check) {
    const std::wstring& folder = check.folder;
    switch (check.fault) {
    case InstallFolderFault::NotOnDrive: return FolderText(TextId::InstallFolderNotOnDrive, folder, Suggestion(folder));
    case InstallFolderFault::UnusableName:
        return FolderText(TextId::InstallFolderUnusableName, folder, Suggestion(folder));
    case InstallFolderFault::SystemFolder:
        return FolderText(TextId::InstallFolderIsSystemFolder, folder, Suggestion(folder));
    case InstallFolderFault::FrontDesk:
        return FolderText(TextId::InstallFolderHoldsFrontDesk, folder, Suggestion(folder));
    case InstallFolderFault::NotOurs: return FolderText(TextId::InstallFolderNotOurs, folder, Suggestion(folder));
    case InstallFolderFault::Link:
        if (SamePath(FullFolderPath(check.level), folder)) return FolderText(TextId::InstallFolderIsLink, folder);
        return FolderText(TextId::InstallFolderLevelIsLink, folder, check.level);
    case InstallFolderFault::Foreign:
        return FolderText(TextId::InstallFolderForeignOwner, check.level, AccountName(check.owner));
    case InstallFolderFault::Held: return FolderText(TextId::InstallFolderHeldByAnotherProgram, check.level);
    case InstallFolderFault::NoAccessLists:
        return FolderText(TextId::InstallFolderWithoutAccessLists, folder, Suggestion(folder));
    case InstallFolderFault::Missing:
    case InstallFolderFault::None: break;
    }
    return NoInstallFolderMessage(folder);
}

void MakeInstallFolder(const std::wstring& folder, std::wstring& firstMade, FolderHold* hold) {
    const FolderProtectionResult result = MakeProtectedLevels(folder, firstMade, hold);
    switch (result.outcome) {
    case FolderProtection::Made:
    case FolderProtection::Kept:
    case FolderProtection::Protected: return;
    default: RaiseRefusal(folder, result, TextId::CannotMakeInstallFolder);
    }
}

bool ProtectInstallFolder(const std::wstring& folder) {
    const FolderProtectionResult result =
        ProtectFolder(folder, [](const std::wstring& name) { return IsProductFileName(name); });
    switch (result.outcome) {
    case FolderProtection::Kept: return false;
    case FolderProtection::Made:
    case FolderProtection::Protected: return true;
    default: RaiseRefusal(folder, result, TextId::CannotProtectInstallFolder);
    }
}

}  // namespace vel
