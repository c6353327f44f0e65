#include "install/Installation.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "install/Download.h"
#include "install/InstallFolder.h"
#include "install/PlacedPackages.h"
#include "install/ProductFiles.h"
#include "install/Shortcut.h"
#include "system/Clock.h"
#include "system/FileAccess.h"
#include "system/Folders.h"
#include "system/PathText.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// The install folder, every missing level made with the protections, for the packages to be
// fetched into; the levels this run made go again when the run is given up on before anything
// was replaced.
class PreparedFolder {
public:
    PreparedFolder(const InstallationPlan& plan, InstallationSteps& steps) : folder_(plan.installFolder) {
        try {
            MakeInstallFolder(plan.installFolder, firstMade_);
        } catch (const Error& error) {
            throw InstallFailure(InstallStep::Folder, nullptr, error.Message());
        }
        if (!firstMade_.empty()) steps.FolderMade();
        if (!FolderExists(plan.frontDeskFolder)) {
            throw InstallFailure(InstallStep::FrontDesk, nullptr,
                                 Narrow(NoFrontDeskFolderMessage(plan.frontDeskFolder)));
        }
    }
    ~PreparedFolder() {
        if (kept_ || firstMade_.empty()) return;
        // From the install folder up to the first level made, each only when empty.
        for (std::wstring level = folder_; level.size() >= firstMade_.size(); level = ParentFolder(level)) {
            if (!RemoveEmptyFolder(level)) break;
        }
    }
    PreparedFolder(const PreparedFolder&) = delete;
    PreparedFolder& operator=(const PreparedFolder&) = delete;

    // A folder that existed before the run gets the protections, unless it has them already.
    void Protect(InstallationSteps& steps) {
        if (!firstMade_.empty() || protected_) return;
        protected_ = true;
        bool changed = false;
        try {
            changed = ProtectInstallFolder(folder_);
        } catch (const Error& error) {
            throw InstallFailure(InstallStep::Folder, nullptr, error.Message());
        }
        steps.FolderProtected(changed);
    }
    void Keep() { kept_ = true; }

private:
    std::wstring folder_, firstMade_;
    bool kept_ = false;
    bool protected_ = false;
};

using Fetched = std::vector<PackageFetch>;

// Every package of the run fetched whole into its temporary file in the install folder, or kept
// where the file host has no other and the file in place is the one placed last; none put in
// place yet. The first that fails ends the run.
Fetched FetchPackages(web::Client& client, const InstallationPlan& plan, InstallationSteps& steps) {
    const std::uint32_t cacheBuster = DrawCacheBuster();
    Fetched fetched;
    for (const Package* package : PackagesOfRun(plan.withDriver)) {
        steps.PackageStarts(*package);
        PackageFetch fetch;
        try {
            fetch = FetchPackageIfChanged(client, *package, cacheBuster, plan.installFolder, plan.askIfChanged);
        } catch (const Error& error) {
            steps.PackageEnds(*package);
            throw InstallFailure(InstallStep::Download, package, error.Message());
        }
        steps.PackageEnds(*package);
        if (fetch.differentOnDisk) steps.PackageDifferentOnDisk(*package);
        if (fetch.kept) {
            steps.PackageUnchanged(*package);
            fetched.push_back(std::move(fetch));
            continue;
        }
        // A page too short to be a package is never saved: the run must not go on with whatever
        // file of that name was there before, an older package or one put there by someone else.
        if (!fetch.file) {
            throw InstallFailure(InstallStep::Download, package, std::string(Text(TextId::ResponseTooShortForProgram)));
        }
        steps.PackageFetched(*package, fetch.file->Size());
        fetched.push_back(std::move(fetch));
    }
    // A program that holds one of the old files unshared would stop the run halfway: said now,
    // while nothing has changed.
    for (std::size_t index = 0; index < fetched.size(); ++index) {
        if (!fetched[index].file) continue;
        const std::wstring& target = fetched[index].file->TargetPath();
        if (!FileFreeToReplace(target)) {
            throw InstallFailure(InstallStep::Replace, PackagesOfRun(plan.withDriver)[index],
                                 Text(TextId::ProgramFileBusy, {Narrow(target)}));
        }
    }
    return fetched;
}

bool AllKept(const Fetched& fetched) {
    return std::all_of(fetched.begin(), fetched.end(), [](const PackageFetch& fetch) { return fetch.kept != nullptr; });
}

// The fetched packages in place of the old files, each one's record stored once it is there. A
// program that was just stopped may hold its file for a moment; a running client program's file
// is moved aside (it goes on running from there) and deleted when it can be.
void PutPackagesInPlace(Fetched& fetched, const InstallationPlan& plan, InstallationSteps& steps) {
    using namespace std::chrono_literals;
    const std::vector<const Package*> packages = PackagesOfRun(plan.withDriver);
    for (std::size_t index = 0; index < fetched.size(); ++index) {
        if (!fetched[index].file) continue;
        ReplacingFile& file = *fetched[index].file;
        const std::wstring target = file.TargetPath();
        const std::wstring& name = packages[index]->fileName;
        RetryFor(3s, 100ms, [&] { return FileFreeToReplace(target); });
        try {
            // The old record goes first: it must never vouch for the new file, nor for the old
            // one should this run be cut off after the new one is in place.
            ForgetPlacedPackage(name);
            file.CommitMovingTargetAside([&steps] { steps.KeepAlive(); });
        } catch (const WrittenFileGone& gone) {
            throw InstallFailure(InstallStep::Replace, nullptr, gone.Message());
        } catch (const Error& error) {
            throw InstallFailure(InstallStep::Replace, packages[index],
                                 Text(TextId::CannotReplaceProgramFile, {Narrow(target), error.Message()}));
        }
        steps.PackagePlaced(target, FileSize(target));
        if (!StorePlacedPackage(name, fetched[index].placed)) steps.PackageNotRecorded(*packages[index]);
    }
}

// The desktop shortcut to the client program.
void MakeShortcut(const InstallationPlan& plan, InstallationSteps& steps) {
    std::wstring link;
    try {
        link = CreateDesktopShortcut(plan.installFolder, kClientProgramFile, plan.shortcutForAllUsers,
                                     [&steps] { steps.KeepAlive(); });
    } catch (const Error& error) {
        throw InstallFailure(InstallStep::Shortcut, nullptr, error.Message());
    }
    // Saved, and gone at once: something removed it.
    if (!FileExists(link)) {
        throw InstallFailure(InstallStep::Shortcut, nullptr, Text(TextId::WrittenFileGone, {Narrow(link)}));
    }
    steps.ShortcutMade(link);
}

}  // namespace

void RunInstallation(web::Client& client, const InstallationPlan& plan, InstallationSteps& steps) {
    PreparedFolder folder(plan, steps);
    steps.LeftoversRemoved(RemoveLeftovers(plan.installFolder));
    if (plan.protectBeforeFetching) folder.Protect(steps);
    Fetched packages = FetchPackages(client, plan, steps);
    folder.Protect(steps);

    // From here on the old files go: the folder stays, whatever happens next.
    folder.Keep();
    if (AllKept(packages) && steps.MayStayAsItIs()) {
        steps.NothingChanged();
    } else {
        steps.BeforeReplacing();
        PutPackagesInPlace(packages, plan, steps);
        steps.RunServiceScript();
    }
    MakeShortcut(plan, steps);
    steps.RecordInstallation();
}

}  // namespace vel
