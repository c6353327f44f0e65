#pragma once
// The person's answers kept in the settings: what each front end stores at the point its order
// of steps says, and what the pages start with on a later run.

#include <string>

#include "settings/Settings.h"

namespace vel {

struct LoginAnswers;

// The client code and password stored ("id", "pass").
void StoreClientCode(Settings& settings, const LoginAnswers& answers);
// The proxy answers stored, once a login through them was accepted.
void StoreProxyAnswers(Settings& settings, const LoginAnswers& answers);
// The packages' signer's thumbprint stored (empty: none).
void StoreSigner(Settings& settings, const std::string& thumbprint);
// The stored one, as the run takes it: upper case without spaces where it is a thumbprint at
// all, else as stored (which no certificate matches); empty for none.
std::string StoredSigner(const Settings& settings);
// Whether the service is spoken to inside TLS, stored (setting::kHttps).
void StoreHttps(Settings& settings, bool https);
bool StoredHttps(const Settings& settings);
// The install and front-desk folders stored.
void StoreFolders(Settings& settings, const std::wstring& installFolder, const std::wstring& frontDeskFolder);
// The driver's answer stored (setting::kDriverChoice), for a later run that does not give it.
void StoreDriverChoice(Settings& settings, bool withDriver);

// The install folder that the install page starts with: the stored one, else the default.
std::wstring StoredInstallFolder(const Settings& settings);

}  // namespace vel
