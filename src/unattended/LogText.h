#pragma once
// The lines of an unattended run's log: "date time<TAB>step<TAB>outcome<TAB>message", one
// line per step, with every secret hidden. Plain C++ without windows.h.

#include <string>
#include <string_view>
#include <vector>

namespace vel::unattended {

struct LogTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One line, CR LF at its end. Line breaks and tabs inside the fields become blanks, so that
// a message of several lines stays one line of the log.
std::string FormatLogLine(const LogTime& time, std::string_view step, std::string_view outcome,
                          std::string_view message);

// The text with every secret replaced by "***": as given, and as it would travel in an
// address (percent-encoded, in UTF-8 and in Windows-1251).
std::string HideSecrets(std::string text, const std::vector<std::string>& secrets);

// A message as the log shows it: made one line first, then the secrets hidden (in their
// one-line form too), so that joining its lines can never form a secret after the hiding.
std::string LogMessage(std::string_view message, const std::vector<std::string>& secrets);

}  // namespace vel::unattended
