// The settings store: opening, the start-up fill, migration from the older program's key,
// and the write test, on the real registry redirected into a test key.

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include "support/RegistrySandbox.h"
#include "support/Places.h"
#include "system/Error.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// References to the sandbox's own key names, so the tests read and write the very paths that Open
// creates and migration removes.
const std::wstring& kCurrent = test::kSettingsKey;
const std::wstring& kLegacy = test::kLegacySettingsKey;
// The current key's value names that must all still exist after a second migration.
const wchar_t* const kMigrated[] = {L"id", L"pass", L"proxy", L"proxylogin", L"proxypass", L"proxyport", L"path"};

class SettingsTest : public testing::Test {
protected:
    // A fixture member, built before each test body and destroyed after it.
    test::RegistrySandbox sandbox{HKEY_LOCAL_MACHINE};
};

// With neither key present, Open creates the current key, opens no legacy key, and both start-up
// fields come back empty.
TEST_F(SettingsTest, FirstStartMakesTheKeyAndFillsNothing) {
    Settings settings;
    settings.Open();
    EXPECT_TRUE(sandbox.KeyExists(kCurrent));
    EXPECT_FALSE(settings.legacySettingsKey.HasKey());
    EXPECT_EQ(settings.InitialClientCode(), L"");
    EXPECT_EQ(settings.InitialPassword(), L"");
}

// id exists but is empty, so the client code falls back to the legacy obj "777"; pass is
// non-empty, so its legacy key is not used; the current id stays empty because the fill only
// reads.
TEST_F(SettingsTest, StartUpFillPrefersCurrentValuesAndWritesNothing) {
    sandbox.SetString(kCurrent, L"id", L"");
    sandbox.SetString(kCurrent, L"pass", L"secret");
    sandbox.SetString(kLegacy, L"obj", L"777");
    sandbox.SetString(kLegacy, L"key", L"old");
    Settings settings;
    settings.Open();
    EXPECT_EQ(settings.InitialClientCode(), L"777") << "empty id falls back to the legacy obj";
    EXPECT_EQ(settings.InitialPassword(), L"secret");
    EXPECT_EQ(sandbox.GetString(kCurrent, L"id"), L"") << "the fill writes nothing";
}

// Each row pairs a current value with its legacy name; a current value is replaced only when it is
// absent or empty, and where both are missing an empty value is written.
TEST_F(SettingsTest, MigrationCopiesOnlyIntoEmptyValuesAndDeletesTheLegacyKey) {
    // Current value (null: absent), legacy value (null: absent), value after migration.
    const struct {
        const wchar_t* name;
        const wchar_t* legacyName;
        const wchar_t* current;
        const wchar_t* legacy;
        const wchar_t* expected;
    } cases[] = {
        {L"id", L"obj", L"5001", L"4000", L"5001"},             // non-empty current kept
        {L"pass", L"key", nullptr, L"pw", L"pw"},               // absent current copied
        {L"proxy", L"proxy", L"", L"10.0.0.1", L"10.0.0.1"},    // empty current copied
        {L"proxylogin", L"proxylogin", nullptr, nullptr, L""},  // nothing anywhere: empty written
        {L"proxypass", L"proxypass", nullptr, L"", L""},
        {L"proxyport", L"proxyport", L"3128", L"8080", L"3128"},
        {L"path", L"path", nullptr, L"C:\\Регистратура", L"C:\\Регистратура"},
    };
    // Null entries are not written at all, so migration sees a missing value, not an empty one.
    for (const auto& c : cases) {
        if (c.current) sandbox.SetString(kCurrent, c.name, c.current);
        if (c.legacy) sandbox.SetString(kLegacy, c.legacyName, c.legacy);
    }
    // A key two levels below the legacy key, so that deleting the legacy key must take its subkeys
    // too.
    sandbox.SetString(kLegacy + L"\\Sub\\Deeper", L"x", L"1");
    sandbox.SetString(kCurrent, L"service_path", L"");

    Settings settings;
    settings.Open();
    settings.MigrateLegacySettings();

    for (const auto& c : cases) {
        EXPECT_EQ(sandbox.GetString(kCurrent, c.name), c.expected) << "value " << testing::PrintToString(c.name);
    }
    EXPECT_EQ(sandbox.GetString(kCurrent, L"service_path"), L"") << "service_path takes no part";
    EXPECT_FALSE(sandbox.KeyExists(kLegacy)) << "the legacy key goes with everything below it";
    // The parent Software key must survive the removal of the legacy key.
    EXPECT_TRUE(sandbox.KeyExists(L"Software"));
}

// After the first migration deletes the legacy key, a second one finds no obj, so the id that
// Write emptied stays empty and every migrated value remains.
TEST_F(SettingsTest, SecondMigrationReadsUnderSoftwareAndKeepsValues) {
    sandbox.SetString(kLegacy, L"obj", L"4000");
    Settings settings;
    settings.Open();
    settings.MigrateLegacySettings();
    settings.Write(L"id", L"");
    settings.MigrateLegacySettings();  // the legacy handle now stands at HKLM\Software
    EXPECT_EQ(sandbox.GetString(kCurrent, L"id"), L"") << "no obj under HKLM\\Software: empty stays empty";
    for (const wchar_t* name : kMigrated) EXPECT_TRUE(sandbox.ValueExists(kCurrent, name)) << name;
}

TEST_F(SettingsTest, WriteTestWritesTheDrawnNumberAndLeavesIt) {
    Settings settings;
    // A fixed draw makes the written text predictable: kTestNumberLimit - 1 is the highest number
    // the range allows, stored as its decimal text.
    settings.drawTestNumber = [] { return kTestNumberLimit - 1; };
    settings.Open();
    EXPECT_TRUE(settings.TestRegistryAccess());
    EXPECT_EQ(sandbox.GetString(kCurrent, L"test"), L"1410065407");
}

// Uses the default draw, not a replaced one; each of a thousand results must stay below
// kTestNumberLimit.
TEST_F(SettingsTest, ClockSeededNumbersStayInRange) {
    Settings settings;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t n = settings.drawTestNumber();
        ASSERT_LT(n, kTestNumberLimit);
    }
}

// With the current key read-only, Open leaves settingsKey without a handle, yet the legacy key
// still fills the field; the write test raises on "test", and migration raises on "id", its first
// value, before it deletes the legacy key.
TEST_F(SettingsTest, WithoutRightsWritesRaiseAndMigrationStopsAtTheFirst) {
    sandbox.MakeReadOnly(kCurrent);
    sandbox.SetString(kLegacy, L"obj", L"4000");
    Settings settings;
    settings.Open();
    EXPECT_FALSE(settings.settingsKey.HasKey());
    EXPECT_EQ(settings.InitialClientCode(), L"4000") << "the legacy key still fills the field";
    try {
        settings.TestRegistryAccess();
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::RegistryValueNotWritten, {"test"}));
    }
    try {
        settings.MigrateLegacySettings();
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::RegistryValueNotWritten, {"id"}));
    }
    EXPECT_TRUE(sandbox.KeyExists(kLegacy)) << "the migration stopped before deleting";
}

// id is non-empty, so it is kept and migration goes on to pass, where a DWORD instead of text
// raises RegistryValueWrongType naming "pass".
TEST_F(SettingsTest, NumberWhereTextIsExpectedStopsTheMigration) {
    sandbox.SetString(kCurrent, L"id", L"1");
    sandbox.SetDword(kCurrent, L"pass", 42);
    Settings settings;
    settings.Open();
    try {
        settings.MigrateLegacySettings();
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::RegistryValueWrongType, {"pass"}));
    }
}

}  // namespace
}  // namespace vel
