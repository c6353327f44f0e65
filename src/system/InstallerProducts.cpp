#include "system/InstallerProducts.h"

#include <windows.h>

#include <msi.h>

namespace vel {

std::optional<std::wstring> InstalledProductOf(const std::wstring& upgradeCode) {
    wchar_t product[39] = {};
    if (MsiEnumRelatedProductsW(upgradeCode.c_str(), 0, 0, product) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(product);
}

std::wstring InstalledComponentPath(const std::wstring& product, const std::wstring& component) {
    DWORD size = 0;
    if (MsiGetComponentPathW(product.c_str(), component.c_str(), nullptr, &size) != INSTALLSTATE_LOCAL) return {};
    std::wstring path(++size, L'\0');
    if (MsiGetComponentPathW(product.c_str(), component.c_str(), path.data(), &size) != INSTALLSTATE_LOCAL) return {};
    path.resize(size);
    return path;
}

}  // namespace vel
