#pragma once
// What Windows Installer knows as installed on this machine.

#include <optional>
#include <string>

namespace vel {

// The product code ("{...}") of an installed package of the given upgrade code (every version
// of a product shares it); nothing when none is installed. Windows Installer's own list of
// related products, as its major upgrades look them up: it goes with the package's
// registration, whatever became of the files.
std::optional<std::wstring> InstalledProductOf(const std::wstring& upgradeCode);

// The full path of the key file of a component of an installed product, as Windows Installer
// installed it; empty when that component of that product is not installed on this machine.
std::wstring InstalledComponentPath(const std::wstring& product, const std::wstring& component);

}  // namespace vel
