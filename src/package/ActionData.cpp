#include "package/ActionData.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vel::package {
namespace {

constexpr std::array kInstallKeys = {kProgramKey, kPackageKey, kRunKey};
constexpr std::array kUninstallKeys = {kProgramKey, kPackageKey, kRunKey, kProductKey, kUpgradeKey};

ActionData Refused(DataFault fault, std::wstring where) {
    return ActionData{.values = {}, .fault = fault, .where = std::move(where)};
}

}  // namespace

std::optional<std::wstring> ActionData::Value(std::wstring_view key) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

ActionData ReadActionData(std::wstring_view data, std::span<const std::wstring> installKeys) {
    if (data.empty()) return Refused(DataFault::Empty, {});
    std::vector<std::pair<std::wstring_view, std::wstring_view>> lines;
    for (std::size_t start = 0; start <= data.size();) {
        std::size_t end = data.find(L'\n', start);
        if (end == std::wstring_view::npos) end = data.size();
        const std::wstring_view line = data.substr(start, end - start);
        const std::size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos || equals == 0) {
            return Refused(DataFault::LineWithoutEquals, std::to_wstring(lines.size() + 1));
        }
        lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    const auto run = std::find_if(lines.begin(), lines.end(), [](const auto& line) { return line.first == kRunKey; });
    const bool uninstall = run != lines.end() && run->second == L"uninstall";
    ActionData read;
    for (std::size_t number = 0; number < lines.size(); ++number) {
        const std::wstring key(lines[number].first);
        const auto named = [&](const auto& list) { return std::find(list.begin(), list.end(), key) != list.end(); };
        // Named by its line alone: a key of no line of ours may be a piece of a password.
        if (uninstall ? !named(kUninstallKeys) : !named(kInstallKeys) && !named(installKeys)) {
            return Refused(DataFault::UnknownKey, std::to_wstring(number + 1));
        }
        if (!read.values.emplace(key, std::wstring(lines[number].second)).second) {
            return Refused(DataFault::RepeatedKey, key);
        }
    }
    return read;
}

}  // namespace vel::package
