#include "unattended/Switches.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "install/Thumbprint.h"
#include "system/Error.h"
#include "system/PathText.h"
#include "texts/Texts.h"
#include "unattended/ExitCode.h"
#include "unattended/RunSwitches.h"

namespace vel::unattended {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
    return lower;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

const AnswerRow* FindAnswer(std::string_view name) {
    const auto found =
        std::find_if(kAnswerTable.begin(), kAnswerTable.end(), [&](const AnswerRow& row) { return row.name == name; });
    return found == kAnswerTable.end() ? nullptr : &*found;
}

// Whether `name` spells the run switch `id`.
bool Spells(std::string_view name, RunSwitch id) {
    const RunSwitchRow* row = FindRunSwitch(name);
    return row && row->id == id;
}

// A refusal names where the bad text is (a switch of ours, an argument's position, a line) and
// what is wanted, never the text itself: an unquoted value with blanks falls apart into
// arguments, and any of them may be a piece of a password. The text goes to the log and a box.
[[noreturn]] void Refuse(std::string_view label, std::string_view problem) {
    throw Error(Text(TextId::LabelledProblem, {label, problem}));
}

bool ParseYesNo(std::string_view value, const std::string& label) {
    const std::string lower = Lower(value);
    if (lower == "yes" || lower == "1" || lower == "true") return true;
    if (lower == "no" || lower == "0" || lower == "false") return false;
    Refuse(label, Text(TextId::SwitchWantsYesOrNo));
}

void CheckPort(std::string_view value, const std::string& label) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    const bool digitsOnly = std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!digitsOnly || value.size() > 5 || error != std::errc{} || end != value.data() + value.size() || port < 1 ||
        port > 65535) {
        Refuse(label, Text(TextId::SwitchPortOutOfRange));
    }
}

// A full path of a folder: "X:\..." or "\\server\share\...", forward slashes taken as
// backslashes. A relative one would be resolved against whatever folder the run started in.
std::string CheckFolder(std::string_view value, const std::string& label) {
    std::string folder = WithBackslashes(value);
    // "C:\\a\\\\b" names "C:\\a\\b"; only a network path starts with two.
    for (std::size_t at = folder.find("\\\\", 1); at != std::string::npos; at = folder.find("\\\\", at))
        folder.erase(at, 1);
    if (folder.find('"') != std::string::npos) {
        Refuse(label, Text(TextId::SwitchFolderHasQuote));
    }
    const bool bad = std::any_of(folder.begin(), folder.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 || ch == '<' || ch == '>' || ch == '|' || ch == '*' || ch == '?';
    });
    if (bad || folder.find(':', 2) != std::string::npos) {
        Refuse(label, Text(TextId::SwitchFolderHasBadCharacters));
    }
    const PathForm form = FormOf(folder);
    if (form != PathForm::OnDrive && form != PathForm::OnShare) Refuse(label, Text(TextId::SwitchFolderNotFullPath));
    return folder;
}

// Whole minutes, from 1 to a week.
std::chrono::minutes ParseDeadline(std::string_view value, const std::string& label) {
    unsigned minutes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), minutes);
    if (error != std::errc{} || end != value.data() + value.size() || minutes < 1 ||
        std::chrono::minutes(minutes) > kLongestDeadline) {
        Refuse(label, Text(TextId::SwitchDeadlineOutOfRange, {std::to_string(kLongestDeadline.count())}));
    }
    return std::chrono::minutes(minutes);
}

template <typename T>
void SetOnce(std::optional<T>& answer, T value, const std::string& label) {
    if (answer) Refuse(label, Text(TextId::SwitchGivenTwice));
    answer = std::move(value);
}

// The value of a text answer, checked as its kind asks.
std::string TextValue(AnswerKind kind, std::string_view value, const std::string& label) {
    switch (kind) {
    case AnswerKind::InstallFolder: return WithFinalBackslash(CheckFolder(value, label));
    case AnswerKind::Folder: return CheckFolder(value, label);
    case AnswerKind::Address:
        if (value.find_first_of(" \t/\\") != std::string_view::npos) {
            Refuse(label, Text(TextId::SwitchProxyAddressMalformed));
        }
        break;
    case AnswerKind::Port:
        if (!value.empty()) CheckPort(value, label);
        break;
    case AnswerKind::Thumbprint:
        if (value.empty()) break;
        if (const std::optional<std::string> thumbprint = NormalizedThumbprint(value)) return *thumbprint;
        Refuse(label, Text(TextId::SwitchThumbprintMalformed));
    case AnswerKind::Text:
    case AnswerKind::YesNo:
    case AnswerKind::Flag: break;
    }
    return std::string(value);
}

// One answer, checked. `label` names where it came from (the switch, or the file's line and key).
void SetAnswer(Answers& answers, const AnswerRow& row, std::string_view value, const std::string& label) {
    if (value.empty() && !row.mayBeEmpty) Refuse(label, Text(TextId::SwitchNoValue));
    if (const auto* yesNo = std::get_if<std::optional<bool> Answers::*>(&row.member)) {
        SetOnce(answers.**yesNo, ParseYesNo(value, label), label);
    } else {
        SetOnce(answers.*std::get<std::optional<std::string> Answers::*>(row.member), TextValue(row.kind, value, label),
                label);
    }
}

bool AnyAnswer(const Answers& a) { return !GivenAnswerNames(a).empty(); }

// The name of the first answer given, for the messages about switches that do not belong.
std::string_view FirstAnswerName(const Answers& a) {
    const std::vector<std::string_view> given = GivenAnswerNames(a);
    return given.empty() ? std::string_view{} : given.front();
}

std::string SwitchLabel(std::string_view name) { return Text(TextId::SwitchLabel, {name}); }
std::string SwitchLabel(RunSwitch id) { return SwitchLabel(SwitchName(id)); }

}  // namespace

std::string SwitchProblem(std::string_view name, std::string_view problem) {
    return Text(TextId::LabelledProblem, {SwitchLabel(name), problem});
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool help = false, uninstall = false;
    std::vector<std::string> silentNames;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Counted from 1, as the program's arguments are: its own name would be the 0th.
        const std::string position = Text(TextId::ArgumentLabel, {std::to_string(index + 1)});
        if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) {
            Refuse(position, Text(TextId::SwitchStrayArgument));
        }
        const std::size_t equals = argument.find('=');
        const std::string name =
            Lower(std::string_view(argument).substr(1, equals == std::string::npos ? std::string::npos : equals - 1));
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? argument.substr(equals + 1) : std::string{};
        const std::string label = SwitchLabel(name);  // used only once the name is known as ours

        const RunSwitchRow* run = FindRunSwitch(name);
        if (run && run->shown && value.empty()) {
            Refuse(label, Text(TextId::SwitchNoValueWanted, {name, Text(*run->shown)}));
        }
        if (run && !run->shown && run->id != RunSwitch::Help && hasValue) {
            Refuse(label, Text(TextId::SwitchTakesNoValue));
        }
        if (run && run->id == RunSwitch::Help) {
            help = true;
        } else if (run && run->id == RunSwitch::Silent) {
            // Two spellings ("/silent /qn") are one wish; the same one twice is a slip.
            if (std::find(silentNames.begin(), silentNames.end(), name) != silentNames.end()) {
                Refuse(label, Text(TextId::SwitchGivenTwice));
            }
            silentNames.push_back(name);
            line.silent = true;
        } else if (run && run->id == RunSwitch::Check) {
            if (line.check) Refuse(label, Text(TextId::SwitchGivenTwice));
            line.check = true;
        } else if (run && run->id == RunSwitch::Uninstall) {
            if (uninstall) Refuse(label, Text(TextId::SwitchGivenTwice));
            uninstall = true;
        } else if (run && run->id == RunSwitch::Config) {
            SetOnce(line.configFile, value, label);
        } else if (run && run->id == RunSwitch::Log) {
            SetOnce(line.logFile, value, label);
        } else if (run && run->id == RunSwitch::Package) {
            SetOnce(line.packageFile, value, label);
        } else if (run && run->id == RunSwitch::Deadline) {
            SetOnce(line.deadline, ParseDeadline(value, label), label);
        } else if (run && run->id == RunSwitch::DriverAfter) {
            SetOnce(line.driverFolder, WithFinalBackslash(CheckFolder(value, label)), label);
        } else if (const AnswerRow* row = FindAnswer(name)) {
            if (row->kind == AnswerKind::Flag && !hasValue) {
                SetOnce(line.answers.*std::get<std::optional<bool> Answers::*>(row->member), true, label);
            } else {
                if (value.empty() && !(hasValue && row->mayBeEmpty)) {
                    Refuse(label, Text(TextId::SwitchNoValueWanted, {name, Text(TextId::PlaceholderAnyValue)}));
                }
                SetAnswer(line.answers, *row, value, label);
            }
        } else {
            Refuse(position, Text(TextId::SwitchUnknown));
        }
    }

    if (line.check && !help) {
        if (uninstall) Refuse(SwitchLabel(RunSwitch::Check), Text(TextId::SwitchNotWithUninstall));
        if (line.driverFolder) Refuse(SwitchLabel(RunSwitch::Check), Text(TextId::SwitchNotWithDriverAfter));
        if (line.packageFile) Refuse(SwitchLabel(RunSwitch::Check), Text(TextId::SwitchNotWithPackage));
        line.silent = true;
    }
    if (help) {
        line.mode = Mode::Help;
    } else if (line.driverFolder) {
        if (!line.silent) Refuse(SwitchLabel(RunSwitch::DriverAfter), Text(TextId::SwitchOnlyWithSilent));
        if (uninstall) Refuse(SwitchLabel(RunSwitch::Uninstall), Text(TextId::SwitchNotWithDriverAfter));
        if (AnyAnswer(line.answers))
            Refuse(SwitchLabel(FirstAnswerName(line.answers)), Text(TextId::SwitchNotWithDriverAfter));
        if (line.configFile || line.packageFile || line.deadline) {
            Refuse(SwitchLabel(line.configFile    ? RunSwitch::Config
                               : line.packageFile ? RunSwitch::Package
                                                  : RunSwitch::Deadline),
                   Text(TextId::SwitchNotWithDriverAfter));
        }
        line.mode = Mode::DriverAfterPackage;
    } else if (uninstall) {
        if (AnyAnswer(line.answers))
            Refuse(SwitchLabel(FirstAnswerName(line.answers)), Text(TextId::SwitchNotWithUninstall));
        if (line.configFile) Refuse(SwitchLabel(RunSwitch::Config), Text(TextId::SwitchNotWithUninstall));
        if (line.deadline) Refuse(SwitchLabel(RunSwitch::Deadline), Text(TextId::SwitchNotWithUninstall));
        line.mode = Mode::Uninstall;
    } else if (line.silent) {
        line.mode = Mode::Install;
    } else if (AnyAnswer(line.answers) || line.configFile || line.logFile || line.packageFile || line.deadline) {
        const std::string_view first = AnyAnswer(line.answers) ? FirstAnswerName(line.answers)
                                       : line.configFile       ? SwitchName(RunSwitch::Config)
                                       : line.logFile          ? SwitchName(RunSwitch::Log)
                                       : line.packageFile      ? SwitchName(RunSwitch::Package)
                                                               : SwitchName(RunSwitch::Deadline);
        Refuse(SwitchLabel(first), Text(TextId::SwitchOnlyWithSilent));
    }
    return line;
}

bool HasSilentSwitch(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        if (argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-') &&
            Spells(Lower(argument.substr(1)), RunSwitch::Silent)) {
            return true;
        }
        // Inside another argument: a quoted folder ending in a backslash takes the rest of the
        // command line into its value, "/silent" included.
        const std::string lower = Lower(argument);
        // A lone "/s" inside a value is too likely a piece of a path or a password to count.
        for (const std::string_view name : Spellings(RunSwitchOf(RunSwitch::Silent))) {
            if (name.size() < 2) continue;
            for (const char slash : {'/', '-'}) {
                const std::string spelling = slash + std::string(name);
                for (std::size_t at = lower.find(spelling); at != std::string::npos;
                     at = lower.find(spelling, at + 1)) {
                    const std::size_t end = at + spelling.size();
                    const bool startsWord = at == 0 || lower[at - 1] == ' ' || lower[at - 1] == '"';
                    const bool endsWord = end == lower.size() || lower[end] == ' ' || lower[end] == '"';
                    if (startsWord && endsWord) return true;
                }
            }
        }
        return false;
    });
}

bool HasCheckSwitch(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-') &&
               Lower(argument.substr(1)) == SwitchName(RunSwitch::Check);
    });
}

std::string DescribeArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        const bool isSwitch = argument.size() >= 2 && (argument[0] == '/' || argument[0] == '-');
        const std::size_t equals = argument.find('=');
        const std::string name = isSwitch ? Lower(std::string_view(argument).substr(
                                                1, equals == std::string::npos ? std::string::npos : equals - 1))
                                          : std::string{};
        const AnswerRow* answer = isSwitch ? FindAnswer(name) : nullptr;
        const bool known = isSwitch && (answer || FindRunSwitch(name));
        if (!known) {
            text += "(?)";
        } else if (equals == std::string::npos) {
            text += "/" + name;
        } else if (answer && answer->secret) {
            text += "/" + name + "=***";
        } else {
            // A value of a switch that is not a password, as given, unless it could hold more than
            // its own text: a quote or a blank before a slash means it swallowed other arguments.
            const std::string value = argument.substr(equals + 1);
            const bool swallowed = value.find('"') != std::string::npos || value.find(" /") != std::string::npos ||
                                   value.find(" -") != std::string::npos;
            text += "/" + name + "=" + (swallowed ? "(?)" : value);
        }
    }
    return text;
}

std::optional<std::string> FindLogSwitch(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        const std::string log = std::string(SwitchName(RunSwitch::Log)) + "=";
        if (argument.size() > log.size() + 1 && (argument[0] == '/' || argument[0] == '-') &&
            Lower(argument.substr(1, log.size())) == log) {
            return argument.substr(log.size() + 1);
        }
    }
    return std::nullopt;
}

Answers ParseConfigText(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Answers answers;
    bool inSection = false;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string where = Text(TextId::ConfigLineLabel, {std::to_string(number)});
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') Refuse(where, Text(TextId::ConfigSectionUnclosed));
            const std::string section = Lower(Trim(line.substr(1, line.size() - 2)));
            if (section != "velsetup") Refuse(where, Text(TextId::ConfigSectionUnknown));
            if (inSection) Refuse(where, Text(TextId::ConfigSectionTwice));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Nothing of the line is quoted back: it could be a mistyped password.
        if (equals == std::string_view::npos) Refuse(where, Text(TextId::ConfigNoEqualsSign));
        const std::string name = Lower(Trim(line.substr(0, equals)));
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const AnswerRow* row = FindAnswer(name);
        if (!row) Refuse(where, Text(TextId::ConfigKeyUnknown));
        const std::string label = Text(TextId::ConfigKeyLabel, {where, row->name});
        if (!inSection) Refuse(label, Text(TextId::ConfigKeyOutsideSection));
        SetAnswer(answers, *row, value, label);
    }
    return answers;
}

Answers Merge(const Answers& fromFile, const Answers& fromCommandLine) {
    Answers merged = fromFile;
    for (const AnswerRow& row : kAnswerTable) {
        std::visit(
            [&](auto member) {
                if (fromCommandLine.*member) merged.*member = fromCommandLine.*member;
            },
            row.member);
    }
    return merged;
}

std::vector<std::string_view> GivenAnswerNames(const Answers& answers) {
    std::vector<std::string_view> names;
    for (const AnswerRow& row : kAnswerTable) {
        if (IsGiven(answers, row)) names.push_back(row.name);
    }
    return names;
}

std::vector<std::string> Secrets(const Answers& answers) {
    std::vector<std::string> secrets;
    for (const AnswerRow& row : kAnswerTable) {
        const std::optional<std::string>* secret = TextAnswer(answers, row);
        if (row.secret && secret && *secret && !(*secret)->empty()) secrets.push_back(**secret);
    }
    return secrets;
}

namespace {

// Characters, not bytes: the placeholders are Cyrillic.
std::size_t Characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

// `text` followed by `items`, a space between two of them, wrapped into lines of at most `width`
// characters; each line after the first starts with `indent`.
std::string Wrapped(std::string text, const std::vector<std::string>& items, std::size_t width,
                    std::string_view indent) {
    std::size_t lineStart = 0;
    for (const std::string& item : items) {
        if (text.size() > lineStart + indent.size() &&
            Characters(std::string_view(text).substr(lineStart)) + 1 + Characters(item) > width) {
            text += "\r\n";
            lineStart = text.size();
            text += indent;
        }
        if (text.size() > lineStart + indent.size()) text += " ";
        text += item;
    }
    return text;
}

// "[/name=PLACEHOLDER]", or "[/name]" for a switch alone.
std::string Bracketed(std::string_view name, std::optional<TextId> shown) {
    std::string text = "[/";
    text.append(name);
    if (shown) text.append("=").append(Text(*shown));
    return text.append("]");
}
std::string Bracketed(RunSwitch id) { return Bracketed(SwitchName(id), RunSwitchOf(id).shown); }

// The install's switches for the list, the answers' from the table, the lines after the first
// indented.
std::string InstallSwitchesText() {
    std::vector<std::string> switches{Bracketed(RunSwitch::Config), Bracketed(RunSwitch::Log)};
    for (const AnswerRow& row : kAnswerTable) switches.push_back(Bracketed(row.name, row.shown));
    switches.push_back(Bracketed(RunSwitch::Deadline));
    return Wrapped(Text(TextId::UsageCommand, {SwitchText(RunSwitch::Silent)}), switches, 85, "    ");
}

// Every exit code of the table of outcomes with its words, in the order of the codes.
std::string ExitCodesText() {
    std::vector<std::string> items;
    for (const Outcome& outcome : kOutcomes) {
        items.push_back(
            Text(TextId::UsageExitCodeItem, {std::to_string(static_cast<int>(outcome.code)), Text(outcome.usage)}));
        if (&outcome != &kOutcomes.back()) items.back() += ",";
    }
    return Wrapped(std::string(Text(TextId::UsageExitCodes)), items, 100, "");
}

}  // namespace

std::string UsageText() {
    const std::string uninstall = Text(TextId::UsageCommand, {SwitchText(RunSwitch::Uninstall)}) + " " +
                                  Bracketed(RunSwitch::Silent) + " " + Bracketed(RunSwitch::Log);
    return Text(TextId::UsageText, {InstallSwitchesText(), std::to_string(kDefaultDeadline.count()), ExitCodesText(),
                                    SwitchText(RunSwitch::Check), uninstall, SwitchText(RunSwitch::Config),
                                    std::string(AnswerSwitch(&Answers::clientCode))});
}

}  // namespace vel::unattended
