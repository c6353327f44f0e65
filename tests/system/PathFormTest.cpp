// The form of a path: one rule for the wide text of the system's calls and the UTF-8 text of
// the switches, read from the path's first characters.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "system/PathText.h"

namespace vel {
namespace {

// UTF-8 of a text of the Basic Multilingual Plane, enough for the cases below.
std::string Utf8(std::wstring_view text) {
    std::string bytes;
    for (const wchar_t ch : text) {
        const auto code = static_cast<unsigned>(ch);
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

TEST(PathForm, EachFormAsWideAndUtf8Text) {
    using enum PathForm;
    const struct {
        std::wstring_view path;
        PathForm form;
        std::optional<PathForm> turned;  // once its forward slashes are backslashes, where that differs
    } cases[] = {
        {L"C:\\velserver", OnDrive, {}},
        {L"z:\\", OnDrive, {}},
        {L"C:\\Программы\\Vel", OnDrive, {}},
        {L"C:velserver", DriveRelative, {}},
        {L"C:", DriveRelative, {}},
        {L"C:..\\vel", DriveRelative, {}},
        {L"\\\\server\\deploy\\velsetup.exe", OnShare, {}},
        {L"\\\\s", OnShare, {}},
        {L"\\\\.server\\share", OnShare, {}},
        {L"\\\\?server\\share", OnShare, {}},
        // The long form, the device form and the object manager's, and their bare marks.
        {L"\\\\?\\C:\\velserver", LongOrDevice, {}},
        {L"\\\\?\\UNC\\server\\share", LongOrDevice, {}},
        {L"\\\\.\\PhysicalDrive0", LongOrDevice, {}},
        {L"\\??\\C:\\velserver", LongOrDevice, {}},
        {L"\\\\?", LongOrDevice, {}},
        {L"\\\\.", LongOrDevice, {}},
        {L"\\\\", NoServer, {}},
        {L"\\\\\\server\\share", NoServer, {}},
        {L"\\velserver", RootRelative, {}},
        {L"\\", RootRelative, {}},
        {L"\\??", RootRelative, {}},
        {L"\\?\\C:\\x", RootRelative, {}},
        {L"velserver", Relative, {}},
        {L"..\\velserver", Relative, {}},
        {L".\\", Relative, {}},
        {L"", Relative, {}},
        {L"C", Relative, {}},
        // Only an ASCII letter names a drive.
        {L"1:\\velserver", Relative, {}},
        {L"Ж:\\velserver", Relative, {}},
        {L"é:", Relative, {}},
        {L"::\\", Relative, {}},
        // Forward slashes separate nothing until they are turned.
        {L"C:/velserver", DriveRelative, OnDrive},
        {L"//server/share", Relative, OnShare},
        {L"/\\server\\share", Relative, OnShare},
        {L"\\/server", RootRelative, OnShare},
        {L"//?/C:/velserver", Relative, LongOrDevice},
        {L"///", Relative, NoServer},
        {L"/velserver", Relative, RootRelative},
        {L"vel/server", Relative, {}},
    };
    for (const auto& c : cases) {
        const std::string utf8 = Utf8(c.path);
        const PathForm turned = c.turned.value_or(c.form);
        EXPECT_EQ(FormOf(c.path), c.form) << utf8;
        EXPECT_EQ(FormOf(utf8), c.form) << utf8;
        EXPECT_EQ(FormOf(WithBackslashes(c.path)), turned) << utf8;
        EXPECT_EQ(FormOf(WithBackslashes(utf8)), turned) << utf8;
    }
}

}  // namespace
}  // namespace vel
