// Windows-1251, percent-encoding and Base64.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/WireText.h"

namespace vel::web {
namespace {

// Each case goes through both the UTF-8 and the UTF-16 entry point, so the two must give the same
// bytes for the same text. A character the code page lacks becomes one "?", and so does a code
// point above U+FFFF, which is one surrogate pair in UTF-16 and four bytes in UTF-8. An embedded
// NUL is carried through rather than ending the text.
TEST(Cp1251, EncodesUtf8AndUtf16Alike) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
        std::string cp1251;
    };
    const std::vector<Case> cases = {
        {"ascii", "Abc 09~", u"Abc 09~", "Abc 09~"},
        {"cyrillic", "АЯаяИван", u"АЯаяИван", "\xc0\xdf\xe0\xff\xc8\xe2\xe0\xed"},
        {"yo and the upper half", "Ёё№€«»—", u"Ёё№€«»—", "\xa8\xb8\xb9\x88\xab\xbb\x97"},
        {"ukrainian and serbian", "ЇїЄєҐґЂђ", u"ЇїЄєҐґЂђ", "\xaf\xbf\xaa\xba\xa5\xb4\x80\x90"},
        {"not in the code page", "äß中", u"äß中", "???"},
        {"outside the BMP", "a\xf0\x9f\x98\x80z", u"a\U0001F600z", "a?z"},
        {"nul kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        // Names the failing case, since the two checks below look the same for every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
        EXPECT_EQ(Utf16ToCp1251(c.utf16), c.cp1251);
    }
}

TEST(Cp1251, MalformedInputBecomesQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1251("a\xff"
                           "b"),
              "a?b");
    EXPECT_EQ(Utf8ToCp1251("\xd0"), "?");            // cut-off sequence
    EXPECT_EQ(Utf8ToCp1251("\xc0\x80"), "??");       // overlong NUL
    EXPECT_EQ(Utf8ToCp1251("\xed\xa0\x80"), "???");  // encoded surrogate
    EXPECT_EQ(Utf16ToCp1251(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");
    EXPECT_EQ(Utf16ToCp1251(std::u16string{char16_t(0xDC00)}), "?");
}

// The loop starts at 1, so byte 0 is left out. 0x98 decodes to a fixed three-byte sequence
// instead, so it cannot round-trip.
TEST(Cp1251, EveryAssignedByteSurvivesTheRoundTrip) {
    // Catches a wrong entry of the code page table in either direction.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;  // unassigned
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << "byte " << b;
    }
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xef\xbf\xbd");
}

// The same words come in once as UTF-8 and once as single code page bytes. Valid UTF-8 is returned
// as it is, and anything else is decoded as Windows-1251, so both lines give the same result.
TEST(PeerText, KeepsUtf8AndReadsTheRestAsCp1251) {
    EXPECT_EQ(PeerTextToUtf8("Не найдено"), "Не найдено");
    EXPECT_EQ(PeerTextToUtf8("\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee"), "Не найдено");
}

// Only letters, digits and "-._~" pass through. Every other byte, "%" itself, NUL and high bytes
// included, becomes "%" and two uppercase hex digits: space 0x20 gives "%20".
TEST(PercentEncode, OnlyUnreservedBytesStayAsTheyAre) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"\r\n", "%0D%0A"},
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"#x", "%23x"},
        {"\\", "%5C"},
        {"/?%", "%2F%3F%25"},
        {"\xc8\xe2\xe0\xed", "%C8%E2%E0%ED"},
        {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

// Each 3 input bytes give 4 characters, and 1 or 2 leftover bytes give "==" or "=". For example,
// "fooba" is "Zm9v" for "foo", then "YmE=" for "ba". The last case checks that indices 62 and 63
// use "+" and "/".
TEST(Base64, StandardAlphabetWithPadding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Base64Encode(in), out) << in;
}

}  // namespace
}  // namespace vel::web
