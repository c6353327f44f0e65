// The record of each package placed, in the sandboxed settings: what is read back, what is no
// record at all, and what goes before a new file takes the old one's place.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/PlacedPackages.h"
#include "settings/Settings.h"
#include "support/Places.h"
#include "support/RegistrySandbox.h"

namespace vel {
namespace {

const std::string kDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kDate = "Wed, 21 Oct 2026 07:28:00 GMT";
const std::wstring kRecord = test::kSettingsKey + L"\\packages\\vel_client.exe";

TEST(PlacedPackages, StoredReadBackAndForgotten) {
    test::RegistrySandbox registry(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(ReadPlacedPackage(L"vel_client.exe"));
    ASSERT_TRUE(StorePlacedPackage(L"vel_client.exe", {kDigest, {.etag = "\"v1\"", .lastModified = kDate}}));
    EXPECT_EQ(registry.GetString(kRecord, setting::kPackageDigest), std::wstring(kDigest.begin(), kDigest.end()));
    const auto placed = ReadPlacedPackage(L"vel_client.exe");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->digest, kDigest);
    EXPECT_EQ(placed->validators.etag, "\"v1\"");
    EXPECT_EQ(placed->validators.lastModified, kDate);
    EXPECT_FALSE(ReadPlacedPackage(L"vel_service.exe")) << "each package has its own record";

    ForgetPlacedPackage(L"vel_client.exe");
    EXPECT_FALSE(registry.KeyExists(kRecord));
    EXPECT_FALSE(ReadPlacedPackage(L"vel_client.exe"));
    ForgetPlacedPackage(L"vel_client.exe");  // nothing to forget

    // A body the file host named by nothing: no record, and asking again needs none.
    EXPECT_TRUE(StorePlacedPackage(L"vel_client.exe", {kDigest, {}}));
    EXPECT_FALSE(registry.KeyExists(kRecord));
}

TEST(PlacedPackages, ARecordThatIsNotWholeIsNone) {
    struct Case {
        const char* name;
        std::wstring digest, etag, lastModified;
    };
    const std::wstring digest(kDigest.begin(), kDigest.end());
    const std::vector<Case> cases = {
        {"no digest (cut off before it was written)", L"", L"\"v1\"", L""},
        {"a digest too short", digest.substr(1), L"\"v1\"", L""},
        {"a digest in capitals", L"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", L"\"v1\"", L""},
        {"no validator", digest, L"", L""},
        {"validators that could not go on a line", digest, L"\"v1\"\r\nX: 1", L"\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RegistrySandbox registry(HKEY_LOCAL_MACHINE);
        registry.SetString(kRecord, setting::kPackageDigest, c.digest);
        registry.SetString(kRecord, setting::kPackageEtag, c.etag);
        registry.SetString(kRecord, setting::kPackageLastModified, c.lastModified);
        EXPECT_FALSE(ReadPlacedPackage(L"vel_client.exe"));
    }
    // A value of another type is no record either.
    test::RegistrySandbox registry(HKEY_LOCAL_MACHINE);
    registry.SetDword(kRecord, setting::kPackageDigest, 1);
    registry.SetString(kRecord, setting::kPackageEtag, L"\"v1\"");
    EXPECT_FALSE(ReadPlacedPackage(L"vel_client.exe"));
}

}  // namespace
}  // namespace vel
