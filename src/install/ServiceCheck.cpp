#include "install/ServiceCheck.h"

#include <string>

#include "system/Clock.h"
#include "system/FileAccess.h"
#include "system/PathText.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/Services.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

bool ServiceFound(Registry& key, const wchar_t* path) {
    key.CloseKey();
    key.root = HKEY_LOCAL_MACHINE;
    key.OpenKey(path, false);
    return !key.ReadString(L"DisplayName").empty();
}

// Deletes a stopped service's program file as its key names it: taken exactly as stored (or
// between its quotes, when quoted whole), and only when it is a full path (one with arguments or
// a relative one deletes nothing: a relative one would be resolved against the process's current
// directory, which is wherever the folder chooser was last, and name some other file). Its
// folder must pass the folder rules first: on a drive, not in a folder of the system, and every
// level neither a link nor another account's; the levels are held until the file is gone, so
// that none can be swapped for a link meanwhile (the file's own name, a link or not, is what is
// deleted). The service's process may still be ending after it reported itself stopped.
void DeleteProgramFile(const std::wstring& imagePath, const std::function<void()>& whileWaiting) {
    using namespace std::chrono_literals;
    // The long form ("\\?\C:\...") names the same file as the plain one, which the rules read.
    const std::wstring program = PlainPath(ServiceProgramOnly(imagePath));
    if (!IsFull(FormOf(program)) || !OnDrive(program)) return;
    const std::wstring folder = ParentFolder(program);
    const std::wstring comparable = ComparableFolderPath(folder);
    if (comparable.size() <= 3 || SystemPlaceOf(comparable, SystemPlaces())) return;
    FolderHold hold;
    if (CheckFolderLevels(folder, &hold).outcome != FolderProtection::Made) return;
    RetryFor(
        5s, 100ms, [&] { return DeleteFileIfPresent(program); }, whileWaiting);
}

// The folder of a service's program as its key names it ("C:\\velserver\\" for
// "C:\\velserver\\vel_service.exe" or the same in quotes), empty when it names none.
std::wstring ProgramFolderOf(const Registry& key) {
    std::wstring path = key.ReadString(L"ImagePath");
    if (path.size() >= 2 && path.front() == L'"') path = path.substr(1, path.find(L'"', 1) - 1);
    return FileFolderOf(path);
}

}  // namespace

ServicesFound FindServices(Registry& oldKey, Registry& currentKey) {
    ServicesFound found;
    found.old = FindOldService(oldKey);
    found.current = FindCurrentService(currentKey);
    if (found.current) found.currentProgramFolder = ProgramFolderOf(currentKey);
    return found;
}

bool FindOldService(Registry& key) { return ServiceFound(key, L"SYSTEM\\CurrentControlSet\\services\\KorService\\"); }

bool FindCurrentService(Registry& key) {
    return ServiceFound(key, L"SYSTEM\\CurrentControlSet\\services\\VelService\\");
}

ServiceOutcome RemoveService(const Registry& key, const wchar_t* serviceName, const ServiceRemoval& how) {
    using Kind = ServiceOutcome::Kind;
    const std::wstring imagePath = key.ReadString(L"ImagePath");
    const ServiceOutcome stop = StopServiceNamed(serviceName, how.stopLimit, how.whileWaiting);
    if (stop.kind == Kind::DependentsRunning || stop.kind == Kind::Refused) return stop;
    // A service still stopping is deleted all the same: it goes when it has stopped.
    const bool stopped = stop.kind == Kind::Done;
    const ServiceOutcome deleted = DeleteServiceNamed(
        serviceName, stopped ? kServiceDeleteSettle : std::chrono::milliseconds{0}, how.whileWaiting);
    if (!stopped) return stop;
    DeleteProgramFile(imagePath, how.whileWaiting);
    return deleted;
}

std::string ServiceOutcomeText(const wchar_t* serviceName, const ServiceOutcome& outcome,
                               std::chrono::milliseconds stopLimit) {
    const std::string name = Narrow(serviceName);
    switch (outcome.kind) {
    case ServiceOutcome::Kind::Done: return {};
    case ServiceOutcome::Kind::NotStopped:
        return Text(TextId::ServiceStopTimedOut, {name, std::to_string(stopLimit.count() / 1000)});
    case ServiceOutcome::Kind::DependentsRunning: {
        std::string names;
        for (const std::wstring& dependent : outcome.dependents) {
            names += (names.empty() ? "«" : ", «") + Narrow(dependent) + "»";
        }
        return Text(TextId::ServiceDependentsRunning, {name, names});
    }
    case ServiceOutcome::Kind::MarkedForDeletion: return Text(TextId::ServiceMarkedForDeletion, {name});
    case ServiceOutcome::Kind::Refused:
        return Text(TextId::ServiceManagerRefused, {name, SystemErrorText(outcome.error, false)});
    }
    return {};
}

bool WaitUntilServiceGone(bool (*find)(Registry&), std::chrono::milliseconds timeout) {
    using namespace std::chrono_literals;
    Registry key;
    return RetryFor(timeout, 500ms, [&] { return !find(key); });
}

}  // namespace vel
