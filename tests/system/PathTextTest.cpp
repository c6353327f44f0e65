// Paths as texts: the program's own path in each form the system hands it over, and names
// joined to folders with one backslash.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "system/PathText.h"
#include "system/WideText.h"

namespace vel {
namespace {

TEST(PathText, PlainPathOfEachFormTheSystemGives) {
    const struct {
        std::wstring given, plain;
    } cases[] = {
        // A share, in the long form (what GetModuleFileNameW gave a program started from one),
        // the object manager's and the device form, "UNC" in any case.
        {L"\\\\?\\UNC\\server\\deploy\\velsetup.exe", L"\\\\server\\deploy\\velsetup.exe"},
        {L"\\\\?\\unc\\server\\deploy\\velsetup.exe", L"\\\\server\\deploy\\velsetup.exe"},
        {L"\\??\\UNC\\server\\deploy\\velsetup.exe", L"\\\\server\\deploy\\velsetup.exe"},
        {L"\\\\.\\UNC\\server\\deploy\\velsetup.exe", L"\\\\server\\deploy\\velsetup.exe"},
        // A drive's path (a mapped drive's alike) in the long forms.
        {L"\\\\?\\C:\\deploy\\velsetup.exe", L"C:\\deploy\\velsetup.exe"},
        {L"\\\\?\\z:\\velsetup.exe", L"z:\\velsetup.exe"},
        {L"\\??\\Z:\\deploy\\velsetup.exe", L"Z:\\deploy\\velsetup.exe"},
        {L"\\\\.\\C:\\deploy\\velsetup.exe", L"C:\\deploy\\velsetup.exe"},
        // Already plain: a share, a mapped drive, a local drive.
        {L"\\\\server\\deploy\\velsetup.exe", L"\\\\server\\deploy\\velsetup.exe"},
        {L"Z:\\deploy\\velsetup.exe", L"Z:\\deploy\\velsetup.exe"},
        {L"C:\\Program Files\\Vel Setup\\velsetup.exe", L"C:\\Program Files\\Vel Setup\\velsetup.exe"},
        // No plain form: kept as they are.
        {L"\\\\?\\Volume{5d7a3e2b-9c41-4f0e-8b6d-1a2c3e4f5061}\\velsetup.exe",
         L"\\\\?\\Volume{5d7a3e2b-9c41-4f0e-8b6d-1a2c3e4f5061}\\velsetup.exe"},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\velsetup.exe",
         L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\velsetup.exe"},
        {L"\\\\.\\pipe\\velsetup", L"\\\\.\\pipe\\velsetup"},
        {L"\\\\?\\UNC\\", L"\\\\?\\UNC\\"},
        {L"\\\\?\\UNCserver\\share", L"\\\\?\\UNCserver\\share"},
        {L"\\\\?\\CC:\\x", L"\\\\?\\CC:\\x"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainPath(c.given), c.plain) << Narrow(c.given);
}

// The program's own path: every form above, and the share's path that Wine hands a program
// started from one ("UNC\server\share\...", the object manager's form without its "\??\").
TEST(PathText, PlainProgramPathOfEachForm) {
    const struct {
        std::wstring given, plain;
    } cases[] = {
        {L"UNC\\vel-server\\deploy\\velsetup.exe", L"\\\\vel-server\\deploy\\velsetup.exe"},
        {L"unc\\vel-server\\deploy\\velsetup.exe", L"\\\\vel-server\\deploy\\velsetup.exe"},
        {L"\\\\?\\UNC\\vel-server\\deploy\\velsetup.exe", L"\\\\vel-server\\deploy\\velsetup.exe"},
        {L"\\??\\UNC\\vel-server\\deploy\\velsetup.exe", L"\\\\vel-server\\deploy\\velsetup.exe"},
        {L"\\\\?\\C:\\deploy\\velsetup.exe", L"C:\\deploy\\velsetup.exe"},
        {L"\\\\vel-server\\deploy\\velsetup.exe", L"\\\\vel-server\\deploy\\velsetup.exe"},
        {L"Z:\\velsetup.exe", L"Z:\\velsetup.exe"},
        {L"UNC\\", L"UNC\\"},
        {L"UNCLE\\velsetup.exe", L"UNCLE\\velsetup.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainProgramPath(c.given), c.plain) << Narrow(c.given);
}

TEST(PathText, JoinPathPutsOneBackslashBetween) {
    const struct {
        std::wstring folder, name, joined;
    } cases[] = {
        {L"c:\\velserver\\", L"vel_client.exe", L"c:\\velserver\\vel_client.exe"},
        {L"c:\\velserver", L"vel_client.exe", L"c:\\velserver\\vel_client.exe"},
        {L"c:\\velserver\\\\", L"vel_client.exe", L"c:\\velserver\\vel_client.exe"},
        {L"c:\\velserver\\", L"\\vel_client.exe", L"c:\\velserver\\vel_client.exe"},
        {L"C:\\", L"velsetup.log", L"C:\\velsetup.log"},
        {L"C:", L"velsetup.log", L"C:\\velsetup.log"},
        {L"\\\\server\\deploy\\", L"velsetup.ini", L"\\\\server\\deploy\\velsetup.ini"},
        {L"\\\\server\\deploy", L"velsetup.ini", L"\\\\server\\deploy\\velsetup.ini"},
        {L"\\\\?\\UNC\\server\\deploy\\", L"velsetup.ini", L"\\\\?\\UNC\\server\\deploy\\velsetup.ini"},
        {L"c:\\velserver\\", L"a\\b.txt", L"c:\\velserver\\a\\b.txt"},
        {L"", L"velsetup.ini", L"velsetup.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << Narrow(c.folder) << " + " << Narrow(c.name);
}

// A file's folder and name, wherever a path of it is taken apart.
TEST(PathText, SplitFilePathAtTheLastSeparator) {
    const struct {
        std::wstring path, folder, name;
    } cases[] = {
        {L"C:\\velserver\\serv.bat", L"C:\\velserver\\", L"serv.bat"},
        {L"C:/velserver/serv.bat", L"C:/velserver/", L"serv.bat"},
        {L"\\\\server\\deploy\\vel\\velsetup.ini", L"\\\\server\\deploy\\vel\\", L"velsetup.ini"},
        {L"C:\\velserver\\", L"C:\\velserver\\", L""},
        {L"C:vel_client.exe", L"C:", L"vel_client.exe"},
        {L"C:\\vel_client.exe", L"C:\\", L"vel_client.exe"},
        {L"serv.bat", L"", L"serv.bat"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        const FilePathParts parts = SplitFilePath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << Narrow(c.path);
        EXPECT_EQ(parts.name, c.name) << Narrow(c.path);
        EXPECT_EQ(parts.folder + parts.name, c.path);
    }
}

// A folder handed to the system or a command line without the final backslashes, a drive's
// root keeping its own.
TEST(PathText, WithoutFinalBackslashKeepsADrivesRoot) {
    const struct {
        std::wstring given, plain;
    } cases[] = {
        {L"C:\\velserver\\", L"C:\\velserver"},         {L"C:\\velserver\\\\/", L"C:\\velserver"},
        {L"C:\\velserver", L"C:\\velserver"},           {L"C:\\", L"C:\\"},
        {L"\\\\server\\share\\", L"\\\\server\\share"}, {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutFinalBackslash(c.given), c.plain) << Narrow(c.given);
}

TEST(PathText, WithFinalBackslashEndsInExactlyOne) {
    const struct {
        std::wstring given, ended;
    } cases[] = {
        {L"c:\\velserver", L"c:\\velserver\\"},
        {L"c:\\velserver\\", L"c:\\velserver\\"},
        {L"c:\\velserver\\\\\\", L"c:\\velserver\\"},
        {L"C:\\", L"C:\\"},
        {L"C:", L"C:\\"},
        {L"\\\\server\\share", L"\\\\server\\share\\"},
        {L"\\\\?\\C:\\Вел сервер", L"\\\\?\\C:\\Вел сервер\\"},
        {L"\\\\", L"\\\\"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithFinalBackslash(c.given), c.ended) << Narrow(c.given);
        EXPECT_EQ(WithFinalBackslash(Narrow(c.given)), Narrow(c.ended)) << Narrow(c.given);
    }
}

// A service's command line as it must be registered: quoted where its program's path holds a
// space, and left alone where quotes would change nothing or it cannot tell where the program ends.
TEST(PathText, QuotedServiceCommandQuotesOnlyAnUnquotedProgramPathWithASpace) {
    const struct {
        std::wstring registered;
        std::optional<std::wstring> quoted;
    } cases[] = {
        {L"C:\\Vel server\\vel_service.exe", L"\"C:\\Vel server\\vel_service.exe\""},
        {L"D:\\Vel\\Программы Вел\\VEL_SERVICE.EXE", L"\"D:\\Vel\\Программы Вел\\VEL_SERVICE.EXE\""},
        {L"C:\\Vel server\\vel_service.exe -service x", L"\"C:\\Vel server\\vel_service.exe\" -service x"},
        // The program ends at the first ".exe" that a space or the end follows, as the system reads it.
        {L"C:\\a.exe folder\\vel_service.exe", std::nullopt},
        {L"C:\\my.executables\\Vel server\\vel_service.exe", L"\"C:\\my.executables\\Vel server\\vel_service.exe\""},
        {L"\"C:\\Vel server\\vel_service.exe\"", std::nullopt},  // quoted already
        {L"C:\\velserver\\vel_service.exe", std::nullopt},       // no space
        {L"C:\\velserver\\vel_service.exe -a b", std::nullopt},  // the spaces are the arguments'
        {L"C:\\Vel server\\vel_service", std::nullopt},          // no end to tell
        {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.registered));
        EXPECT_EQ(QuotedServiceCommand(c.registered), c.quoted);
    }
}

TEST(PathText, ServiceProgramOnlyTakesAPathAloneOrQuotedWhole) {
    const struct {
        std::wstring registered, program;
    } cases[] = {
        {L"C:\\velserver\\vel_service.exe", L"C:\\velserver\\vel_service.exe"},
        {L"C:\\Vel server\\vel_service.exe", L"C:\\Vel server\\vel_service.exe"},  // as stored
        {L"\"C:\\Vel server\\vel_service.exe\"", L"C:\\Vel server\\vel_service.exe"},
        {L"\"C:\\Vel server\\vel_service.exe\" -service", L""},
        {L"\"C:\\Vel server\\vel_service.exe", L""},
        {L"\"", L""},
        {L"C:\\a\"b\\x.exe", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.registered));
        EXPECT_EQ(ServiceProgramOnly(c.registered), c.program);
    }
}

}  // namespace
}  // namespace vel
