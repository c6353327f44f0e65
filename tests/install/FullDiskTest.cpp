// A package fetched onto a drive that cannot hold it (a small tmpfs that tests/install/small-drive
// maps as the drive named by VEL_SMALL_DRIVE): refused from its announced length before the
// first byte, or failing half-way when no length was announced; either way the earlier file
// stays byte for byte and no temporary file is left.

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "install/Download.h"
#include "support/Folders.h"
#include "support/LoopbackPeer.h"
#include "system/Error.h"
#include "system/Folders.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using web::test::LoopbackPeer;

// The install folder on the small drive, made empty but for an earlier client program.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* letter = std::getenv("VEL_SMALL_DRIVE");
        if (!letter || !*letter) GTEST_SKIP() << "run by tests/install/small-drive, which gives the small drive";
        folder = Widen(std::string(letter) + ":\\Vel сервер\\");
        test::RemoveTree(folder.substr(0, folder.size() - 1));
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        std::ofstream((folder + kClientProgram.fileName).c_str(), std::ios::binary) << "the earlier client program";
    }
    void TearDown() override {
        if (!folder.empty()) test::RemoveTree(folder.substr(0, folder.size() - 1));
    }

    std::unique_ptr<ReplacingFile> Fetch(const std::string& response) {
        LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(response).Hangup()});
        web::Client client;
        client.proxy.host = "127.0.0.1";
        client.proxy.port = peer.Port();
        return FetchPackage(client, kClientProgram, 1, folder);
    }

    std::wstring folder;
};

TEST_F(FullDiskTest, APackageThatDoesNotFitLeavesTheEarlierFileAndNoTemporaryFile) {
    const std::optional<unsigned long long> free = FreeSpaceIn(folder);
    ASSERT_TRUE(free);
    const std::size_t tooMuch = static_cast<std::size_t>(*free) + (1u << 20);
    // The message up to the free room it names.
    const std::string noRoom = Text(TextId::NoRoomOnDisk, {std::to_string(tooMuch)});
    const std::string noRoomStart = noRoom.substr(0, noRoom.find("{2}"));
    const struct {
        const char* name;
        std::string response;
        std::string cause;  // the start of the error's text; empty: any
    } cases[] = {
        // The announced length is checked before the first byte: the body need not even come.
        {"announced",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(tooMuch) + "\r\n\r\n" + std::string(1000, 'p'),
         noRoomStart},
        // No length: the write that finds the drive full fails, and the file written so far goes.
        {"read to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(tooMuch, 'p'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Fetch(c.response);
            ADD_FAILURE() << "the package was taken";
        } catch (const Error& error) {
            if (!c.cause.empty()) EXPECT_TRUE(error.Message().starts_with(c.cause)) << error.Message();
        }
        EXPECT_EQ(test::ReadAll(folder + kClientProgram.fileName), "the earlier client program");
        EXPECT_EQ(NamesIn(folder), std::vector<std::wstring>{kClientProgram.fileName});
    }
}

TEST_F(FullDiskTest, APackageThatFitsIsTaken) {
    const std::string body(300000, 'n');
    std::unique_ptr<ReplacingFile> file = Fetch("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body);
    ASSERT_TRUE(file);
    file->Commit();
    EXPECT_EQ(test::ReadAll(folder + kClientProgram.fileName), body);
}

}  // namespace
}  // namespace vel
