// The install folder rule: which folders may hold the program, seen without changing anything.
// The system's folders are asked of the system in the test too, never spelled; Wine reports one
// owner for everything, so other accounts' folders are told to the rule through the security
// reading that tests may put in place of the system's.

#include "install/InstallFolder.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/Folders.h"
#include "support/InstallPlaces.h"
#include "support/Places.h"
#include "system/Folders.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using Fault = InstallFolderFault;

const std::wstring kAnotherAccount = L"S-1-5-21-1004336348-1177238915-682003330-1001";

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::wstring ShortPath(const std::wstring& path) {
    wchar_t shorter[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), shorter, MAX_PATH);
    return length > 0 && length < MAX_PATH ? shorter : path;
}

void WriteFile(const std::wstring& path) { std::ofstream(path.c_str()) << "x"; }

class InstallFolderRule : public testing::Test {
protected:
    InstallFolderRule() {
        CreateDirectoryW(theirs.c_str(), nullptr);
        WriteFile(theirs + L"\\theirs.exe");
        CreateDirectoryW(empty.c_str(), nullptr);
        CreateDirectoryW(earlier.c_str(), nullptr);
        WriteFile(earlier + L"\\vel_service.exe");
        WriteFile(earlier + L"\\client.db");
        CreateDirectoryW(stored.c_str(), nullptr);
        WriteFile(stored + L"\\settings.ini");
        CreateDirectoryW(cut.c_str(), nullptr);
        WriteFile(cut + L"\\~vel_client.exe.1234-5.part");
    }
    ~InstallFolderRule() override { ReadSecurityThrough(nullptr); }

    InstallFolderCheck Check(const std::wstring& folder, FolderLevels levels = FolderLevels::One) const {
        return CheckInstallFolder(folder, {places.frontDesk, stored + L"\\"}, levels);
    }

    test::InstallPlaces places{L"velsetup-folder-rule"};
    const std::wstring& root = places.root;
    const std::wstring theirs = root + L"\\Другая программа", empty = root + L"\\пустой",
                       earlier = root + L"\\velserver", stored = root + L"\\сохранённый", cut = root + L"\\прерванный";
};

TEST_F(InstallFolderRule, EachFolderWithItsVerdict) {
    const std::wstring windows = WindowsFolder();
    const std::wstring programFiles = KnownFolder(FOLDERID_ProgramFiles);
    const struct {
        const char* note;
        std::wstring folder;
        Fault fault;
        FolderLevels levels = FolderLevels::One;
        std::optional<Fault> orFault = std::nullopt;  // where systems differ, the other refusal
    } cases[] = {
        {"a drive's root", L"C:\\", Fault::SystemFolder},
        {"a drive's root, written short", L"c:", Fault::NotOnDrive},
        {"the Windows folder", windows, Fault::SystemFolder},
        {"below the Windows folder", windows + L"system32\\", Fault::SystemFolder},
        {"below it, not yet there", windows + L"Vel Setup\\", Fault::SystemFolder, FolderLevels::All},
        {"back into it through ..", L"C:\\velserver\\..\\" + windows.substr(3), Fault::SystemFolder},
        {"back into it through . and ..", windows + L"system32\\.\\..\\.\\", Fault::SystemFolder},
        {"its name with a trailing dot", windows.substr(0, windows.size() - 1) + L".", Fault::SystemFolder},
        {"its name with a trailing space", windows.substr(0, windows.size() - 1) + L" ", Fault::SystemFolder},
        // Wine cuts the dot off every level, Windows off the last one only: refused either way.
        {"a level with a trailing dot", windows.substr(0, windows.size() - 1) + L".\\Vel\\", Fault::UnusableName,
         FolderLevels::All, Fault::SystemFolder},
        {"a name no folder may have", root + L"\\vel:stream\\", Fault::UnusableName},
        {"Program Files", programFiles, Fault::SystemFolder},
        {"Program Files by its short name", ShortPath(programFiles), Fault::SystemFolder},
        {"ProgramData", KnownFolder(FOLDERID_ProgramData), Fault::SystemFolder},
        {"the Users folder", KnownFolder(FOLDERID_UserProfiles), Fault::SystemFolder},
        {"a profile", KnownFolder(FOLDERID_Profile), Fault::SystemFolder},
        {"the Desktop", KnownFolder(FOLDERID_Desktop), Fault::SystemFolder},
        {"Documents", KnownFolder(FOLDERID_Documents), Fault::SystemFolder},
        {"Downloads", KnownFolder(FOLDERID_Downloads), Fault::SystemFolder},
        {"the front-desk folder", places.frontDesk, Fault::FrontDesk},
        {"the folder above it", root + L"\\", Fault::FrontDesk},
        {"above it, written with ..", places.frontDesk + L"\\..", Fault::FrontDesk},
        {"another program's folder", theirs, Fault::NotOurs},
        {"a share", L"\\\\server\\vel\\", Fault::NotOnDrive},
        {"relative", L"velserver", Fault::NotOnDrive},
        {"two levels missing for the pages", root + L"\\a\\b\\", Fault::Missing},
        {"an empty folder", empty, Fault::None},
        {"an earlier installation", earlier + L"\\", Fault::None},
        {"the folder the settings keep as ours", stored, Fault::None},
        {"a run of ours that was cut off", cut, Fault::None},
        {"a fresh folder", root + L"\\Вел сервер 100%\\", Fault::None},
        {"a fresh path of several levels", root + L"\\a\\b\\c", Fault::None, FolderLevels::All},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.note) + ": " + Narrow(c.folder));
        const InstallFolderCheck check = Check(c.folder, c.levels);
        if (check.fault != c.orFault) EXPECT_EQ(check.fault, c.fault) << Narrow(InstallFolderMessage(check));
        EXPECT_TRUE(check.folder.ends_with(L'\\'));
        EXPECT_FALSE(check.folder.ends_with(L"\\\\"));
    }
}

TEST_F(InstallFolderRule, TheRunUsesTheFullPathThatWasChecked) {
    EXPECT_EQ(Check(earlier + L"\\..\\velserver").folder, earlier + L"\\");
    EXPECT_EQ(Check(earlier + L"\\\\").folder, earlier + L"\\");
    EXPECT_EQ(Check(L"C:\\velserver\\..\\" + WindowsFolder().substr(3)).folder, WindowsFolder());
}

// A level that belongs to another account can be given back to it whatever is set now: the
// folder and the levels above it are refused, naming the level, and so is a link on the way.
TEST_F(InstallFolderRule, ALevelOfAnotherAccountOrALinkIsRefusedByName) {
    for (const std::wstring& foreign : {earlier, root}) {
        SCOPED_TRACE(Narrow(foreign));
        ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
            if (!SamePath(path, foreign)) return std::nullopt;
            return SecurityFacts{kAnotherAccount, false, {}};
        });
        const InstallFolderCheck check = Check(earlier + L"\\новый\\", FolderLevels::All);
        EXPECT_EQ(check.fault, Fault::Foreign);
        EXPECT_EQ(check.level, foreign);
        EXPECT_EQ(check.owner, kAnotherAccount);
        const std::wstring message = InstallFolderMessage(check);
        // The text on either side of the account's name, which the system gives.
        const std::wstring expected = Widen(Text(TextId::InstallFolderForeignOwner, {Narrow(foreign)}));
        const std::size_t account = expected.find(L"{2}");
        ASSERT_NE(account, std::wstring::npos);
        EXPECT_NE(message.find(expected.substr(0, account)), std::wstring::npos) << Narrow(message);
        EXPECT_NE(message.find(expected.substr(account + 3)), std::wstring::npos);
    }
    ReadSecurityThrough(nullptr);

    const std::wstring elsewhere = root + L"\\elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    ASSERT_TRUE(test::MakeLink(root + L"\\linked", elsewhere));
    const InstallFolderCheck check = Check(root + L"\\linked\\vel\\", FolderLevels::All);
    EXPECT_EQ(check.fault, Fault::Link);
    EXPECT_EQ(check.level, root + L"\\linked");
    test::RemoveLink(root + L"\\linked");
}

// Of an earlier installation protected in place, only our own files get the folder's entries;
// one that carries our protections already is left as it is.
TEST_F(InstallFolderRule, AnEarlierInstallationIsProtectedInPlaceOnlyWhereItIsOurs) {
    std::vector<std::wstring> asked;
    WitnessSecurity([&](const std::wstring& path, const SecurityFacts&) { asked.push_back(path); });
    EXPECT_TRUE(ProtectInstallFolder(earlier + L"\\"));
    EXPECT_EQ(asked, (std::vector<std::wstring>{earlier, earlier + L"\\vel_service.exe"}));

    asked.clear();
    ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
        if (!SamePath(path, earlier)) return std::nullopt;
        SecurityFacts ours = ProtectedFolderFacts();
        ours.entries.push_back({L"S-1-5-32-545", true, 0x1301BF, true, true, false});  // an administrator's own grant
        return ours;
    });
    EXPECT_FALSE(ProtectInstallFolder(earlier + L"\\"));
    WitnessSecurity(nullptr);
    EXPECT_TRUE(asked.empty()) << "a descriptor was applied to " << Narrow(asked.front());
}

// A front-desk folder on a drive letter this process lacks (a network drive that the person at
// the desk mapped, which an elevated run as an administrator does not see) asks for the share's
// own path; one on a drive that is here but has no such folder keeps the plain message.
TEST(FrontDeskFolderMessage, AMissingDriveLetterAsksForTheSharesPath) {
    const std::wstring letters = DriveLetters();
    wchar_t missing = 0;
    for (wchar_t letter = L'r'; letter <= L'z' && missing == 0; ++letter) {
        if (letters.find(letter) == std::wstring::npos) missing = letter;
    }
    ASSERT_NE(missing, 0) << "every drive letter from R: on is taken";
    const std::wstring onMissing = std::wstring(1, wchar_t(towupper(missing))) + L":\\Регистратура";
    EXPECT_EQ(NoFrontDeskFolderMessage(onMissing),
              Widen(Text(TextId::FrontDeskDriveNotFound, {Narrow(onMissing), Narrow(onMissing.substr(0, 2))})));
    for (const std::wstring& other :
         {std::wstring(L"C:\\нет такого каталога"), std::wstring(L"\\\\server\\share\\reg")}) {
        EXPECT_EQ(NoFrontDeskFolderMessage(other), Widen(Text(TextId::FrontDeskFolderNotFound, {Narrow(other)})));
    }
}

}  // namespace
}  // namespace vel
