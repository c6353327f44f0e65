#pragma once
// The shortcut to the client program on the user's desktop, made by the shell's link object.
// CreateDesktopShortcut initialises the component object library for its own length;
// CreateShellLink needs it initialised on the calling thread. Knows no window.

#include <unknwn.h>

#include <functional>
#include <string>

#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {

// The shortcut's comment, its tip on the desktop.
inline const std::wstring kShortcutComment = Widen(Text(TextId::ShortcutComment));

// The value valueName under HKEY_CURRENT_USER
// "SoftWare\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders", as stored (unexpanded).
// Empty when the key or the value is missing; a value that is not text raises the registry
// layer's "Invalid data type for '<name>'".
std::wstring ReadShellFolder(const std::wstring& valueName);

// The folder the desktop shortcut goes to, ending in a backslash: the "Desktop" shell folder
// value, or, when that is missing or empty, the user's desktop as the system names it.
std::wstring DesktopFolder();

// The desktop that every user of the machine sees, ending in a backslash: the "Common Desktop"
// value under HKEY_LOCAL_MACHINE's shell folders, or, when that is missing or empty, the public
// desktop as the system names it.
std::wstring CommonDesktopFolder();

// Puts "<program file name>.lnk" on the desktop (every user's with forAllUsers): target installFolder + programFileName,
// working folder installFolder (which ends in a backslash), the comment above, no arguments,
// a normal window. Returns the link file's path. Raises what ReadShellFolder and
// CreateShellLink raise.
std::wstring CreateDesktopShortcut(const std::wstring& installFolder, const std::wstring& programFileName,
                                   bool forAllUsers = false, const std::function<void()>& whileWaiting = {});

// Fills a new shell link object and has it save itself as linkPath. Raises
// "<system message>, ClassID: {00021401-0000-0000-C000-000000000046}" when the object cannot
// be created and "Interface not supported" when it refuses the link or the file interface.
// The result codes of the setters are not looked at. A save refused as held (a virus scanner
// reading the file) is tried again for HeldFileLimit(), `whileWaiting` running meanwhile; a save
// that still fails raises "ярлык ... не создан: <cause>", or, refused with access denied, the
// message that names the desktop's protection against programs (Controlled Folder Access).
void CreateShellLink(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& linkPath,
                     const std::wstring& comment, const std::wstring& arguments, int showCommand,
                     const std::function<void()>& whileWaiting = {});

// The part of CreateShellLink after the creation, on a given link object.
void SaveShellLink(IUnknown& linkObject, const std::wstring& target, const std::wstring& workingFolder,
                   const std::wstring& linkPath, const std::wstring& comment, const std::wstring& arguments,
                   int showCommand, const std::function<void()>& whileWaiting = {});

}  // namespace vel
