#pragma once
// The data of the package's deferred action: the package's own "key=value" lines, with the
// properties' values put in where the package names them. A value holding a line feed makes a
// line of its own there, so the data is taken only when every line is whole: a key, "=" and a
// value, each key once and one that the run named by "run" reads. Anything else refuses the data
// whole (a value cut at its line feed would otherwise install with what came before it).
// Plain C++, no Windows.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vel::package {

// The data's keys besides the answers' and the passed-on switches' (whose keys are their names,
// kAnswerTable's and kRunSwitches').
inline constexpr std::wstring_view kProgramKey = L"program";      // the installed velsetup.exe
inline constexpr std::wstring_view kPackageKey = L"package";      // the package as started (OriginalDatabase)
inline constexpr std::wstring_view kRunKey = L"run";              // "install" or "uninstall"
inline constexpr std::wstring_view kProductKey = L"product";      // the package's product code (removal only)
inline constexpr std::wstring_view kUpgradeKey = L"upgradecode";  // its upgrade code (removal only)

enum class DataFault {
    None,
    Empty,              // no data at all
    LineWithoutEquals,  // `where`: the line's number, from 1
    RepeatedKey,        // `where`: the key
    UnknownKey,         // `where`: the line's number (its key may be a piece of a secret)
};

struct ActionData {
    std::map<std::wstring, std::wstring, std::less<>> values;  // empty when refused
    DataFault fault = DataFault::None;
    std::wstring where;

    // The value of `key`, when the data gives it.
    std::optional<std::wstring> Value(std::wstring_view key) const;
};

// The data read. `installKeys` are the keys an install's data may give besides the package's
// own (program, package, run): the answers' names and those of the switches the package passes
// on; an uninstall's data gives program, package, run, product and upgradecode alone.
ActionData ReadActionData(std::wstring_view data, std::span<const std::wstring> installKeys);

}  // namespace vel::package
