#include "install/InstallFolder.h"

#include <exception>

#include "system/Files.h"

namespace vel {

std::wstring NoInstallFolderMessage(const std::wstring& folder) {
    return L"Не удается найти каталог для установки программы (" + folder + L")";
}

std::wstring NoFrontDeskFolderMessage(const std::wstring& folder) {
    return L"Не удается найти каталог с программой регистратуры (" + folder + L")";
}

bool PrepareInstallFolder(const std::wstring& folder) {
    try {
        if (!FolderExists(folder)) CreateFolder(folder);
        return true;
    } catch (const std::exception&) {
        return false;  // the caller's message names the folder, not the cause
    }
}

bool InstallFolderCanBeMade(const std::wstring& folder) {
    if (FolderExists(folder)) return true;
    std::wstring parent = folder;
    while (!parent.empty() && parent.back() == L'\\') parent.pop_back();
    const std::size_t slash = parent.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    parent.resize(slash + 1);
    return FolderExists(parent);
}

}  // namespace vel
