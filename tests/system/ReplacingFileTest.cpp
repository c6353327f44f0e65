// A file that replaces its target only when whole.

#include "system/ReplacingFile.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/Places.h"
#include "system/Error.h"
#include "system/Handle.h"
#include "system/WideText.h"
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
        UseFileMove({});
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

// The target open for reading and shared with nobody, as a program using it holds it.
Handle HoldExclusively(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return Handle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

TEST_F(ReplacingFileTest, TargetInUseFailsTheCommitAndStaysAsItWas) {
    using namespace std::chrono_literals;
    UseFileMove({}, 1s);  // held all along: given up on after the limit
    Put(old);
    Handle inUse = HoldExclusively(target);
    ASSERT_NE(inUse, nullptr);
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

// A target held for a moment (a scanner reading it) is waited for: the commit goes through once
// it is let go.
TEST_F(ReplacingFileTest, TargetHeldForAMomentIsWaitedFor) {
    Put(old);
    Handle inUse = HoldExclusively(target);
    ASSERT_NE(inUse, nullptr);
    ReplacingFile file(target);
    file.Write("new");
    std::thread release([&inUse] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        inUse.reset();
    });
    int waits = 0;
    EXPECT_NO_THROW(file.Commit([&waits] { ++waits; }));
    release.join();
    EXPECT_EQ(Read(), "new");
    EXPECT_GT(waits, 0) << "the caller's window was kept alive while waiting";
    EXPECT_THAT(Listing(), ElementsAre(L"serv.bat"));
}

// The move into place as a virus scanner makes it go: refused as held a few times, or the file
// just written removed. Both commits, each case through the move seam (which answers for the
// moves of the new file; the target's own moves aside and back are the system's).
TEST_F(ReplacingFileTest, HeldMovesAreTriedAgainAndARemovedFileIsSaid) {
    constexpr unsigned long kRemoved = 0xFFFFFFFF;  // the new file gone: "file not found"
    const struct {
        const char* note;
        std::vector<unsigned long> answers;  // 0 (or none left): the system's own move
        std::string message;                 // empty: committed
        int asked;                           // moves of the new file tried by Commit
        int askedMovingAside;                // and by CommitMovingTargetAside
    } cases[] = {
        {"sharing and lock violations, then moved", {32, 33, 0}, "", 3, 3},
        {"access denied twice, then moved", {5, 5, 0}, "", 3, 3},
        {"removed before the move", {kRemoved}, Text(TextId::WrittenFileGone, {Narrow(target)}), 1, 1},
        {"held, then removed", {32, kRemoved}, Text(TextId::WrittenFileGone, {Narrow(target)}), 2, 2},
        // Moving the target aside is tried once for any refusal, and refused alike here.
        {"another error is not tried again", {1392, 1392}, Text(TextId::IoErrorNumbered, {"1392"}), 1, 2},
    };
    for (const bool aside : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.note) + (aside ? ", moving the target aside" : ""));
            Put(old);
            std::deque<unsigned long> answers(c.answers.begin(), c.answers.end());
            int asked = 0;
            UseFileMove([&](const std::wstring& from, const std::wstring& to,
                            unsigned long flags) -> std::optional<unsigned long> {
                const bool ofNewFile = from.ends_with(L".part");
                const unsigned long answer = ofNewFile && !answers.empty() ? answers.front() : 0;
                if (ofNewFile) {
                    ++asked;
                    if (!answers.empty()) answers.pop_front();
                }
                // Removed as a scanner would, past our handle's sharing: the move through the
                // handle finds no file.
                if (answer == kRemoved) return ERROR_FILE_NOT_FOUND;
                if (answer != 0) return answer;
                return std::nullopt;  // the system's own move
            });
            ReplacingFile file(target);
            file.Write("new");
            std::string message;
            try {
                aside ? file.CommitMovingTargetAside() : file.Commit();
            } catch (const Error& error) {
                message = error.Message();
            }
            EXPECT_EQ(message, c.message);
            EXPECT_EQ(Read(), c.message.empty() ? "new" : old);
            EXPECT_EQ(asked, aside ? c.askedMovingAside : c.asked);
            EXPECT_THAT(Listing(), ElementsAre(L"serv.bat")) << "nothing of ours left beside it";
        }
    }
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
