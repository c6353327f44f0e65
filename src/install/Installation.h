#pragma once
// The installation that the pages' "Установить" and the unattended run both run, once their own
// checks are done: the install folder made, every package fetched whole beside its target, the
// folder protected, the front end's own steps before anything is replaced (the answers stored,
// services out of the way), the packages put in place, the service started, the desktop
// shortcut and the entry in the installed programs.
//
// Nothing of an earlier installation changes until every package is here: a run cut off before
// that leaves the machine as it was; after it, each file is the old or the new one, whole, and
// the next run puts the rest in place. Each front end gives its own progress, messages and log
// through InstallationSteps; a failure of a shared step comes back as InstallFailure.

#include <cstdint>
#include <string>

#include "install/Leftovers.h"
#include "install/Packages.h"
#include "system/Error.h"
#include "web/Client.h"

namespace vel {

enum class InstallStep {
    Folder,     // the install folder could not be made or protected
    FrontDesk,  // the front-desk program's folder is not there
    Download,   // a package could not be fetched or saved (its package says which)
    Replace,    // a fetched package could not take the place of the old file
    Shortcut,   // the desktop shortcut was not made
};

// A shared step's failure: the step, the package it concerns (Download, Replace), its cause.
class InstallFailure : public Error {
public:
    InstallFailure(InstallStep step, const Package* package, std::string cause)
        : Error(std::move(cause)), step_(step), package_(package) {}
    InstallStep Step() const { return step_; }
    const Package* FailedPackage() const { return package_; }

private:
    InstallStep step_;
    const Package* package_;
};

// What the run installs, its folders checked by CheckInstallFolder.
struct InstallationPlan {
    std::wstring installFolder;  // full, with one final backslash
    std::wstring frontDeskFolder;
    bool withDriver = true;
    // When an install folder that exists already gets the protections: the pages do it as the
    // run starts, before the first byte goes in; an unattended run once every package is here,
    // so that a run that fetches nothing changes no permission.
    bool protectBeforeFetching = true;
    // The shortcut on the desktop every user sees rather than the running account's.
    bool shortcutForAllUsers = false;
    // Each package asked for only if it changed since the last run placed it (the unattended
    // run's refresh); else every package is fetched whole (the pages). Either way the record of
    // each package placed is stored for the next run.
    bool askIfChanged = false;
};

// The front end's part of the run. The hooks that only report may do nothing; the others raise
// whatever ends the run in the front end's own way (it passes through untouched).
class InstallationSteps {
public:
    virtual ~InstallationSteps() = default;
    virtual void FolderMade() {}
    virtual void PackageStarts(const Package& package) { (void)package; }
    // After each package, whether it was fetched or failed.
    virtual void PackageEnds(const Package& package) { (void)package; }
    virtual void PackageFetched(const Package& package, std::uint64_t bytes) { (void)package, (void)bytes; }
    // The file host has no other body than the file in place, which is still the one placed last.
    virtual void PackageUnchanged(const Package& package) { (void)package; }
    // The file in place is not the one the last run placed: the package comes whole.
    virtual void PackageDifferentOnDisk(const Package& package) { (void)package; }
    // Every package is unchanged: whether the installation may stay as it is, its service left
    // running and its script not rewritten (nothing else, such as the answers, calls for more).
    virtual bool MayStayAsItIs() { return false; }
    // It does: nothing was replaced, stopped or started. The shortcut and the entry follow.
    virtual void NothingChanged() {}
    virtual void FolderProtected(bool changed) { (void)changed; }
    // What a run that was cut off had left in the install folder, removed before the downloads.
    virtual void LeftoversRemoved(const Leftovers& leftovers) { (void)leftovers; }
    // Every package is here: what must happen before the old files go (answers stored,
    // services stopped or removed).
    virtual void BeforeReplacing() = 0;
    virtual void PackagePlaced(const std::wstring& target, std::uint64_t bytes) { (void)target, (void)bytes; }
    // The package's record could not be stored: the next run fetches it whole.
    virtual void PackageNotRecorded(const Package& package) { (void)package; }
    // The packages are in place: the service script written and started.
    virtual void RunServiceScript() = 0;
    virtual void ShortcutMade(const std::wstring& link) { (void)link; }
    // Run every few milliseconds while a file held by another program is waited for.
    virtual void KeepAlive() {}
    // The entry in the installed programs (or what stands for it).
    virtual void RecordInstallation() = 0;
};

// Runs the installation; raises InstallFailure for a shared step, and lets the front end's own
// exceptions through. Levels of the install folder that this run made go again when the run
// ends before anything was replaced.
void RunInstallation(web::Client& client, const InstallationPlan& plan, InstallationSteps& steps);

}  // namespace vel
