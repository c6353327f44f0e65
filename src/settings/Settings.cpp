#include "settings/Settings.h"

#include <chrono>
#include <random>
#include <utility>

#include "system/Error.h"

namespace vel {
namespace {

std::uint32_t DrawFromClock() {
    std::mt19937 generator(
        static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<std::uint32_t>(0, kTestNumberLimit - 1)(generator);
}

// Current value name, and the older program's name for the same setting.
constexpr std::pair<const wchar_t*, const wchar_t*> kMigratedValues[] = {
    {setting::kClientCode, setting::kLegacyClientCode},     {setting::kPassword, setting::kLegacyPassword},
    {setting::kProxyAddress, setting::kProxyAddress},       {setting::kProxyLogin, setting::kProxyLogin},
    {setting::kProxyPassword, setting::kProxyPassword},     {setting::kProxyPort, setting::kProxyPort},
    {setting::kFrontDeskFolder, setting::kFrontDeskFolder},
};

}  // namespace

// Both keys are shared with the 32-bit programs of the service, so they live in the
// 32-bit view of the registry.
Settings::Settings()
    : drawTestNumber(DrawFromClock),
      settingsKey(RegistryView::Shared32Bit),
      legacySettingsKey(RegistryView::Shared32Bit) {
    settingsKey.root = HKEY_LOCAL_MACHINE;
    legacySettingsKey.root = HKEY_LOCAL_MACHINE;
}

void Settings::Open(bool create) {
    // Both paths are below HKLM itself, not below a key opened before.
    settingsKey.CloseKey();
    legacySettingsKey.CloseKey();
    settingsKey.OpenKey(std::wstring(kSettingsKeyPath) + L"\\", create);
    legacySettingsKey.OpenKey(std::wstring(kLegacySettingsKeyPath) + L"\\", false);
}

bool Settings::DeleteAll() {
    settingsKey.CloseKey();
    settingsKey.DeleteKey(kSettingsKeyPath);
    return !settingsKey.OpenKey(std::wstring(kSettingsKeyPath) + L"\\", false);
}

std::wstring Settings::InitialClientCode() const {
    std::wstring code = settingsKey.ReadString(setting::kClientCode);
    return code.empty() ? legacySettingsKey.ReadString(setting::kLegacyClientCode) : code;
}

std::wstring Settings::InitialPassword() const {
    std::wstring password = settingsKey.ReadString(setting::kPassword);
    return password.empty() ? legacySettingsKey.ReadString(setting::kLegacyPassword) : password;
}

void Settings::MigrateLegacySettings() {
    for (const auto& [current, legacy] : kMigratedValues) {
        if (settingsKey.ReadString(current).empty()) {
            settingsKey.WriteString(current, legacySettingsKey.ReadString(legacy));
        }
    }
    // The handle then stays at HKLM\Software, where later runs find nothing left to move.
    legacySettingsKey.CloseKey();
    legacySettingsKey.OpenKey(L"Software", true);
    legacySettingsKey.DeleteKey(L"KorServer");
}

bool Settings::TestRegistryAccess() {
    const std::wstring number = std::to_wstring(drawTestNumber());
    settingsKey.WriteString(setting::kWriteTest, number);
    if (afterTestWrite) afterTestWrite();
    return settingsKey.ReadString(setting::kWriteTest) == number;
}

bool Settings::RegistryWritable() {
    try {
        return TestRegistryAccess();
    } catch (const Error&) {
        return false;  // a refused write is the same finding as a wrong read-back
    }
}

}  // namespace vel
