#include "install/InstallFolder.h"

#include <cwctype>

#include "system/Error.h"
#include "system/Files.h"
#include "system/ProtectedFolder.h"
#include "system/Text.h"

namespace vel {
namespace {

bool OnDrive(const std::wstring& folder) {
    return folder.size() >= 3 && std::iswalpha(folder[0]) && folder[0] < 128 && folder[1] == L':' && folder[2] == L'\\';
}

std::wstring ParentOf(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    const std::size_t slash = folder.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring{} : folder.substr(0, slash + 1);
}

}  // namespace

std::wstring NoInstallFolderMessage(const std::wstring& folder) {
    return L"Не удается найти каталог для установки программы (" + folder + L")";
}

std::wstring NoFrontDeskFolderMessage(const std::wstring& folder) {
    return L"Не удается найти каталог с программой регистратуры (" + folder + L")";
}

InstallFolderFault CheckInstallFolder(const std::wstring& folder) {
    if (!OnDrive(folder)) return InstallFolderFault::NotOnDrive;
    if (IsLink(folder)) return InstallFolderFault::Link;
    if (!FolderExists(folder)) {
        const std::wstring parent = ParentOf(folder);
        if (parent.empty() || !FolderExists(parent)) return InstallFolderFault::Missing;
        if (IsLink(parent)) return InstallFolderFault::Link;
    }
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

void PrepareInstallFolder(const std::wstring& folder) {
    if (const InstallFolderFault fault = CheckInstallFolder(folder); fault != InstallFolderFault::None) {
        throw Error(Narrow(InstallFolderMessage(fault, folder)));
    }
    const FolderProtectionResult result = ProtectFolder(folder);
    switch (result.outcome) {
    case FolderProtection::Made:
    case FolderProtection::Protected: return;
    case FolderProtection::Link: throw Error(Narrow(InstallFolderMessage(InstallFolderFault::Link, folder)));
    case FolderProtection::Missing: throw Error(Narrow(NoInstallFolderMessage(folder)));
    case FolderProtection::Failed: break;
    }
    if (!FolderExists(folder)) throw Error(Narrow(NoInstallFolderMessage(folder)));
    throw Error("Не удается защитить каталог для установки программы (" + Narrow(folder) +
                ") от изменения другими пользователями: " + result.systemText);
}

}  // namespace vel
