#include "install/Shortcut.h"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "system/Clock.h"
#include "system/ComPtr.h"
#include "system/Error.h"
#include "system/Registry.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "system/PathText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

constexpr const char* kShellLinkClassId = "{00021401-0000-0000-C000-000000000046}";

// The system's message for a result code, without its final full stop.
std::string ResultText(HRESULT result) {
    std::string text = SystemErrorText(static_cast<unsigned long>(result), false);
    while (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
        text = Text(TextId::OleError, {code});
    }
    return text;
}

template <typename Interface>
ComPtr<Interface> Query(IUnknown& object) {
    ComPtr<Interface> result;
    if (FAILED(object.QueryInterface(__uuidof(Interface), result.PutVoid())) || !result) {
        throw Error(std::string(Text(TextId::InterfaceNotSupported)));
    }
    return result;
}

struct TaskMemoryFree {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

std::wstring ShellFolderValue(HKEY root, const std::wstring& valueName) {
    Registry key;
    key.root = root;
    key.OpenKey(L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false);
    return key.ReadString(valueName);
}

// The shell folders' value, else the known folder; ending in a backslash.
std::wstring ShellFolder(HKEY root, const wchar_t* valueName, REFKNOWNFOLDERID knownFolder) {
    std::wstring folder = ShellFolderValue(root, valueName);
    if (folder.empty()) {
        wchar_t* known = nullptr;
        const HRESULT result = SHGetKnownFolderPath(knownFolder, 0, nullptr, &known);
        const std::unique_ptr<wchar_t, TaskMemoryFree> owner(known);
        if (FAILED(result) || known == nullptr) {
            throw Error(Text(TextId::DesktopFolderNotFound, {ResultText(result)}));
        }
        folder = known;
    }
    return WithFinalBackslash(folder);
}

}  // namespace

std::wstring ReadShellFolder(const std::wstring& valueName) { return ShellFolderValue(HKEY_CURRENT_USER, valueName); }

std::wstring DesktopFolder() { return ShellFolder(HKEY_CURRENT_USER, L"Desktop", FOLDERID_Desktop); }

std::wstring CommonDesktopFolder() {
    return ShellFolder(HKEY_LOCAL_MACHINE, L"Common Desktop", FOLDERID_PublicDesktop);
}

std::wstring CreateDesktopShortcut(const std::wstring& installFolder, const std::wstring& programFileName,
                                   bool forAllUsers, const std::function<void()>& whileWaiting) {
    const std::wstring link = (forAllUsers ? CommonDesktopFolder() : DesktopFolder()) + programFileName + L".lnk";
    const ComApartment com;
    CreateShellLink(JoinPath(installFolder, programFileName), installFolder, link, kShortcutComment, L"", SW_SHOWNORMAL,
                    whileWaiting);
    return link;
}

void CreateShellLink(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& linkPath,
                     const std::wstring& comment, const std::wstring& arguments, int showCommand,
                     const std::function<void()>& whileWaiting) {
    ComPtr<IUnknown> object;
    const HRESULT created = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                             IID_IUnknown, object.PutVoid());
    if (FAILED(created) || !object) {
        throw Error(Text(TextId::ShellLinkNotCreated, {ResultText(created), kShellLinkClassId}));
    }
    SaveShellLink(*object.Get(), target, workingFolder, linkPath, comment, arguments, showCommand, whileWaiting);
}

void SaveShellLink(IUnknown& linkObject, const std::wstring& target, const std::wstring& workingFolder,
                   const std::wstring& linkPath, const std::wstring& comment, const std::wstring& arguments,
                   int showCommand, const std::function<void()>& whileWaiting) {
    // The setters report only through result codes, and what they were given shows in the saved link.
    const ComPtr<IShellLinkW> link = Query<IShellLinkW>(linkObject);
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingFolder.c_str());
    link->SetDescription(comment.c_str());
    link->SetArguments(arguments.c_str());
    link->SetShowCmd(showCommand);
    const ComPtr<IPersistFile> file = Query<IPersistFile>(linkObject);
    HRESULT saved = S_OK;
    RetryFor(
        HeldFileLimit(), kHeldFileInterval,
        [&] {
            saved = file->Save(linkPath.c_str(), FALSE);
            return SUCCEEDED(saved) || HRESULT_FACILITY(saved) != FACILITY_WIN32 ||
                   !IsHeldFileError(HRESULT_CODE(saved));
        },
        whileWaiting);
    if (SUCCEEDED(saved)) return;
    // Refused all along, to an administrator: as a rule the desktop is one of the folders that
    // Windows' protection against ransomware keeps from programs it does not trust.
    if (saved == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) {
        throw Error(Text(TextId::ShortcutBlockedOnDesktop, {Narrow(linkPath)}));
    }
    throw Error(Text(TextId::ShortcutNotMade, {Narrow(linkPath), ResultText(saved)}));
}

}  // namespace vel
