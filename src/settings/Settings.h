#pragma once
// The wizard's settings: text values under HKLM\Software\VelServer, the one-way migration
// from the older program's key HKLM\Software\KorServer, and the write test at start.

#include <cstdint>
#include <functional>
#include <string>

#include "system/Registry.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {

// The settings key and its values, as the service's programs read them; each name is spelled
// here and nowhere else.
inline constexpr const wchar_t* kSettingsKeyPath = L"Software\\VelServer";
inline constexpr const wchar_t* kLegacySettingsKeyPath = L"Software\\KorServer";
namespace setting {
inline constexpr const wchar_t* kClientCode = L"id";
inline constexpr const wchar_t* kPassword = L"pass";
inline constexpr const wchar_t* kProxyAddress = L"proxy";
inline constexpr const wchar_t* kProxyLogin = L"proxylogin";
inline constexpr const wchar_t* kProxyPassword = L"proxypass";
inline constexpr const wchar_t* kProxyPort = L"proxyport";
inline constexpr const wchar_t* kInstallFolder = L"service_path";
inline constexpr const wchar_t* kFrontDeskFolder = L"path";
inline constexpr const wchar_t* kWriteTest = L"test";
// The thumbprint of the certificate that must have signed every package (upper-case hex); none
// when empty or absent.
inline constexpr const wchar_t* kSigner = L"signer";
// Whether the login and every package go inside TLS to the service ("yes"); plain HTTP when
// absent or anything else.
inline constexpr const wchar_t* kHttps = L"https";
// The driver package's last installation (REG_SZ): its installer's exit code in decimal ("0",
// "3010", "1603"...; "1618" also when the installation under way did not end in time),
// kDriverPending while it waits for the Windows Installer package's own installation to end, or
// kDriverFailed when its installer could not be started or did not end. Consoles' detection
// rules and the next run read it.
inline constexpr const wchar_t* kDriverInstall = L"driver_install";
inline constexpr const wchar_t* kDriverPending = L"pending";
inline constexpr const wchar_t* kDriverFailed = L"failed";
// The driver's answer of the last installation that stored its answers ("yes" or "no"), which a
// later run without that answer keeps.
inline constexpr const wchar_t* kDriverChoice = L"setup_driver";
inline constexpr const wchar_t* kYes = L"yes";
inline constexpr const wchar_t* kNo = L"no";
// How the last unattended run ended, for inventory and detection rules: its exit code (REG_DWORD),
// when it ended (REG_SZ, local time, ISO 8601) and the program's version (REG_SZ).
inline constexpr const wchar_t* kSetupExitCode = L"setup_exit_code";
inline constexpr const wchar_t* kSetupRunTime = L"setup_run_time";
inline constexpr const wchar_t* kSetupVersion = L"setup_version";
// Each package as the last run placed it, in a key of its own below the settings key
// (kPlacedPackagesKey\<its file name>), apart from the values the service's programs read: the
// SHA-256 of the file placed (kPackageDigest, 64 hexadecimal digits, written last) and what the
// file host named it by (kPackageEtag, kPackageLastModified, each empty when not given). The next
// unattended run asks for the package only if it changed, once the file is still that one.
inline constexpr const wchar_t* kPlacedPackagesKey = L"packages";
inline constexpr const wchar_t* kPackageDigest = L"sha256";
inline constexpr const wchar_t* kPackageEtag = L"etag";
inline constexpr const wchar_t* kPackageLastModified = L"last_modified";
// The older program's names where they differ.
inline constexpr const wchar_t* kLegacyClientCode = L"obj";
inline constexpr const wchar_t* kLegacyPassword = L"key";
}  // namespace setting

// Shown when the number written as "test" does not read back; the lines are joined by a
// single carriage return.
inline const std::wstring kNoRegistryAccessMessage = Widen(Text(TextId::NoRegistryAccessBox));

// Numbers of the write test are drawn uniformly from [0, kTestNumberLimit).
inline constexpr std::uint32_t kTestNumberLimit = 1410065408;

class Settings {
public:
    Settings();

    // Opens (and, unless only reading, creates) the settings key and opens the legacy key.
    // Never raises; without a key every value reads as empty text.
    void Open(bool create = true);

    // Deletes the settings key with everything in it; true when it is gone afterwards.
    bool DeleteAll();

    // The client code and password shown at start: the stored ones, or, where those are
    // empty, the older program's. Nothing is written.
    std::wstring InitialClientCode() const;
    std::wstring InitialPassword() const;

    std::wstring Read(const std::wstring& name) const { return settingsKey.ReadString(name); }
    void Write(const std::wstring& name, const std::wstring& value) { settingsKey.WriteString(name, value); }

    // Copies the older program's values into empty current ones, then deletes its key.
    void MigrateLegacySettings();

    // Writes a fresh random number as "test" and reads it back. False when the read-back
    // differs; raises when the write fails.
    bool TestRegistryAccess();
    // The same test for runs without a window, a refused write counting as a failed test.
    bool RegistryWritable();

    // Source of the write test's numbers; a clock-seeded uniform draw unless replaced.
    std::function<std::uint32_t()> drawTestNumber;
    // Runs between the write and the read-back of the test, where another program (a second
    // wizard started at the same time) could change the value. Tests play that program.
    std::function<void()> afterTestWrite;

    Registry settingsKey;
    Registry legacySettingsKey;
};

}  // namespace vel
