#include "install/StoredAnswers.h"

#include "install/InstallFolder.h"
#include "install/Login.h"
#include "install/Thumbprint.h"
#include "system/WideText.h"

namespace vel {

void StoreClientCode(Settings& settings, const LoginAnswers& answers) {
    settings.Write(setting::kClientCode, answers.clientCode);
    settings.Write(setting::kPassword, answers.password);
}

void StoreProxyAnswers(Settings& settings, const LoginAnswers& answers) {
    settings.Write(setting::kProxyAddress, answers.proxyAddress);
    settings.Write(setting::kProxyLogin, answers.proxyLogin);
    settings.Write(setting::kProxyPassword, answers.proxyPassword);
    settings.Write(setting::kProxyPort, answers.proxyPort);
}

void StoreFolders(Settings& settings, const std::wstring& installFolder, const std::wstring& frontDeskFolder) {
    settings.Write(setting::kInstallFolder, installFolder);
    settings.Write(setting::kFrontDeskFolder, frontDeskFolder);
}

void StoreDriverChoice(Settings& settings, bool withDriver) {
    settings.Write(setting::kDriverChoice, withDriver ? setting::kYes : setting::kNo);
}

void StoreSigner(Settings& settings, const std::string& thumbprint) {
    settings.Write(setting::kSigner, Widen(thumbprint));
}

std::string StoredSigner(const Settings& settings) {
    const std::string stored = Narrow(settings.Read(setting::kSigner));
    if (stored.find_first_not_of(' ') == std::string::npos) return {};
    return NormalizedThumbprint(stored).value_or(stored);
}

// Written only once it was ever on: a key of a run without it stays as such runs always left it.
void StoreHttps(Settings& settings, bool https) {
    if (!https && !settings.settingsKey.HasValue(setting::kHttps)) return;
    settings.Write(setting::kHttps, https ? setting::kYes : setting::kNo);
}

bool StoredHttps(const Settings& settings) { return settings.Read(setting::kHttps) == setting::kYes; }

std::wstring StoredInstallFolder(const Settings& settings) {
    const std::wstring stored = settings.Read(setting::kInstallFolder);
    return stored.empty() ? kDefaultInstallFolder : stored;
}

}  // namespace vel
