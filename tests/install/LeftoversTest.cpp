// What a cut-off run leaves in the install folder, found by name and removed: the temporary
// files of any process's ReplacingFile, and nothing that only looks like one (another name, a
// folder, a file further down, the file a link in the folder leads to).

#include "install/Leftovers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <cstdio>
#include <string>
#include <vector>

#include "install/Scratch.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using test::FolderListing;
using test::ReadFileBytes;
using test::ScratchFolder;
using test::WriteFileBytes;

struct NameCase {
    const wchar_t* name;
    bool ours;
};

// The names a run writes (any process id, any number), and names one character away from them.
const NameCase kNames[] = {
    {L"~vel_client.exe.1234-56789.part", true},
    {L"~vel_service.exe.1-0.part", true},
    {L"~odbc.msi.4294967295-99999.part", true},
    {L"~velsetup.exe.8-100099.part", true},
    {L"~a.b.c.12-3.part", true},
    {L"~~vel_client.exe.12-3.part", true},  // the target's own name may start with the mark
    {L"vel_client.exe", false},
    {L"vel_client.exe.12-3.part", false},  // no mark
    {L"~vel_client.exe.part", false},      // no process id nor number
    {L"~vel_client.exe.12.part", false},   // no number
    {L"~vel_client.exe.12-.part", false},
    {L"~vel_client.exe.-3.part", false},
    {L"~vel_client.exe12-3.part", false},  // no dot before the process id
    {L"~.12-3.part", false},               // no target name
    {L"~vel_client.exe.1a-3.part", false},
    {L"~vel_client.exe.12_3.part", false},
    {L"~vel_client.exe.12-3.part.txt", false},
    {L"~vel_client.exe.12-3.partial", false},
    {L"~vel_client.exe.12-3.PART", false},
    {L"~vel_client.exe.12345678901-3.part", false},  // longer than any process id
    {L"vel_client.exe.12-3.old", false},             // no mark
    {L"~vel_client.exe.12-3.old", true},             // the old file moved aside, left by a cut
    {L"~vel_client.exe.12.old", false},
    {L"~vel_client.exe.12-3.older", false},
    {L"~.old", false},
    {L"~$report.docx", false},
    {L"~", false},
    {L"", false},
};

TEST(Leftovers, NamesOfOursAndLookAlikes) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(IsReplacingFileLeftover(c.name), c.ours) << Narrow(c.name);
    }
}

// Named as a ReplacingFile names its files, but for a file that is not one of ours: another
// program's (which may use the same naming), left where it is.
const wchar_t* const kOtherPrograms[] = {L"~a.b.c.12-3.part", L"~~vel_client.exe.12-3.part", L"~report.docx.77-1.part",
                                         L"~client.db.5-2.old"};

TEST(Leftovers, RemovesOnlyOursAmongFilesOfTheFolder) {
    const ScratchFolder scratch;
    const std::wstring folder = scratch.Make(L"velserver");
    std::vector<std::wstring> expectedLeft, expectedRemoved;
    for (const NameCase& c : kNames) {
        if (*c.name == L'\0') continue;
        WriteFileBytes(folder + c.name, "bytes of " + Narrow(c.name));
        const bool another = std::find_if(std::begin(kOtherPrograms), std::end(kOtherPrograms),
                                          [&](const wchar_t* name) { return std::wstring_view(name) == c.name; }) !=
                             std::end(kOtherPrograms);
        (c.ours && !another ? expectedRemoved : expectedLeft).push_back(c.name);
    }
    for (const wchar_t* name : kOtherPrograms) {
        if (std::find(expectedLeft.begin(), expectedLeft.end(), name) != expectedLeft.end()) continue;
        EXPECT_TRUE(IsReplacingFileLeftover(name)) << Narrow(name);
        WriteFileBytes(folder + name, "another program's");
        expectedLeft.push_back(name);
    }
    // Folders: one of our name, and one holding a file of our name; neither is touched.
    const std::wstring namedFolder = scratch.Make(L"velserver\\~vel_client.exe.5-5.part");
    WriteFileBytes(namedFolder + L"inside.txt", "inside");
    const std::wstring subFolder = scratch.Make(L"velserver\\logs");
    WriteFileBytes(subFolder + L"~vel_client.exe.6-6.part", "further down");
    expectedLeft.push_back(L"~vel_client.exe.5-5.part");
    expectedLeft.push_back(L"logs");

    const Leftovers found = RemoveLeftovers(folder);

    std::vector<std::wstring> removed = found.removed;
    std::sort(removed.begin(), removed.end());
    std::sort(expectedRemoved.begin(), expectedRemoved.end());
    EXPECT_EQ(removed, expectedRemoved);
    EXPECT_TRUE(found.held.empty());
    std::sort(expectedLeft.begin(), expectedLeft.end());
    EXPECT_EQ(FolderListing(folder), expectedLeft);
    EXPECT_EQ(ReadFileBytes(namedFolder + L"inside.txt"), "inside");
    EXPECT_EQ(ReadFileBytes(subFolder + L"~vel_client.exe.6-6.part"), "further down");
    EXPECT_EQ(LeftoversReport(found).size(), expectedRemoved.size());
}

// A link of our name in the folder goes as a name; what it leads to, outside, stays whole.
TEST(Leftovers, ALinkGoesAndWhatItLeadsToStays) {
    const ScratchFolder scratch;
    const std::wstring folder = scratch.Make(L"velserver");
    const std::wstring outside = scratch.Make(L"registratura") + L"base.dbf";
    WriteFileBytes(outside, "the front desk's data");
    const std::wstring hardLink = folder + L"~vel_client.exe.71-1.part";
    ASSERT_TRUE(CreateHardLinkW(hardLink.c_str(), outside.c_str(), nullptr)) << GetLastError();
    const std::wstring symbolicLink = folder + L"~vel_service.exe.72-2.part";
    // Wine's CreateSymbolicLinkW says yes and makes nothing: the link counts only when it is there.
    const bool symbolic = CreateSymbolicLinkW(symbolicLink.c_str(), outside.c_str(), 0) != FALSE &&
                          GetFileAttributesW(symbolicLink.c_str()) != INVALID_FILE_ATTRIBUTES;

    const Leftovers found = RemoveLeftovers(folder);

    EXPECT_EQ(found.removed.size(), symbolic ? 2u : 1u);
    EXPECT_TRUE(FolderListing(folder).empty());
    EXPECT_EQ(ReadFileBytes(outside), "the front desk's data");
    if (!symbolic) std::printf("(this system makes no symbolic link here: the hard link alone was tried)\n");
}

// A temporary file that a live ReplacingFile holds open is named as held, and left; the name
// the builder gives is one the recogniser knows.
TEST(Leftovers, AFileHeldOpenStaysAndIsNamed) {
    const ScratchFolder scratch;
    const std::wstring folder = scratch.Make(L"velserver");
    WriteFileBytes(folder + L"vel_client.exe", "old program");
    ReplacingFile live(folder + L"vel_client.exe");
    live.Write(std::string_view("half of the new"));
    const std::vector<std::wstring> names = FolderListing(folder);
    ASSERT_EQ(names.size(), 2u);
    const std::wstring temporary = names[0] == L"vel_client.exe" ? names[1] : names[0];
    EXPECT_TRUE(IsReplacingFileLeftover(temporary)) << Narrow(temporary);

    const Leftovers found = RemoveLeftovers(folder);

    EXPECT_TRUE(found.removed.empty());
    EXPECT_EQ(found.held, std::vector<std::wstring>{temporary});
    const std::vector<std::string> report = LeftoversReport(found);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].find(Narrow(temporary)), std::string::npos);
    EXPECT_EQ(report[0], Text(TextId::LeftoverBusy, {Narrow(temporary)}));
    EXPECT_EQ(ReadFileBytes(folder + L"vel_client.exe"), "old program");
    live.Discard();
    EXPECT_EQ(FolderListing(folder), std::vector<std::wstring>{L"vel_client.exe"});
}

TEST(Leftovers, AFolderThatIsNotThereHasNone) {
    const ScratchFolder scratch;
    const Leftovers found = RemoveLeftovers(scratch.Path() + L"never-made");
    EXPECT_TRUE(found.removed.empty() && found.held.empty());
    EXPECT_TRUE(LeftoversReport(found).empty());
}

}  // namespace
}  // namespace vel
