#pragma once
// The folders of an installation run: the install folder (made when missing) and the
// front-desk program's folder (which must exist), with the messages that name them.
// Knows no window: the install page and the unattended run show or log these.

#include <string>

namespace vel {

inline const std::wstring kDefaultInstallFolder = L"c:\\velserver\\";
inline const std::wstring kClientProgramFile = L"vel_client.exe";

// "Не удается найти каталог для установки программы (<folder>)".
std::wstring NoInstallFolderMessage(const std::wstring& folder);
// "Не удается найти каталог с программой регистратуры (<folder>)".
std::wstring NoFrontDeskFolderMessage(const std::wstring& folder);

// The install folder as it should be, made when missing (one level: its parent must exist).
// False when it is not there afterwards; the caller shows its own message, naming the folder.
bool PrepareInstallFolder(const std::wstring& folder);

// Whether PrepareInstallFolder could succeed without making anything: the folder exists, or
// its parent does. For the checks of an unattended run before anything is written.
bool InstallFolderCanBeMade(const std::wstring& folder);

}  // namespace vel
