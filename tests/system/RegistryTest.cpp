// The registry handle against the real registry, with HKLM redirected into a test key.

#include "system/Registry.h"

#include <gtest/gtest.h>

#include "support/RegistrySandbox.h"
#include "support/Places.h"
#include "system/Error.h"
#include "texts/Texts.h"

namespace vel {
namespace {

const std::wstring& kKey = test::kSettingsKey;

class RegistryTest : public testing::Test {
protected:
    Registry Open(const std::wstring& path = kKey, bool create = true) {
        Registry key(RegistryView::Shared32Bit);
        key.root = HKEY_LOCAL_MACHINE;
        key.OpenKey(path, create);
        return key;
    }
    test::RegistrySandbox sandbox{HKEY_LOCAL_MACHINE};
};

struct ReadCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    const wchar_t* expected;  // null: raises
    const char* error;
};

// What reading a value of another type than text raises.
const std::string kWrongType = Text(TextId::RegistryValueWrongType, {"value"});

std::vector<BYTE> Wide(std::wstring text, bool terminated = true) {
    if (terminated) text.push_back(L'\0');
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    return {bytes, bytes + text.size() * sizeof(wchar_t)};
}

// The first `count` bytes; the value is written with exactly that length.
std::vector<BYTE> Bytes(std::vector<BYTE> bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

TEST_F(RegistryTest, ReadStringFollowsTheValueType) {
    const ReadCase cases[] = {
        {"plain text", REG_SZ, Wide(L"Клиника 7"), L"Клиника 7", nullptr},
        {"empty text", REG_SZ, Wide(L""), L"", nullptr},
        {"no data at all", REG_SZ, {}, L"", nullptr},
        {"text cut at an embedded NUL", REG_SZ, Wide(std::wstring(L"abc\0def", 7)), L"abc", nullptr},
        {"text without terminator", REG_SZ, Wide(L"xyz", false), L"xyz", nullptr},
        // Odd byte counts: the last character is half there and no terminator follows.
        {"7 bytes, odd", REG_SZ, Bytes(Wide(L"abcd", false), 7), L"abc", nullptr},
        {"9 bytes, odd", REG_SZ, Bytes(Wide(L"abcde", false), 9), L"abcd", nullptr},
        {"21 bytes, odd", REG_SZ, Bytes(Wide(L"Клиника 7, ок", false), 21), L"Клиника 7,", nullptr},
        {"31 bytes, odd", REG_SZ, Bytes(Wide(L"C:\\Program Files\\", false), 31), L"C:\\Program File", nullptr},
        {"1 byte", REG_SZ, {'x'}, L"", nullptr},
        {"odd, cut at an embedded NUL", REG_SZ, Bytes(Wide(std::wstring(L"ab\0cd", 5), false), 9), L"ab", nullptr},
        {"odd expandable text", REG_EXPAND_SZ, Bytes(Wide(L"%TEMP%x", false), 13), L"%TEMP%", nullptr},
        {"expandable text stays unexpanded", REG_EXPAND_SZ, Wide(L"%SystemRoot%\\x"), L"%SystemRoot%\\x", nullptr},
        {"number", REG_DWORD, {1, 0, 0, 0}, nullptr, kWrongType.c_str()},
        {"binary", REG_BINARY, {1, 2, 3}, nullptr, kWrongType.c_str()},
        {"binary without data reads empty", REG_BINARY, {}, L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.SetRaw(kKey, L"value", c.type, c.data.data(), DWORD(c.data.size()));
        Registry key = Open();
        if (c.expected) {
            EXPECT_EQ(key.ReadString(L"value"), c.expected);
        } else {
            try {
                key.ReadString(L"value");
                ADD_FAILURE() << "no error raised";
            } catch (const Error& error) {
                EXPECT_EQ(error.Message(), c.error);
            }
        }
    }
}

TEST_F(RegistryTest, MissingValueOrKeyReadsEmpty) {
    Registry present = Open();
    EXPECT_EQ(present.ReadString(L"absent"), L"");
    Registry absent = Open(L"Software\\Nowhere", false);
    EXPECT_FALSE(absent.HasKey());
    EXPECT_EQ(absent.ReadString(L"id"), L"");
}

TEST_F(RegistryTest, WriteStringStoresTextAndRaisesWithoutKey) {
    Registry key = Open();
    key.WriteString(L"id", L"12345");
    key.WriteString(L"empty", L"");
    EXPECT_EQ(sandbox.GetString(kKey, L"id"), L"12345");
    EXPECT_EQ(sandbox.GetString(kKey, L"empty"), L"");

    Registry absent = Open(L"Software\\Nowhere", false);
    try {
        absent.WriteString(L"test", L"1");
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::RegistryValueNotWritten, {"test"}));
    }
}

TEST_F(RegistryTest, PathsStartAtTheRootOrAtTheOpenKey) {
    sandbox.SetString(L"Software\\A\\B", L"v", L"nested");
    sandbox.SetString(L"B", L"v", L"top");
    Registry key = Open(L"Software\\A", false);
    ASSERT_TRUE(key.HasKey());
    ASSERT_TRUE(key.OpenKey(L"B", false));  // relative to Software\A
    EXPECT_EQ(key.ReadString(L"v"), L"nested");
    ASSERT_TRUE(key.OpenKey(L"\\B", false));  // from the root
    EXPECT_EQ(key.ReadString(L"v"), L"top");
    EXPECT_FALSE(key.OpenKey(L"\\Missing", false));
    EXPECT_EQ(key.ReadString(L"v"), L"top") << "a failed open leaves the handle as it was";
    key.CloseKey();
    ASSERT_TRUE(key.OpenKey(L"Software\\A\\B\\", false)) << "no key open: from the root, trailing backslash";
    EXPECT_EQ(key.ReadString(L"v"), L"nested");
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeTree) {
    sandbox.SetString(L"Software\\KorServer", L"obj", L"1");
    sandbox.SetString(L"Software\\KorServer\\A\\Deep\\Deeper", L"x", L"1");
    sandbox.SetString(L"Software\\KorServer\\B", L"x", L"1");
    sandbox.SetString(L"Software\\KorServer\\C", L"x", L"1");
    sandbox.SetString(L"Software\\Other", L"x", L"1");
    Registry key = Open(L"Software", true);
    EXPECT_TRUE(key.DeleteKey(L"KorServer"));
    EXPECT_FALSE(sandbox.KeyExists(L"Software\\KorServer"));
    EXPECT_TRUE(sandbox.KeyExists(L"Software\\Other"));
    EXPECT_FALSE(key.DeleteKey(L"KorServer")) << "an absent key changes nothing";
}

TEST_F(RegistryTest, DeleteKeyRefusesAPathThatNamesNoKey) {
    // Such a path would stand for the open key or the root itself, with everything below it.
    sandbox.SetString(L"Software\\KorServer\\A", L"x", L"1");
    sandbox.SetString(L"Software\\Other", L"x", L"1");
    for (const wchar_t* path : {L"", L"\\", L"\\\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
        Registry open = Open(L"Software", true);
        EXPECT_FALSE(open.DeleteKey(path));
        Registry none = Open(L"Software", true);
        none.CloseKey();
        EXPECT_FALSE(none.DeleteKey(path));
        EXPECT_TRUE(sandbox.KeyExists(L"Software\\KorServer\\A"));
        EXPECT_TRUE(sandbox.KeyExists(L"Software\\Other"));
    }
}

TEST_F(RegistryTest, KeyThatCannotBeCreatedReadsEmptyAndRefusesWrites) {
    sandbox.MakeReadOnly(kKey);
    Registry key = Open(kKey, true);
    EXPECT_FALSE(key.HasKey());
    EXPECT_EQ(key.ReadString(L"id"), L"");
    EXPECT_THROW(key.WriteString(L"id", L"1"), Error);
}

}  // namespace
}  // namespace vel
