#include "settings/Settings.h"

#include <chrono>
#include <random>
#include <utility>

#include "system/Error.h"

namespace vel {
namespace {

std::uint32_t DrawFromClock() {
    std::mt19937 generator(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<std::uint32_t>(0, kTestNumberLimit - 1)(generator);
}

// Current value name, and the older program's name for the same setting.
constexpr std::pair<const wchar_t*, const wchar_t*> kMigratedValues[] = {
    {setting::kClientCode, setting::kLegacyClientCode},
    {setting::kPassword, setting::kLegacyPassword},
    {setting::kProxyAddress, setting::kProxyAddress},
    {setting::kProxyLogin, setting::kProxyLogin},
    {setting::kProxyPassword, setting::kProxyPassword},
    {setting::kProxyPort, setting::kProxyPort},
    {setting::kFrontDeskFolder, setting::kFrontDeskFolder},
};

}  // namespace

// Both keys are shared with the 32-bit programs of the service, so they live in the
// 32-bit view of the registry.
Settings::Settings()
    : DrawTestNumber(DrawFromClock), SettingsKey(KEY_WOW64_32KEY), LegacySettingsKey(KEY_WOW64_32KEY) {
    SettingsKey.RootKey = HKEY_LOCAL_MACHINE;
    LegacySettingsKey.RootKey = HKEY_LOCAL_MACHINE;
}

void Settings::Open(bool create) {
    // Both paths are below HKLM itself, not below a key opened before.
    SettingsKey.CloseKey();
    LegacySettingsKey.CloseKey();
    SettingsKey.OpenKey(std::wstring(kSettingsKeyPath) + L"\\", create);
    LegacySettingsKey.OpenKey(std::wstring(kLegacySettingsKeyPath) + L"\\", false);
}

bool Settings::DeleteAll() {
    SettingsKey.CloseKey();
    SettingsKey.DeleteKey(kSettingsKeyPath);
    return !SettingsKey.OpenKey(std::wstring(kSettingsKeyPath) + L"\\", false);
}

std::wstring Settings::InitialClientCode() const {
    std::wstring code = SettingsKey.ReadString(setting::kClientCode);
    return code.empty() ? LegacySettingsKey.ReadString(setting::kLegacyClientCode) : code;
}

std::wstring Settings::InitialPassword() const {
    std::wstring password = SettingsKey.ReadString(setting::kPassword);
    return password.empty() ? LegacySettingsKey.ReadString(setting::kLegacyPassword) : password;
}

void Settings::MigrateLegacySettings() {
    for (const auto& [current, legacy] : kMigratedValues) {
        if (SettingsKey.ReadString(current).empty()) {
            SettingsKey.WriteString(current, LegacySettingsKey.ReadString(legacy));
        }
    }
    // The handle then stays at HKLM\Software, where later runs find nothing left to move.
    LegacySettingsKey.CloseKey();
    LegacySettingsKey.OpenKey(L"Software", true);
    LegacySettingsKey.DeleteKey(L"KorServer");
}

bool Settings::TestRegistryAccess() {
    const std::wstring number = std::to_wstring(DrawTestNumber());
    SettingsKey.WriteString(setting::kWriteTest, number);
    if (AfterTestWrite) AfterTestWrite();
    return SettingsKey.ReadString(setting::kWriteTest) == number;
}

bool Settings::RegistryWritable() {
    try {
        return TestRegistryAccess();
    } catch (const Error&) {
        return false;  // a refused write is the same finding as a wrong read-back
    }
}

}  // namespace vel
