#include "system/InstallerProducts.h"

#include <windows.h>

#include <msi.h>

namespace vel {

std::optional<std::wstring> InstalledProductOf(const std::wstring& upgradeCode) {
    wchar_t product[39] = {};
    if (MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, 0, product) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(product);
}

}  // namespace vel
