#pragma once
// The switches that choose and steer a run, one row each, beside the answers' (AnswerTable.h):
// its name (without the slash, lower case), the other spellings taken for it, the placeholder
// the usage text puts after "=" (none: the switch alone), and the Windows Installer package's
// property that passes it on (none: the package does not take it). The parser, the log's start
// line, the usage text, the runs that start the program again (the driver after the package, the
// package's action) and the package's build (src/package/CMakeLists.txt reads the rows with a
// property) all take the names from here. Plain C++ without windows.h: the package's action
// library includes it too.
//
// Each row stays on one line of the form the package's build reads:
//     RunSwitchRow{RunSwitch::..., "name", placeholder, "PROPERTY" or "", "other spellings"},

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "texts/Texts.h"
#include "unattended/AnswerTable.h"

namespace vel::unattended {

enum class RunSwitch { Help, Silent, Check, Uninstall, Config, Log, Package, Deadline, DriverAfter };

struct RunSwitchRow {
    RunSwitch id;
    std::string_view name;
    std::optional<TextId> shown;
    std::string_view property;
    std::string_view otherNames;  // separated by blanks
};

// clang-format off
inline constexpr std::array kRunSwitches{
    RunSwitchRow{RunSwitch::Help, "?", std::nullopt, "", "help"},
    // "/silent" and the spellings that other installers' users type for it.
    RunSwitchRow{RunSwitch::Silent, "silent", std::nullopt, "", "verysilent quiet qn s"},
    RunSwitchRow{RunSwitch::Check, "check", std::nullopt, "", ""},
    RunSwitchRow{RunSwitch::Uninstall, "uninstall", std::nullopt, "", ""},
    RunSwitchRow{RunSwitch::Config, "config", TextId::PlaceholderFile, "CONFIG", ""},
    RunSwitchRow{RunSwitch::Log, "log", TextId::PlaceholderFile, "", ""},
    RunSwitchRow{RunSwitch::Package, "package", TextId::PlaceholderFile, "", ""},
    RunSwitchRow{RunSwitch::Deadline, "deadline", TextId::PlaceholderMinutes, "", ""},
    RunSwitchRow{RunSwitch::DriverAfter, "driverafter", TextId::PlaceholderFolder, "", ""},
};
// clang-format on

constexpr const RunSwitchRow& RunSwitchOf(RunSwitch id) {
    for (const RunSwitchRow& row : kRunSwitches) {
        if (row.id == id) return row;
    }
    return kRunSwitches[0];
}

// The switch's name, without its slash.
constexpr std::string_view SwitchName(RunSwitch id) { return RunSwitchOf(id).name; }
// The switch as a command line gives it: "/name".
inline std::string SwitchText(RunSwitch id) { return std::string("/").append(SwitchName(id)); }

// Whether `name` is one of the row's spellings: its name, or a word of its other names.
constexpr bool IsSpelling(const RunSwitchRow& row, std::string_view name) {
    if (row.name == name) return true;
    for (std::string_view rest = row.otherNames; !rest.empty();) {
        const std::size_t blank = rest.find(' ');
        if (rest.substr(0, blank) == name && blank != 0) return true;
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    return false;
}

// The row that `name` (lower case, without the slash) spells, by its name or another spelling.
constexpr const RunSwitchRow* FindRunSwitch(std::string_view name) {
    for (const RunSwitchRow& row : kRunSwitches) {
        if (IsSpelling(row, name)) return &row;
    }
    return nullptr;
}

// The row's spellings, its name first.
inline std::vector<std::string_view> Spellings(const RunSwitchRow& row) {
    std::vector<std::string_view> names{row.name};
    for (std::string_view rest = row.otherNames; !rest.empty();) {
        const std::size_t blank = rest.find(' ');
        if (blank != 0) names.push_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    return names;
}

// The answer's switch (its key in the answers file too), by the member of Answers it fills.
constexpr std::string_view AnswerSwitch(AnswerMember member) {
    for (const AnswerRow& row : kAnswerTable) {
        if (row.member == member) return row.name;
    }
    return {};
}

namespace detail {
// Every row in the order of the enumeration; no name or spelling twice, nor an answer's.
constexpr bool RunSwitchesAgree() {
    std::size_t at = 0;
    for (const RunSwitchRow& row : kRunSwitches) {
        if (static_cast<std::size_t>(row.id) != at++) return false;
        // Each spelling finds its own row first: no spelling of it is another row's.
        if (FindRunSwitch(row.name) != &row) return false;
        for (std::string_view rest = row.otherNames; !rest.empty();) {
            const std::size_t blank = rest.find(' ');
            if (FindRunSwitch(rest.substr(0, blank)) != &row) return false;
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        }
        for (const AnswerRow& answer : kAnswerTable) {
            if (FindRunSwitch(answer.name) != nullptr || answer.property == row.property) return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::RunSwitchesAgree(),
              "kRunSwitches: a row out of the enumeration's order, or a name, spelling or property given twice");

}  // namespace vel::unattended
