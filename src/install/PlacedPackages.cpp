#include "install/PlacedPackages.h"

#include <algorithm>

#include "settings/Settings.h"
#include "system/Error.h"
#include "system/Registry.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

constexpr std::size_t kDigestLength = 64;

// The package's record key below the settings key, in the settings' view.
std::wstring RecordPath(const std::wstring& fileName) {
    return std::wstring(kSettingsKeyPath) + L"\\" + setting::kPlacedPackagesKey + L"\\" + fileName;
}

Registry SettingsRoot() {
    Registry key(RegistryView::Shared32Bit);
    key.root = HKEY_LOCAL_MACHINE;
    return key;
}

bool IsDigest(const std::string& text) {
    return text.size() == kDigestLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::optional<PlacedPackage> ReadPlacedPackage(const std::wstring& fileName) {
    Registry key = SettingsRoot();
    if (!key.OpenKey(RecordPath(fileName), false)) return std::nullopt;
    PlacedPackage placed;
    try {
        placed = {.digest = Narrow(key.ReadString(setting::kPackageDigest)),
                  .validators = {.etag = Narrow(key.ReadString(setting::kPackageEtag)),
                                 .lastModified = Narrow(key.ReadString(setting::kPackageLastModified))}};
    } catch (const Error&) {
        return std::nullopt;  // a value of another type: no record to go by, the package comes whole
    }
    if (!IsDigest(placed.digest) || !web::AsksConditionally(placed.validators)) return std::nullopt;
    return placed;
}

void ForgetPlacedPackage(const std::wstring& fileName) {
    Registry key = SettingsRoot();
    if (!key.OpenKey(RecordPath(fileName), false)) return;
    key.CloseKey();
    key.DeleteKey(RecordPath(fileName));
    if (key.OpenKey(RecordPath(fileName), false)) {
        throw Error(Text(TextId::RegistryValueNotWritten, {Narrow(RecordPath(fileName))}));
    }
}

bool StorePlacedPackage(const std::wstring& fileName, const PlacedPackage& placed) {
    if (!web::AsksConditionally(placed.validators) || !IsDigest(placed.digest)) return true;
    Registry key = SettingsRoot();
    if (!key.OpenKey(RecordPath(fileName), true)) return false;
    try {
        key.WriteString(setting::kPackageEtag, Widen(placed.validators.etag));
        key.WriteString(setting::kPackageLastModified, Widen(placed.validators.lastModified));
        key.WriteString(setting::kPackageDigest, Widen(placed.digest));
    } catch (const Error&) {
        return false;  // said by the caller; the record has no digest, or the old one the new file does not match
    }
    return true;
}

}  // namespace vel
