// libFuzzer target of what an unattended run reads from outside: the command line (the input
// split at NUL bytes into arguments), the answers file (the whole input as its text), and the
// log lines made of what they gave. Besides crashes and sanitizer reports, broken invariants
// abort: a folder taken that is not a full path or holds a quote, a port out of range, a log
// line that is not one line of four fields, a secret that reaches a log line, a refusal that
// shows text of the input, a start line or refusal that changes with the passwords' values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/Error.h"
#include "texts/Texts.h"
#include "unattended/LogText.h"
#include "unattended/Switches.h"

namespace {

using namespace vel::unattended;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckFolder(const std::optional<std::string>& folder, bool endsWithBackslash) {
    if (!folder) return;
    Check(folder->size() >= 3);
    const bool onDrive = (*folder)[1] == ':' && (*folder)[2] == '\\';
    const bool onShare = (*folder)[0] == '\\' && (*folder)[1] == '\\';
    Check(onDrive || onShare);
    Check(folder->find('"') == std::string::npos);
    Check(folder->find("\\\\", 1) == std::string::npos);
    if (endsWithBackslash) Check(folder->back() == '\\');
}

void CheckAnswers(const Answers& answers) {
    std::string message;
    for (const AnswerRow& row : kAnswerTable) {
        const std::optional<std::string>* text = TextAnswer(answers, row);
        if (!text || !*text) continue;
        if (row.kind == AnswerKind::InstallFolder || row.kind == AnswerKind::Folder) {
            CheckFolder(*text, row.kind == AnswerKind::InstallFolder);
        }
        // The optional answers may be given empty ("none"); a port that is given is a port.
        if (row.kind == AnswerKind::Port && !(*text)->empty()) {
            const long port = std::strtol((*text)->c_str(), nullptr, 10);
            Check(port >= 1 && port <= 65535);
        }
        if (!row.mayBeEmpty) Check(!(*text)->empty());
        // Every given value in one message.
        message += **text + " ";
    }

    // That message: one line of four fields, no secret left.
    const std::vector<std::string> secrets = Secrets(answers);
    const std::string line = FormatLogLine({2026, 1, 2, 3, 4, 5}, "step", "ok", LogMessage(message, secrets));
    Check(line.size() >= 2 && line.ends_with("\r\n"));
    const std::string_view body(line.data(), line.size() - 2);
    Check(body.find_first_of("\r\n") == std::string_view::npos);
    std::size_t tabs = 0;
    for (const char ch : body) tabs += ch == '\t';
    Check(tabs == 3);
    // A message that held a secret is replaced whole by the mask text, which says nothing of the
    // secret: the secret is looked for in what is left without it (a password may be a piece of
    // the mask's own words).
    std::string shown(body.substr(body.rfind('\t') + 1));
    const std::string_view mask = vel::Text(vel::TextId::HiddenMessage);
    for (std::size_t at = shown.find(mask); at != std::string::npos; at = shown.find(mask, at))
        shown.erase(at, mask.size());
    for (const std::string& secret : secrets) {
        // Shorter secrets are not looked for (see HideSecrets).
        std::size_t characters = 0;
        for (const char ch : secret) characters += (ch & 0xC0) != 0x80;
        if (characters >= kLeastLookedForLength) Check(shown.find(secret) == std::string_view::npos);
    }
}

// The same command line with other secrets: every password's value (any case of the switch,
// "/" or "-") replaced by another one of another length.
bool IsSecretSwitch(const std::string& lower) {
    if (lower.size() < 2 || (lower[0] != '/' && lower[0] != '-')) return false;
    for (const AnswerRow& row : kAnswerTable) {
        if (row.secret && lower.compare(1, row.name.size() + 1, std::string(row.name) + "=") == 0) return true;
    }
    return false;
}

std::vector<std::string> WithOtherSecrets(const std::vector<std::string>& arguments) {
    std::vector<std::string> other;
    for (const std::string& argument : arguments) {
        std::string lower = argument;
        for (char& ch : lower) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        const bool secret = IsSecretSwitch(lower);
        const std::size_t equals = argument.find('=');
        if (secret && equals + 1 < argument.size()) {
            const std::string value = argument.substr(equals + 1);
            other.push_back(argument.substr(0, equals + 1) + (value == "0" ? "секрет другой длины" : "0"));
        } else {
            other.push_back(argument);
        }
    }
    return other;
}

// The input in disguise: ASCII letters in the other case, every byte above 0x7F another such
// byte, a leading byte-order mark kept. Nothing taken or refused depends on either (names and
// yes/no are read in any case; folders, ports and addresses are checked for ASCII digits, blanks
// and punctuation), so the disguised input must meet the same refusal, word for word: a message
// that changes with it shows the input's text.
std::string Disguised(std::string_view text) {
    std::string disguised(text);
    const std::size_t from = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t at = from; at < disguised.size(); ++at) {
        char& ch = disguised[at];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        else if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        else if (static_cast<unsigned char>(ch) >= 0x80)
            ch = static_cast<char>(ch ^ 0x01);
    }
    return disguised;
}

// The refusal's message, or an empty one when the command line is taken.
std::string RefusalOf(const std::vector<std::string>& arguments) {
    try {
        ParseCommandLine(arguments);
    } catch (const vel::Error& error) {
        return error.Message();
    }
    return {};
}

std::string RefusalOfConfig(std::string_view text) {
    try {
        ParseConfigText(text);
    } catch (const vel::Error& error) {
        return error.Message();
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> arguments;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    try {
        const CommandLine line = ParseCommandLine(arguments);
        CheckAnswers(line.answers);
        // Arguments, even refused ones, never start the pages (there is always one here).
        Check(line.mode != Mode::Wizard);
    } catch (const vel::Error& error) {
        Check(!error.Message().empty());
    }
    HasSilentSwitch(arguments);
    FindLogSwitch(arguments);
    // What the log says of a command line never depends on its secrets, whatever their length.
    const std::vector<std::string> otherSecrets = WithOtherSecrets(arguments);
    Check(DescribeArguments(otherSecrets) == DescribeArguments(arguments));
    Check(RefusalOf(otherSecrets) == RefusalOf(arguments));
    std::vector<std::string> disguised;
    for (const std::string& argument : arguments) disguised.push_back(Disguised(argument));
    Check(RefusalOf(disguised) == RefusalOf(arguments));
    Check(RefusalOfConfig(Disguised(input)) == RefusalOfConfig(input));

    try {
        CheckAnswers(ParseConfigText(input));
    } catch (const vel::Error& error) {
        Check(!error.Message().empty());
    }
    return 0;
}
