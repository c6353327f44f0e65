// Packages proved by their signer: each file that tests/install/make-signed-files made, judged
// by the system through the temporary file's own handle as a download leaves it, and held from
// that check until it takes its target's place.

#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "install/Download.h"
#include "install/Thumbprint.h"
#include "support/Places.h"
#include "support/TrustedRoot.h"
#include "system/Error.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

const std::wstring kFiles = Widen(SIGNED_FILES_DIR) + L"\\";

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string Thumbprint(const char* file) {
    std::string text = ReadAll(kFiles + Widen(file));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The system's own code of a broken signature in the text the log shows.
std::string Broken(const char* code) { return Text(TextId::PackageSignatureBroken, {code}); }

class Signer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Trusted());
        folder_ = test::TempFolder() + L"velsetup-signer-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        DeleteFileW((folder_ + L"package").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // The fixture's file as a download leaves it: written into a temporary file beside its target.
    std::unique_ptr<ReplacingFile> Fetched(const std::string& name) {
        auto file = std::make_unique<ReplacingFile>(folder_ + L"package");
        file->Write(ReadAll(kFiles + Widen(name)));
        return file;
    }
    // What the check says: nothing when proved, else the cause it raises.
    std::optional<std::string> Verdict(const std::string& name, const std::string& thumbprint) {
        auto file = Fetched(name);
        try {
            ProvePackageSigner(*file, thumbprint);
            return std::nullopt;
        } catch (const Error& error) {
            return error.Message();
        }
    }

    test::TrustedRoot root_{kFiles + L"ca.der"};
    std::wstring folder_;
};

TEST_F(Signer, EachFileAsTheSystemJudgesIt) {
    const std::string sha1 = Thumbprint("signer.sha1"), sha256 = Thumbprint("signer.sha256");
    const std::string otherSha1 = Thumbprint("other.sha1"), otherSha256 = Thumbprint("other.sha256");
    // Programs only: Wine's check finds no signature in a signed Windows Installer package (see
    // docs/developing.md, "What Wine does not show").
    const struct {
        const char* file;
        std::string thumbprint;
        std::optional<std::string> expected;
    } cases[] = {
        {"signed-vel_client.exe", sha1, std::nullopt},
        {"signed-vel_client.exe", sha256, std::nullopt},
        {"unsigned-vel_client.exe", sha1, std::string(Text(TextId::PackageUnsigned))},
        // Another certificate of the same trusted authority: named by the kind of thumbprint asked.
        {"other-vel_client.exe", sha1, Text(TextId::PackageOtherSigner, {otherSha1})},
        {"other-vel_service.exe", sha256, Text(TextId::PackageOtherSigner, {otherSha256})},
        // A certificate that no trusted root vouches for, though its thumbprint be the one asked.
        {"untrusted-vel_client.exe", Thumbprint("untrusted.sha1"), Broken("0x800B0109")},
        // Signed, then one byte of the body changed.
        {"changed-vel_client.exe", sha1, Broken("0x80096010")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " for " + c.thumbprint);
        EXPECT_EQ(Verdict(c.file, c.thumbprint), c.expected);
    }
}

// A thumbprint as copied from the certificate's window: spaces and lower case are the same one.
TEST_F(Signer, AThumbprintAsCopiedIsTheSame) {
    std::string spaced;
    for (const char ch : Thumbprint("signer.sha1")) {
        if (spaced.size() % 3 == 2) spaced += ' ';
        spaced += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const std::optional<std::string> normalized = NormalizedThumbprint(spaced);
    ASSERT_TRUE(normalized);
    EXPECT_EQ(Verdict("signed-vel_client.exe", *normalized), std::nullopt);
}

// What was checked is what goes in place: from the check to the move nobody else can write,
// rename or delete the temporary file, and the move keeps every byte.
TEST_F(Signer, TheCheckedFileIsHeldUntilItIsPlaced) {
    auto file = Fetched("signed-vel_client.exe");
    ProvePackageSigner(*file, Thumbprint("signer.sha256"));
    const std::wstring temporary = file->TemporaryPath();
    HANDLE writer =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(MoveFileExW(temporary.c_str(), (folder_ + L"elsewhere").c_str(), 0));
    EXPECT_FALSE(DeleteFileW(temporary.c_str()));

    file->Commit();
    EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(ReadAll(folder_ + L"package") == ReadAll(kFiles + L"signed-vel_client.exe"));
}

}  // namespace
}  // namespace vel
