#include "install/InstallFolder.h"

#include <cwctype>
#include <vector>

#include "system/Error.h"
#include "system/Files.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"

namespace vel {
namespace {

bool OnDrive(const std::wstring& folder) {
    return folder.size() >= 3 && std::iswalpha(folder[0]) && folder[0] < 128 && folder[1] == L':' && folder[2] == L'\\';
}

// Makes or takes over one level with the protections; true when it was made. Raises an Error
// carrying the message that names the install folder.
bool Protect(const std::wstring& level, const std::wstring& folder) {
    const FolderProtectionResult result = ProtectFolder(level);
    switch (result.outcome) {
    case FolderProtection::Made: return true;
    case FolderProtection::Protected: return false;
    case FolderProtection::Link: throw Error(Narrow(InstallFolderMessage(InstallFolderFault::Link, folder)));
    case FolderProtection::Missing: throw Error(Narrow(NoInstallFolderMessage(folder)));
    case FolderProtection::Failed: break;
    }
    if (!FolderExists(level)) throw Error(Narrow(NoInstallFolderMessage(folder)));
    throw Error("Не удается защитить каталог для установки программы (" + Narrow(folder) +
                ") от изменения другими пользователями: " + result.systemText);
}

}  // namespace

std::wstring NoInstallFolderMessage(const std::wstring& folder) {
    return L"Не удается найти каталог для установки программы (" + folder + L")";
}

std::wstring NoFrontDeskFolderMessage(const std::wstring& folder) {
    return L"Не удается найти каталог с программой регистратуры (" + folder + L")";
}

InstallFolderFault CheckInstallFolder(const std::wstring& folder, FolderLevels levels) {
    if (!OnDrive(folder)) return InstallFolderFault::NotOnDrive;
    // The nearest level that exists, and how many below it are missing.
    std::wstring level = folder;
    int missing = 0;
    for (; level.size() > 3 && !FolderExists(level); level = ParentFolder(level)) ++missing;
    if (!FolderExists(level) || (levels == FolderLevels::One && missing > 1)) return InstallFolderFault::Missing;
    if (level.size() > 3 && IsLink(level)) return InstallFolderFault::Link;
    return InstallFolderFault::None;
}

std::wstring InstallFolderMessage(InstallFolderFault fault, const std::wstring& folder) {
    switch (fault) {
    case InstallFolderFault::NotOnDrive:
        return L"Каталог для установки программы нужно указать полным путем на диске этого компьютера, например "
               L"c:\\velserver\\ (указан " + folder + L")";
    case InstallFolderFault::Link:
        return L"Каталог для установки программы (" + folder +
               L") - это ссылка на другое место (junction, символическая ссылка или точка подключения). Укажите "
               L"обычный каталог";
    case InstallFolderFault::Missing:
    case InstallFolderFault::None: break;
    }
    return NoInstallFolderMessage(folder);
}

bool PrepareInstallFolder(const std::wstring& folder, FolderLevels levels, std::wstring* firstMade) {
    if (const InstallFolderFault fault = CheckInstallFolder(folder, levels); fault != InstallFolderFault::None) {
        throw Error(Narrow(InstallFolderMessage(fault, folder)));
    }
    // The missing levels from the top down, each with the protections.
    std::vector<std::wstring> missing;
    for (std::wstring level = folder; level.size() > 3 && !FolderExists(level); level = ParentFolder(level)) missing.push_back(level);
    bool made = false;
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        made = Protect(*level, folder);
        if (made && firstMade && firstMade->empty()) *firstMade = *level;
    }
    if (missing.empty()) Protect(folder, folder);
    return made;
}

}  // namespace vel
