#pragma once
// The answers an unattended install takes, one row each: the switch (the same name is the
// answers file's key and the key in the package's action data), the Windows Installer package's
// property, how its value is read, whether it is a secret, whether it may be given empty, and
// where it goes in Answers. The switches, the answers file, the log, the package's custom action
// and the package's tables (written from this file by src/package/CMakeLists.txt) all read this
// table. Plain C++ without windows.h: the package's action library includes it too.
//
// Each row stays on one line of the form the package's build reads:
//     {"name", "PROPERTY", AnswerKind::..., secret, mayBeEmpty, TextId::Placeholder..., &Answers::member},

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "texts/Texts.h"

namespace vel::unattended {

// The answers a person gives on the pages; a missing one takes what the page would show.
struct Answers {
    std::optional<std::string> clientCode, password;
    std::optional<std::string> installFolder;    // absolute, ending in a backslash
    std::optional<std::string> frontDeskFolder;  // absolute, as given
    std::optional<bool> withDriver;
    std::optional<std::string> proxyAddress, proxyPort, proxyLogin, proxyPassword;  // given empty: none
    std::optional<bool> removeServices;
    std::optional<std::string> signer;  // the packages' signer's thumbprint, upper-case hex; given empty: none
    std::optional<bool> https;          // the login and the packages inside TLS
};

enum class AnswerKind {
    Text,           // taken as given
    Address,        // a host name or an IP address: no blanks, no slashes
    Folder,         // a full path of a folder, kept as given
    InstallFolder,  // a full path of a folder, ending in a backslash
    Port,           // 1 to 65535
    YesNo,          // yes or no (also 1/0, true/false)
    Flag,           // yes or no; the switch alone means yes
    Thumbprint,     // a certificate's SHA-1 or SHA-256 thumbprint in hex, spaces and case ignored
};

using AnswerMember = std::variant<std::optional<std::string> Answers::*, std::optional<bool> Answers::*>;

struct AnswerRow {
    std::string_view name;      // the switch without its slash, lower case
    std::string_view property;  // the package's public property
    AnswerKind kind;
    bool secret;                  // never shown: "***" in the log's start line, hidden in the installer's log
    bool mayBeEmpty;              // given empty ("/proxylogin="), it is taken and means none
    std::optional<TextId> shown;  // what the list of switches puts after "=" (nothing for a flag)
    AnswerMember member;
};

// In the order of the list of switches. One row a line, as written: the package build reads the
// rows so (src/package/CMakeLists.txt).
// clang-format off
inline constexpr std::array kAnswerTable{
    AnswerRow{"code", "CODE", AnswerKind::Text, false, false, TextId::PlaceholderCode, &Answers::clientCode},
    AnswerRow{"password", "PASSWORD", AnswerKind::Text, true, false, TextId::PlaceholderPassword, &Answers::password},
    AnswerRow{"installdir", "INSTALLDIR", AnswerKind::InstallFolder, false, false, TextId::PlaceholderFolder, &Answers::installFolder},
    AnswerRow{"frontdesk", "FRONTDESK", AnswerKind::Folder, false, false, TextId::PlaceholderFolder, &Answers::frontDeskFolder},
    AnswerRow{"driver", "DRIVER", AnswerKind::YesNo, false, false, TextId::PlaceholderYesNo, &Answers::withDriver},
    AnswerRow{"proxy", "PROXY", AnswerKind::Address, false, true, TextId::PlaceholderAddress, &Answers::proxyAddress},
    AnswerRow{"proxyport", "PROXYPORT", AnswerKind::Port, false, true, TextId::PlaceholderPort, &Answers::proxyPort},
    AnswerRow{"proxylogin", "PROXYLOGIN", AnswerKind::Text, false, true, TextId::PlaceholderLogin, &Answers::proxyLogin},
    AnswerRow{"proxypassword", "PROXYPASSWORD", AnswerKind::Text, true, true, TextId::PlaceholderPassword, &Answers::proxyPassword},
    AnswerRow{"removeservices", "REMOVESERVICES", AnswerKind::Flag, false, false, std::nullopt, &Answers::removeServices},
    AnswerRow{"signer", "SIGNER", AnswerKind::Thumbprint, false, true, TextId::PlaceholderThumbprint, &Answers::signer},
    AnswerRow{"https", "HTTPS", AnswerKind::YesNo, false, false, TextId::PlaceholderYesNo, &Answers::https},
};
// clang-format on

// Whether the row's answer is a yes or no (Answers keeps it as a bool) rather than a text.
constexpr bool IsYesNo(AnswerKind kind) { return kind == AnswerKind::YesNo || kind == AnswerKind::Flag; }

constexpr bool AllIn(std::string_view text, char from, char to) {
    for (const char ch : text) {
        if (ch < from || ch > to) return false;
    }
    return !text.empty();
}

// Each row's member is of its kind's type; names in lower case and properties in upper case
// (a public property, which the command line of msiexec can set), neither twice; a placeholder
// for each value and none for a flag.
constexpr bool RowsAgree() {
    for (std::size_t at = 0; at < kAnswerTable.size(); ++at) {
        const AnswerRow& row = kAnswerTable[at];
        if (IsYesNo(row.kind) != std::holds_alternative<std::optional<bool> Answers::*>(row.member)) return false;
        if (!AllIn(row.name, 'a', 'z') || !AllIn(row.property, 'A', 'Z')) return false;
        if ((row.kind == AnswerKind::Flag) == row.shown.has_value()) return false;
        for (std::size_t other = 0; other < at; ++other) {
            if (kAnswerTable[other].name == row.name || kAnswerTable[other].property == row.property) return false;
        }
    }
    return true;
}
static_assert(RowsAgree(),
              "kAnswerTable: a member of another type than its kind, a name or property spelt otherwise "
              "or given twice, or a placeholder missing or on a flag");

// Whether the row's answer was given (empty counts as given).
inline bool IsGiven(const Answers& answers, const AnswerRow& row) {
    return std::visit([&](auto member) { return (answers.*member).has_value(); }, row.member);
}

// The row's text answer; a null pointer for the rows that are yes or no.
inline const std::optional<std::string>* TextAnswer(const Answers& answers, const AnswerRow& row) {
    const auto* member = std::get_if<std::optional<std::string> Answers::*>(&row.member);
    return member ? &(answers.**member) : nullptr;
}

}  // namespace vel::unattended
