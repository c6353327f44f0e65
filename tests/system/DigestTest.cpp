// SHA-256 through the system's cryptography, and a file held while its digest is taken and used.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "system/Digest.h"
#include "system/Error.h"

namespace vel {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(Sha256, KnownDigestsWhateverThePieces) {
    Sha256 digest;
    EXPECT_EQ(digest.Finish(), kEmpty);
    digest.Add(Bytes("abc"));
    EXPECT_EQ(digest.Finish(), kAbc);
    // Finish starts afresh; pieces of any size make the same digest as the whole.
    for (const std::string& piece : {"a", "b", "c"}) digest.Add(Bytes(piece));
    EXPECT_EQ(digest.Finish(), kAbc);
    // A body that starts again from its first byte.
    digest.Add(Bytes("half a body"));
    digest.Restart();
    digest.Add(Bytes("abc"));
    EXPECT_EQ(digest.Finish(), kAbc);
}

class HeldFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        folder = std::wstring(temp) + L"vel-digest-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"vel_service.exe";
        std::ofstream(path.c_str(), std::ios::binary) << "abc";
    }
    void TearDown() override {
        DeleteFileW(path.c_str());
        DeleteFileW((folder + L"moved.exe").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring folder, path;
};

TEST_F(HeldFileTest, ItsDigestIsOfItsBytesAndNobodyChangesItMeanwhile) {
    {
        const HeldFile held(path);
        ASSERT_TRUE(held.Held());
        EXPECT_EQ(held.Sha256Digest(), kAbc);
        EXPECT_EQ(held.Sha256Digest(), kAbc);  // read again from its first byte
        const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing while held";
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_FALSE(DeleteFileW(path.c_str()));
        EXPECT_FALSE(MoveFileW(path.c_str(), (folder + L"moved.exe").c_str()));
        // Others may still read it (a program started from it).
        const HANDLE reader =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    }
    EXPECT_TRUE(DeleteFileW(path.c_str())) << "still held after its holder went";
}

TEST_F(HeldFileTest, NothingIsHeldWhereThereIsNoFileToKeep) {
    EXPECT_FALSE(HeldFile(folder + L"missing.exe").Held());
    EXPECT_FALSE(HeldFile(folder).Held());
    // A file open for writing elsewhere may change under the digest.
    const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(HeldFile(path).Held());
    CloseHandle(writer);
    EXPECT_THROW(HeldFile(folder + L"missing.exe").Sha256Digest(), Error);
}

}  // namespace
}  // namespace vel
