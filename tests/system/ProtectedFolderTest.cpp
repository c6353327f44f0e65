// Folders that only administrators and the system can change, and the files the program
// appends to. Wine keeps no access list that a program sets on a file or folder (it reads back
// a descriptor of its own making), so what the program asks for is checked where it is asked:
// the descriptors handed to the system, seen through the witness, beside what Wine does keep.

#include "system/ProtectedFolder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/Folders.h"
#include "support/Places.h"
#include "system/AppendingFile.h"
#include "system/Error.h"
#include "system/FileAccess.h"
#include "system/Folders.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using testing::HasSubstr;

constexpr unsigned long kFullControl = 0x1F01FF;
constexpr unsigned long kReadAndExecute = 0x1200A9;
const std::wstring kSystem = L"S-1-5-18", kAdministrators = L"S-1-5-32-544", kUsers = L"S-1-5-32-545";

struct Asked {
    std::wstring path;
    SecurityFacts facts;
    bool existed;  // whether the path existed when the descriptor was asked for
};

class ProtectedFolderTest : public testing::Test {
protected:
    ProtectedFolderTest() : root(test::TempFolder() + L"vel-protected-" + std::to_wstring(GetCurrentProcessId())) {
        test::RemoveTree(root);
        CreateDirectoryW(root.c_str(), nullptr);
        WitnessSecurity([this](const std::wstring& path, const SecurityFacts& facts) {
            asked.push_back({path, facts, GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES});
        });
    }
    ~ProtectedFolderTest() override {
        WitnessSecurity(nullptr);
        test::RemoveTree(root);
    }

    // The entries as "account rights files folders inherited" for comparing.
    static std::vector<std::string> Entries(const SecurityFacts& facts) {
        std::vector<std::string> entries;
        for (const AccessEntry& e : facts.entries) {
            char rights[16];
            snprintf(rights, sizeof rights, "%lX", e.rights);
            entries.push_back(Narrow(e.account) + (e.allows ? " allow " : " deny ") + rights +
                              (e.toFiles ? " files" : "") + (e.toFolders ? " folders" : "") +
                              (e.inherited ? " inherited" : ""));
        }
        return entries;
    }

    std::wstring root;
    std::vector<Asked> asked;
};

const std::vector<std::string> kFolderEntries{"S-1-5-18 allow 1F01FF files folders",
                                              "S-1-5-32-544 allow 1F01FF files folders",
                                              "S-1-5-32-545 allow 1200A9 files folders"};

TEST_F(ProtectedFolderTest, TheProtectionsAreThoseOfProgramFiles) {
    const SecurityFacts facts = ProtectedFolderFacts();
    EXPECT_EQ(facts.owner, kAdministrators);
    EXPECT_TRUE(facts.isProtected) << "nothing may come from the folder above";
    EXPECT_EQ(Entries(facts), kFolderEntries);
    for (const AccessEntry& entry : facts.entries) {
        EXPECT_FALSE(entry.account == kUsers &&
                     (entry.rights & (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC)))
            << "Users may only read and run";
    }
    EXPECT_EQ(facts.entries[0].rights, kFullControl);
    EXPECT_EQ(facts.entries[2].rights, kReadAndExecute);
}

TEST_F(ProtectedFolderTest, AMissingFolderIsMadeWithTheProtectionsNeverOpenFirst) {
    const std::wstring folder = root + L"\\velserver\\";
    const FolderProtectionResult result = ProtectFolder(folder);
    EXPECT_EQ(result.outcome, FolderProtection::Made) << result.systemText;
    EXPECT_TRUE(FolderExists(folder));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, root + L"\\velserver");
    EXPECT_FALSE(asked[0].existed) << "the descriptor goes with the making of the folder";
    EXPECT_EQ(asked[0].facts.call, SecurityCall::WithCreation);
    EXPECT_EQ(asked[0].facts.owner, kAdministrators);
    EXPECT_TRUE(asked[0].facts.isProtected);
    EXPECT_EQ(Entries(asked[0].facts), kFolderEntries);

    // What Wine keeps of it: the entry for everyone that a folder made without a descriptor
    // has is gone (the Unix mode bits).
    PSECURITY_DESCRIPTOR kept = nullptr;
    PACL list = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                    nullptr, &kept),
              ERROR_SUCCESS);
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(kept, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                         nullptr);
    EXPECT_THAT(Narrow(text), testing::Not(HasSubstr(";;;WD)"))) << "everyone may read the folder";
    LocalFree(text);
    LocalFree(kept);
}

TEST_F(ProtectedFolderTest, AnExistingFolderAndOurFilesInItGetTheProtections) {
    // Made open beforehand, with one of our programs, another file and a folder inside.
    const std::wstring folder = root + L"\\velserver";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
    std::ofstream((folder + L"\\vel_service.exe").c_str()) << "older";
    std::ofstream((folder + L"\\client.db").c_str()) << "the client's";
    // A second name of a file elsewhere, named as one of ours: re-owning it would hand that file over.
    const std::wstring elsewhere = root + L"\\boot.ini";
    std::ofstream(elsewhere.c_str()) << "theirs";
    ASSERT_TRUE(CreateHardLinkW((folder + L"\\vel_client.exe").c_str(), elsewhere.c_str(), nullptr));

    const FolderProtectionResult result = ProtectFolder(folder + L"\\", [](const std::wstring& name) {
        return name == L"vel_service.exe" || name == L"vel_client.exe";
    });
    EXPECT_EQ(result.outcome, FolderProtection::Protected) << result.systemText;
    ASSERT_EQ(asked.size(), 2u) << "only the folder and our own file";
    EXPECT_EQ(asked[0].path, folder);
    EXPECT_EQ(asked[0].facts.owner, kAdministrators);
    EXPECT_TRUE(asked[0].facts.isProtected);
    EXPECT_EQ(Entries(asked[0].facts), kFolderEntries);
    // Set on the folder alone: the call that would pass the new entries on to every file inside
    // (the client's own among them) is never made.
    EXPECT_EQ(asked[0].facts.call, SecurityCall::ThisOneOnly);
    EXPECT_EQ(asked[0].facts.parts, static_cast<unsigned long>(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION));
    EXPECT_EQ(asked[1].facts.call, SecurityCall::ThisOneOnly);
    // Our file: Administrators own it, and its entries are the folder's own, as inherited.
    EXPECT_EQ(asked[1].path, folder + L"\\vel_service.exe");
    EXPECT_EQ(asked[1].facts.owner, kAdministrators);
    EXPECT_FALSE(asked[1].facts.isProtected);
    EXPECT_EQ(Entries(asked[1].facts),
              (std::vector<std::string>{"S-1-5-18 allow 1F01FF inherited", "S-1-5-32-544 allow 1F01FF inherited",
                                        "S-1-5-32-545 allow 1200A9 inherited"}));
}

// A folder of another account is never changed: its owner could give itself back any right. One
// that carries our protections (with an administrator's own grants beside them) is left as it is.
TEST_F(ProtectedFolderTest, AFolderOfAnotherAccountOrOneAlreadyProtectedIsLeftAsItIs) {
    const std::wstring folder = root + L"\\velserver";
    CreateDirectoryW(folder.c_str(), nullptr);
    SecurityFacts ours = ProtectedFolderFacts();
    ours.entries.push_back({kUsers, true, 0x1301BF, true, true, false});
    const struct {
        const char* note;
        SecurityFacts present;
        FolderProtection outcome;
    } cases[] = {
        {"another account's", {L"S-1-5-21-1004336348-1177238915-682003330-1001", false, {}}, FolderProtection::Foreign},
        {"Users own it, with our entries", {kUsers, true, ProtectedFolderFacts().entries}, FolderProtection::Foreign},
        {"ours, with an administrator's grant", ours, FolderProtection::Kept},
        {"ours, owned by the system", {kSystem, true, ProtectedFolderFacts().entries}, FolderProtection::Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        asked.clear();
        ReadSecurityThrough([&](const std::wstring&) { return std::optional<SecurityFacts>(c.present); });
        const FolderProtectionResult result = ProtectFolder(folder);
        ReadSecurityThrough(nullptr);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(asked.empty()) << "a descriptor was applied";
        if (c.outcome == FolderProtection::Foreign) {
            EXPECT_EQ(result.level, folder);
            EXPECT_EQ(result.owner, c.present.owner);
        }
    }
    // Not protected against the folder above, or an entry of ours missing: ours are applied.
    for (const bool isProtected : {false, true}) {
        asked.clear();
        SecurityFacts present = ProtectedFolderFacts();
        present.isProtected = isProtected;
        if (isProtected) present.entries.pop_back();
        ReadSecurityThrough([&](const std::wstring&) { return std::optional<SecurityFacts>(present); });
        EXPECT_EQ(ProtectFolder(folder).outcome, FolderProtection::Protected);
        ReadSecurityThrough(nullptr);
        EXPECT_EQ(asked.size(), 1u);
    }
}

// Every missing level is made with the protections, from the top down; a level of another
// account on the way stops it before anything is made.
TEST_F(ProtectedFolderTest, MissingLevelsAreMadeOnlyBelowLevelsOfTrustedOwners) {
    const std::wstring top = root + L"\\a", folder = top + L"\\b\\c\\";
    std::wstring firstMade;
    ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
        if (path != root) return std::nullopt;
        return SecurityFacts{kUsers, false, {}};
    });
    FolderProtectionResult result = MakeProtectedLevels(folder, firstMade);
    ReadSecurityThrough(nullptr);
    EXPECT_EQ(result.outcome, FolderProtection::Foreign);
    EXPECT_EQ(result.level, root);
    EXPECT_FALSE(FolderExists(top));
    EXPECT_TRUE(asked.empty());

    result = MakeProtectedLevels(folder, firstMade);
    EXPECT_EQ(result.outcome, FolderProtection::Made) << result.systemText;
    EXPECT_EQ(firstMade, top);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].path, top + L"\\b\\c");
    for (const Asked& level : asked) EXPECT_FALSE(level.existed);
    EXPECT_EQ(MakeProtectedLevels(folder, firstMade).outcome, FolderProtection::Kept);
    EXPECT_TRUE(firstMade.empty());
}

TEST_F(ProtectedFolderTest, ALinkIsRefusedAndNothingIsChangedThroughIt) {
    const std::wstring target = root + L"\\elsewhere";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring link = root + L"\\velserver";
    ASSERT_TRUE(test::MakeLink(link, target));
    ASSERT_TRUE(IsLink(link + L"\\"));

    EXPECT_EQ(ProtectFolder(link + L"\\").outcome, FolderProtection::Link);
    EXPECT_TRUE(asked.empty()) << "no descriptor was asked for";
    EXPECT_THAT(NamesIn(target), testing::IsEmpty());
}

TEST_F(ProtectedFolderTest, WhatCannotBeMadeOrProtectedSaysSo) {
    EXPECT_EQ(ProtectFolder(root + L"\\absent\\velserver\\").outcome, FolderProtection::Missing);
    std::ofstream((root + L"\\file").c_str()) << "x";
    const FolderProtectionResult file = ProtectFolder(root + L"\\file\\");
    EXPECT_EQ(file.outcome, FolderProtection::Failed);
    EXPECT_FALSE(file.systemText.empty());
}

TEST_F(ProtectedFolderTest, OwnersThatCanBeTrusted) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    LPWSTR self = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &self);
    const std::wstring own = self;
    LocalFree(self);

    const struct {
        std::wstring owner;
        bool trusted;
    } cases[] = {
        {kSystem, true},
        {kAdministrators, true},
        {own, true},
        {L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true},  // TrustedInstaller
        {kUsers, false},
        {L"S-1-5-11", false},                                       // Authenticated Users
        {L"S-1-5-21-1004336348-1177238915-682003330-1001", false},  // another account
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TrustedOwner(c.owner), c.trusted) << Narrow(c.owner);
}

// Whether a folder's access list lets anyone but the system, the administrators and the
// running account delete it, change its list or owner, or add and delete what is inside: decided
// on the descriptor itself (Wine keeps no list, so the descriptors are written here as SDDL).
TEST(AccessListVerdict, EachDescriptorWithItsVerdict) {
    const std::wstring user = L"S-1-5-21-1004336348-1177238915-682003330-1001";
    const struct {
        const char* note;
        std::wstring sddl;
        bool open;
    } cases[] = {
        {"ours", L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", false},
        {"inherited Modify for Authenticated Users, as under C:\\",
         L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)"
         L"(A;OICIID;0x1301bf;;;AU)(A;OICIID;0x1200a9;;;BU)",
         true},
        {"explicit Delete for a user", L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;SD;;;" + user + L")", true},
        {"WRITE_DAC for a user", L"O:BAD:P(A;;FA;;;BA)(A;;WD;;;" + user + L")", true},
        {"change of owner for Users", L"O:BAD:P(A;;FA;;;BA)(A;;WO;;;BU)", true},
        {"adding files for Users", L"O:BAD:P(A;;FA;;;BA)(A;;0x100002;;;BU)", true},
        {"adding folders for Users", L"O:BAD:P(A;;FA;;;BA)(A;;0x100004;;;BU)", true},
        {"deleting what is inside for everyone", L"O:BAD:P(A;;FA;;;BA)(A;;DC;;;WD)", true},
        {"generic write for Users", L"O:BAD:P(A;;FA;;;BA)(A;;GW;;;BU)", true},
        {"generic all for a user", L"O:BAD:P(A;;FA;;;BA)(A;;GA;;;" + user + L")", true},
        {"a deny entry, nothing allowed beside ours", L"O:BAD:P(D;;SD;;;WD)(A;;FA;;;SY)(A;;FA;;;BA)", false},
        {"a deny entry does not close an allowed Modify", L"O:BAD:P(D;;SD;;;WD)(A;;0x1301bf;;;BU)(A;;FA;;;BA)", true},
        {"Modify for Users on what is made inside only", L"O:BAD:P(A;;FA;;;BA)(A;OICIIO;0x1301bf;;;BU)", false},
        {"CREATOR OWNER full control", L"O:BAD:P(A;;FA;;;BA)(A;OICIIO;FA;;;CO)", false},
        {"read and execute for everyone", L"O:BAD:P(A;;FA;;;BA)(A;;0x1200a9;;;WD)", false},
        {"an empty list", L"O:BAD:P", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            << Narrow(c.sddl);
        EXPECT_EQ(OpenToOthers(descriptor), c.open) << Narrow(c.sddl);
        LocalFree(descriptor);
    }
    // A NULL list lets everyone do everything. Made by hand: Wine's reader of "D:NO_ACCESS_CONTROL"
    // gives an empty list instead.
    SECURITY_DESCRIPTOR nullList{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&nullList, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&nullList, TRUE, nullptr, FALSE));
    EXPECT_TRUE(OpenToOthers(&nullList)) << "a NULL list";
}

// Wine enforces sharing modes on folders: a held folder cannot be renamed, nor (as every level
// is held) the folder above it; a program that holds one with the right to delete it before the
// check makes it refused, by name.
TEST_F(ProtectedFolderTest, HeldLevelsCannotBeRenamedAndAFolderHeldElsewhereIsRefused) {
    const std::wstring above = root + L"\\Clinic", folder = above + L"\\velserver";
    CreateDirectoryW(above.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    {
        FolderHold hold;
        ASSERT_EQ(CheckFolderLevels(folder + L"\\", &hold).outcome, FolderProtection::Made);
        EXPECT_TRUE(hold.Holds(folder) && hold.Holds(above) && hold.Holds(root));
        for (const std::wstring& level : {folder, above}) {
            EXPECT_FALSE(MoveFileW(level.c_str(), (level + L"-moved").c_str())) << Narrow(level);
            EXPECT_TRUE(FolderExists(level));
        }
        // What is inside stays free to change.
        std::ofstream((folder + L"\\vel_client.exe").c_str()) << "new";
        EXPECT_TRUE(MoveFileW((folder + L"\\vel_client.exe").c_str(), (folder + L"\\vel_client.old").c_str()));
        EXPECT_TRUE(DeleteFileW((folder + L"\\vel_client.old").c_str()));
    }
    EXPECT_TRUE(MoveFileW(folder.c_str(), (folder + L"-moved").c_str())) << "the hold outlived its holder";
    EXPECT_TRUE(MoveFileW((folder + L"-moved").c_str(), folder.c_str()));

    for (const std::wstring& held : {folder, above}) {
        SCOPED_TRACE(Narrow(held));
        const HANDLE other = CreateFileW(held.c_str(), DELETE | FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        FolderHold hold;
        const FolderProtectionResult result = CheckFolderLevels(folder + L"\\new\\", &hold);
        std::wstring firstMade;
        const FolderProtectionResult making = MakeProtectedLevels(folder + L"\\new\\", firstMade);
        CloseHandle(other);
        EXPECT_EQ(result.outcome, FolderProtection::Held);
        EXPECT_EQ(result.level, held);
        EXPECT_EQ(making.outcome, FolderProtection::Held);
        EXPECT_FALSE(FolderExists(folder + L"\\new")) << "a level was made below a folder held elsewhere";
    }
}

// The rights a take-over needs are on only while it lasts.
TEST_F(ProtectedFolderTest, TheTakeOverRightsAreDroppedAgain) {
    const auto enabled = [] {
        std::vector<std::string> names;
        HANDLE token = nullptr;
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
        BYTE buffer[4096];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenPrivileges, buffer, sizeof buffer, &size)) {
            const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer);
            for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
                wchar_t name[64];
                DWORD length = 64;
                LUID luid = privileges->Privileges[i].Luid;
                if ((privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) &&
                    LookupPrivilegeNameW(nullptr, &luid, name, &length)) {
                    names.push_back(Narrow(name));
                }
            }
        }
        CloseHandle(token);
        return names;
    };
    const std::vector<std::string> before = enabled();
    const std::wstring folder = root + L"\\velserver";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_EQ(ProtectFolder(folder).outcome, FolderProtection::Protected);
    EXPECT_EQ(enabled(), before);
}

class AppendingFileTest : public ProtectedFolderTest {};

TEST_F(AppendingFileTest, AFileWithAnotherNameIsRefusedAndLeftAsItWas) {
    // A log made beforehand as a second name of a file elsewhere: writing to it would write there.
    const std::wstring elsewhere = root + L"\\boot.ini";
    std::ofstream(elsewhere.c_str()) << "theirs";
    const std::wstring log = root + L"\\velsetup.log";
    ASSERT_TRUE(CreateHardLinkW(log.c_str(), elsewhere.c_str(), nullptr));
    try {
        AppendingFile file(log);
        file.Write("line");
        ADD_FAILURE() << "opened";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::FileWithOtherNamesRefused, {Narrow(log)}));
        EXPECT_THAT(error.Message(), HasSubstr(Narrow(log)));
    }
    EXPECT_EQ(test::ReadAll(elsewhere), "theirs");
}

TEST_F(AppendingFileTest, ALinkIsRefused) {
    const std::wstring target = root + L"\\target";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring log = root + L"\\velsetup.log";
    ASSERT_TRUE(test::MakeLink(log, target));
    EXPECT_THROW(AppendingFile{log}, Error);
    EXPECT_THAT(NamesIn(target), testing::IsEmpty());
}

TEST_F(AppendingFileTest, AFileOfItsOwnIsAppendedTo) {
    const std::wstring log = root + L"\\velsetup.log";
    {
        AppendingFile file(log);
        EXPECT_TRUE(file.WasEmpty());
        file.Write("one\r\n");
    }
    AppendingFile again(log);
    EXPECT_FALSE(again.WasEmpty());
    again.Write("two\r\n");
    EXPECT_EQ(test::ReadAll(log), "one\r\ntwo\r\n");
}

TEST(CopyFileReplacing, AFileWaitingUnderAGuessableNameIsNeverWrittenThrough) {
    const std::wstring root = test::TempFolder() + L"vel-copy-" + std::to_wstring(GetCurrentProcessId());
    test::RemoveTree(root);
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring from = root + L"\\velsetup.exe", to = root + L"\\copy.exe", theirs = root + L"\\theirs.dll";
    std::ofstream(from.c_str()) << "the program";
    std::ofstream(theirs.c_str()) << "theirs";
    // Every name a copy beside the target could take this process, as second names of their file.
    for (const std::wstring& name : {to + L"." + std::to_wstring(GetCurrentProcessId()) + L".part", to + L".tmp"}) {
        ASSERT_TRUE(CreateHardLinkW(name.c_str(), theirs.c_str(), nullptr));
    }
    CopyFileReplacing(from, to);
    EXPECT_EQ(test::ReadAll(to), "the program");
    EXPECT_EQ(test::ReadAll(theirs), "theirs");
    test::RemoveTree(root);
}

}  // namespace
}  // namespace vel
