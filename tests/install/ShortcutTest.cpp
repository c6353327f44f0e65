// The desktop shortcut, read back through the shell's link object, with HKEY_CURRENT_USER
// redirected and every folder under the test's own temporary folder.

#include "install/Shortcut.h"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <set>
#include <string>
#include <thread>

#include "system/ComPtr.h"
#include "install/Scratch.h"
#include "system/Error.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

struct LinkFields {
    std::wstring target, workingFolder, comment, arguments;
    int showCommand = -1;
};

LinkFields ReadLink(const std::wstring& path) {
    ComPtr<IShellLinkW> link;
    EXPECT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid()));
    ComPtr<IPersistFile> file;
    EXPECT_HRESULT_SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.PutVoid()));
    EXPECT_HRESULT_SUCCEEDED(file->Load(path.c_str(), STGM_READ));
    LinkFields fields;
    wchar_t text[1024];
    const auto take = [&](HRESULT result) { return SUCCEEDED(result) ? std::wstring(text) : L"<failed>"; };
    text[0] = 0;
    fields.target = take(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH));
    text[0] = 0;
    fields.workingFolder = take(link->GetWorkingDirectory(text, 1024));
    text[0] = 0;
    fields.comment = take(link->GetDescription(text, 1024));
    text[0] = 0;
    fields.arguments = take(link->GetArguments(text, 1024));
    link->GetShowCmd(&fields.showCommand);
    return fields;
}

// Wine's link object keeps the target only in the link format's ANSI fields, so there a target
// outside the ANSI code page comes back with stand-in characters; the Unicode fields (working
// folder, comment) keep every letter.
bool TargetKeepsLettersOutsideAnsi() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}

bool FitsAnsiCodePage(const std::wstring& text) {
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

class ShortcutTest : public testing::Test {
protected:
    // An install folder with the program in it.
    std::wstring InstallFolder(const std::wstring& name) {
        const std::wstring folder = scratch.Make(name);
        test::WriteFileBytes(folder + L"vel_client.exe", "MZ");
        return folder;
    }

    void ExpectShortcut(const std::wstring& desktop, const std::wstring& installFolder) {
        EXPECT_THAT(test::FolderListing(desktop), ElementsAre(L"vel_client.exe.lnk"));
        const LinkFields link = ReadLink(desktop + L"vel_client.exe.lnk");
        if (FitsAnsiCodePage(installFolder) || TargetKeepsLettersOutsideAnsi()) {
            EXPECT_EQ(link.target, installFolder + L"vel_client.exe");
        }
        EXPECT_EQ(link.workingFolder, installFolder);
        EXPECT_EQ(link.comment, Widen(Text(TextId::ShortcutComment)));
        EXPECT_EQ(link.arguments, L"");
        EXPECT_EQ(link.showCommand, SW_SHOWNORMAL);
    }

    test::RegistrySandbox user{HKEY_CURRENT_USER};
    test::ScratchFolder scratch;
};

TEST_F(ShortcutTest, LinkToTheProgramLandsInTheDesktopFolder) {
    struct Case {
        const char* what;
        const wchar_t* desktop;
        bool finalBackslash;
        const wchar_t* installFolder;
    };
    const Case cases[] = {
        {"desktop value without a final backslash", L"Desktop", false, L"velserver"},
        {"desktop value with a final backslash", L"Desktop", true, L"velserver"},
        {"folders with spaces and Cyrillic", L"Рабочий стол", false, L"Program Files\\Клиника 7"},
        {"letters outside the ANSI code page", L"Zoë's desk", true, L"Клиника Zoë 日本語"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring desktop = scratch.Make(std::wstring(c.desktop) + L"-" + std::to_wstring(&c - cases));
        const std::wstring installFolder = InstallFolder(c.installFolder);
        user.SetString(test::kShellFoldersKey, L"Desktop",
                       c.finalBackslash ? desktop : desktop.substr(0, desktop.size() - 1));
        EXPECT_EQ(DesktopFolder(), desktop);
        CreateDesktopShortcut(installFolder, L"vel_client.exe");
        ExpectShortcut(desktop, installFolder);
    }
}

TEST_F(ShortcutTest, WithoutDesktopValueTheSystemsDesktopFolderIsUsed) {
    const std::wstring known = scratch.Make(L"known desktop");
    // Where the system looks the user's desktop up; inside the redirected key.
    user.SetExpandString(test::kUserShellFoldersKey, L"Desktop", known.substr(0, known.size() - 1));
    const std::wstring installFolder = InstallFolder(L"velserver");
    for (const bool emptyValue : {false, true}) {
        SCOPED_TRACE(emptyValue ? "empty value" : "no value");
        if (emptyValue) user.SetString(test::kShellFoldersKey, L"Desktop", L"");
        DeleteFileW((known + L"vel_client.exe.lnk").c_str());
        EXPECT_EQ(ReadShellFolder(L"Desktop"), L"");
        EXPECT_EQ(DesktopFolder(), known);
        CreateDesktopShortcut(installFolder, L"vel_client.exe");
        ExpectShortcut(known, installFolder);
    }
}

TEST_F(ShortcutTest, DesktopValueThatIsNotTextRaises) {
    const DWORD number = 1;
    user.SetRaw(test::kShellFoldersKey, L"Desktop", REG_DWORD, &number, sizeof number);
    try {
        CreateDesktopShortcut(InstallFolder(L"velserver"), L"vel_client.exe");
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::RegistryValueWrongType, {"Desktop"}));
    }
}

TEST_F(ShortcutTest, ShellFolderValueIsReadAsStored) {
    EXPECT_EQ(ReadShellFolder(L"Desktop"), L"") << "no key";
    user.SetExpandString(test::kShellFoldersKey, L"Personal", L"%USERPROFILE%\\Documents");
    EXPECT_EQ(ReadShellFolder(L"Personal"), L"%USERPROFILE%\\Documents");
    EXPECT_EQ(ReadShellFolder(L"Desktop"), L"") << "no value";
}

TEST_F(ShortcutTest, LinkObjectThatCannotBeCreatedRaisesWithTheClassId) {
    // A thread that never initialised the component object library cannot create the object.
    std::string message;
    std::thread([&] {
        try {
            CreateShellLink(L"C:\\x.exe", L"C:\\", scratch.Path() + L"x.lnk", L"", L"", SW_SHOWNORMAL);
        } catch (const Error& error) {
            message = error.Message();
        }
    }).join();
    const std::string suffix = Text(TextId::ShellLinkNotCreated, {"", "{00021401-0000-0000-C000-000000000046}"});
    ASSERT_GT(message.size(), suffix.size()) << message;
    EXPECT_EQ(message.substr(message.size() - suffix.size()), suffix);
    EXPECT_NE(message[message.size() - suffix.size() - 1], '.') << message;
    EXPECT_THAT(test::FolderListing(scratch.Path()), ElementsAre());
}

// A link object that hands out only some of its interfaces.
class RefusingObject : public IUnknown {
public:
    RefusingObject(IUnknown& inner, std::set<std::wstring> handedOut) : inner_(inner), handedOut_(handedOut) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        *object = nullptr;
        wchar_t name[64] = {};
        StringFromGUID2(id, name, 64);
        if (!handedOut_.count(name)) return E_NOINTERFACE;
        return inner_.QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

private:
    IUnknown& inner_;
    std::set<std::wstring> handedOut_;
};

TEST_F(ShortcutTest, RefusedInterfaceRaisesAndSavesNothing) {
    const std::wstring linkInterface = L"{000214F9-0000-0000-C000-000000000046}";  // IShellLinkW
    ComPtr<IUnknown> link;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, link.PutVoid()));
    for (const auto& handedOut : {std::set<std::wstring>{}, std::set<std::wstring>{linkInterface}}) {
        SCOPED_TRACE(handedOut.empty() ? "no interface" : "only the link interface");
        RefusingObject object(*link.Get(), handedOut);
        try {
            SaveShellLink(object, L"C:\\x.exe", L"C:\\", scratch.Path() + L"x.lnk", L"", L"", SW_SHOWNORMAL);
            ADD_FAILURE() << "no error raised";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), Text(TextId::InterfaceNotSupported));
        }
        EXPECT_THAT(test::FolderListing(scratch.Path()), ElementsAre());
    }
}

// A link object whose file interface answers its first saves from a script (a scanner holding
// the file, the desktop closed to the program); then the real one saves.
class ScriptedSave : public IPersistFile {
public:
    ScriptedSave(IUnknown& inner, std::deque<HRESULT> answers) : inner_(inner), answers_(std::move(answers)) {
        inner_.QueryInterface(IID_IPersistFile, file_.PutVoid());
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (IsEqualIID(id, IID_IPersistFile)) {
            *object = static_cast<IPersistFile*>(this);
            return S_OK;
        }
        return inner_.QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { return file_->GetClassID(id); }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return file_->IsDirty(); }
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR name, DWORD mode) override { return file_->Load(name, mode); }
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL remember) override {
        ++saves;
        if (answers_.empty()) return file_->Save(name, remember);
        const HRESULT answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR name) override { return file_->SaveCompleted(name); }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* name) override { return file_->GetCurFile(name); }

    int saves = 0;

private:
    IUnknown& inner_;
    ComPtr<IPersistFile> file_;
    std::deque<HRESULT> answers_;
};

TEST_F(ShortcutTest, ASaveRefusedAsHeldIsTriedAgainAndOneRefusedForGoodIsSaid) {
    using namespace std::chrono_literals;
    UseFileMove({}, 1s);
    const std::wstring linkPath = scratch.Path() + L"x.lnk";
    const HRESULT held = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), denied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const struct {
        const char* note;
        std::deque<HRESULT> answers;  // then the real save
        std::string messageStart;     // empty: saved
        int atLeast;                  // saves tried
    } cases[] = {
        {"held twice, then saved", {held, HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION)}, "", 3},
        {"denied for good (the desktop's protection)", std::deque<HRESULT>(1000, denied),
         Text(TextId::ShortcutBlockedOnDesktop, {Narrow(linkPath)}), 3},
        {"another failure, at once", {E_OUTOFMEMORY}, Text(TextId::ShortcutNotMade, {Narrow(linkPath), ""}), 1},
    };
    ComPtr<IUnknown> link;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, link.PutVoid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        DeleteFileW(linkPath.c_str());
        ScriptedSave object(*link.Get(), c.answers);
        std::string message;
        try {
            SaveShellLink(object, L"C:\\x.exe", L"C:\\", linkPath, L"", L"", SW_SHOWNORMAL);
        } catch (const Error& error) {
            message = error.Message();
        }
        if (c.messageStart.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(object.saves, c.atLeast);
            EXPECT_EQ(ReadLink(linkPath).target, L"C:\\x.exe");
        } else {
            EXPECT_THAT(message, StartsWith(c.messageStart));
            EXPECT_GE(object.saves, c.atLeast);
            EXPECT_THAT(test::FolderListing(scratch.Path()), ElementsAre());
        }
        if (c.atLeast == 1) EXPECT_EQ(object.saves, 1) << "not tried again";
    }
    UseFileMove({});
}

}  // namespace
}  // namespace vel
