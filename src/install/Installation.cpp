#include "install/Installation.h"

#include <chrono>
#include <memory>
#include <vector>

#include "install/Download.h"
#include "install/InstallFolder.h"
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

using Fetched = std::vector<std::unique_ptr<ReplacingFile>>;

// Every package of the run fetched whole into its temporary file in the install folder, none
// put in place yet; the first that fails ends the run.
Fetched FetchPackages(web::Client& client, const InstallationPlan& plan, InstallationSteps& steps) {
    const std::uint32_t cacheBuster = DrawCacheBuster();
    Fetched fetched;
    for (const Package* package : PackagesOfRun(plan.withDriver)) {
        steps.PackageStarts(*package);
        std::unique_ptr<ReplacingFile> file;
        try {
            file = FetchPackage(client, *package, cacheBuster, plan.installFolder);
        } catch (const Error& error) {
            steps.PackageEnds(*package);
            throw InstallFailure(InstallStep::Download, package, error.Message());
        }
        steps.PackageEnds(*package);
        // A page too short to be a package is never saved: the run must not go on with whatever
        // file of that name was there before, an older package or one put there by someone else.
        if (!file) {
            throw InstallFailure(InstallStep::Download, package, std::string(Text(TextId::ResponseTooShortForProgram)));
        }
        steps.PackageFetched(*package, file->Size());
        if (!plan.signer.empty()) {
            bool revocationUnknown = false;
            try {
                revocationUnknown = ProvePackageSigner(*file, plan.signer);
            } catch (const Error& error) {
                throw InstallFailure(InstallStep::Download, package, error.Message());
            }
            steps.PackageSignerProved(*package, revocationUnknown);
        }
        fetched.push_back(std::move(file));
    }
    // A program that holds one of the old files unshared would stop the run halfway: said now,
    // while nothing has changed.
    for (std::size_t index = 0; index < fetched.size(); ++index) {
        const std::wstring& target = fetched[index]->TargetPath();
        if (!FileFreeToReplace(target)) {
            throw InstallFailure(InstallStep::Replace, PackagesOfRun(plan.withDriver)[index],
                                 Text(TextId::ProgramFileBusy, {Narrow(target)}));
        }
    }
    return fetched;
}

// The fetched packages in place of the old files. A program that was just stopped may hold its
// file for a moment; a running client program's file is moved aside (it goes on running from
// there) and deleted when it can be.
void PutPackagesInPlace(Fetched& fetched, const InstallationPlan& plan, InstallationSteps& steps) {
    using namespace std::chrono_literals;
    const std::vector<const Package*> packages = PackagesOfRun(plan.withDriver);
    for (std::size_t index = 0; index < fetched.size(); ++index) {
        ReplacingFile& file = *fetched[index];
        const std::wstring target = file.TargetPath();
        RetryFor(3s, 100ms, [&] { return FileFreeToReplace(target); });
        try {
            file.CommitMovingTargetAside();
        } catch (const Error& error) {
            throw InstallFailure(InstallStep::Replace, packages[index],
                                 Text(TextId::CannotReplaceProgramFile, {Narrow(target), error.Message()}));
        }
        steps.PackagePlaced(target, FileSize(target));
    }
}

// The desktop shortcut to the client program.
void MakeShortcut(const InstallationPlan& plan, InstallationSteps& steps) {
    std::wstring link;
    try {
        link = CreateDesktopShortcut(plan.installFolder, kClientProgramFile, plan.shortcutForAllUsers);
    } catch (const Error& error) {
        throw InstallFailure(InstallStep::Shortcut, nullptr, error.Message());
    }
    // The link object does not tell whether it saved itself.
    if (!FileExists(link)) {
        throw InstallFailure(InstallStep::Shortcut, nullptr, Text(TextId::ShortcutNotMade, {Narrow(link)}));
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
    steps.BeforeReplacing();
    PutPackagesInPlace(packages, plan, steps);
    steps.RunServiceScript();
    MakeShortcut(plan, steps);
    steps.RecordInstallation();
}

}  // namespace vel
