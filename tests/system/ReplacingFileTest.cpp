// A file that replaces its target only when whole.

#include "system/ReplacingFile.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/Places.h"
#include "system/Error.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using testing::AnyOf;
using testing::ElementsAre;

class ReplacingFileTest : public testing::Test {
protected:
    ReplacingFileTest() {
        folder_ = test::TempFolder() + L"vel-replacing-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        target = folder_ + L"serv.bat";
    }
    ~ReplacingFileTest() override {
        for (const auto& name : Listing()) DeleteFileW((folder_ + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    std::string Read() const {
        std::ifstream in(target.c_str(), std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& bytes) const {
        std::ofstream out(target.c_str(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::vector<std::wstring> Listing() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }

    std::wstring folder_;
    std::wstring target;
    const std::string old = "old contents\r\nthat must survive\r\n" + std::string(1000, 'o');
};

TEST_F(ReplacingFileTest, CommitPutsTheNewFileInPlace) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "no file yet");
        if (existing) Put(old);
        ReplacingFile file(target);
        file.Write("new\r\n");
        file.Write(std::string(3, 'n'));
        EXPECT_EQ(file.Size(), 8u);
        EXPECT_EQ(Read(), existing ? old : "<missing>") << "the target is untouched until the commit";
        file.Commit();
        EXPECT_EQ(Read(), "new\r\nnnn");
        EXPECT_THAT(Listing(), ElementsAre(L"serv.bat")) << "no temporary file left";
    }
}

TEST_F(ReplacingFileTest, RestartDropsWhatWasWrittenAndKeepsTheTarget) {
    Put(old);
    ReplacingFile file(target);
    file.Write(std::string(5000, 'a'));
    file.Restart();
    EXPECT_EQ(file.Size(), 0u);
    file.Write("whole");
    EXPECT_EQ(Read(), old) << "the target is untouched until the commit";
    file.Commit();
    EXPECT_EQ(Read(), "whole") << "nothing of the first bytes is left, not even past the new end";
    EXPECT_THAT(Listing(), ElementsAre(L"serv.bat"));

    ReplacingFile discarded(target);
    discarded.Discard();
    EXPECT_THROW(discarded.Restart(), Error) << "nothing left to restart";
}

TEST_F(ReplacingFileTest, FileGivenUpOnLeavesTheTargetAndNoTemporary) {
    Put(old);
    {
        ReplacingFile destroyed(target);
        destroyed.Write("half of a file");
    }
    EXPECT_EQ(Read(), old);
    EXPECT_THAT(Listing(), ElementsAre(L"serv.bat"));

    ReplacingFile discarded(target);
    discarded.Write("half of a file");
    discarded.Discard();
    EXPECT_EQ(Read(), old);
    EXPECT_THAT(Listing(), ElementsAre(L"serv.bat"));
    EXPECT_THROW(discarded.Commit(), Error) << "nothing left to commit";
    EXPECT_EQ(Read(), old);
}

TEST_F(ReplacingFileTest, TargetInUseFailsTheCommitAndStaysAsItWas) {
    Put(old);
    struct Closer {
        void operator()(HANDLE handle) const { CloseHandle(handle); }
    };
    std::unique_ptr<void, Closer> inUse(
        CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(inUse.get(), INVALID_HANDLE_VALUE);
    ReplacingFile file(target);
    file.Write("new");
    try {
        file.Commit();
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_THAT(error.Message(), AnyOf(Text(TextId::IoErrorNumbered, {"32"}), Text(TextId::FileAccessDenied)));
    }
    EXPECT_THAT(Listing(), ElementsAre(L"serv.bat")) << "the temporary file is removed";
    inUse.reset();
    EXPECT_EQ(Read(), old);
}

TEST_F(ReplacingFileTest, FolderThatDoesNotExistGivesItsErrorText) {
    try {
        ReplacingFile file(folder_ + L"absent\\serv.bat");
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::InvalidFileName));
    }
}

}  // namespace
}  // namespace vel
