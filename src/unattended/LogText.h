#pragma once
// The lines of an unattended run's log: "date time<TAB>step<TAB>outcome<TAB>message", one
// line per step, never a secret. Plain C++ without windows.h.

#include <string>
#include <string_view>
#include <vector>

#include "system/Clock.h"

namespace vel::unattended {

// One line, CR LF at its end. Line breaks and tabs inside the fields become blanks, so that
// a message of several lines stays one line of the log.
std::string FormatLogLine(const LocalDateTime& time, std::string_view step, std::string_view outcome,
                          std::string_view message);

// Log lines are made from what the run knows (steps, folders, exit codes, switch names), so that
// no secret ever goes into them. A message that carries text from elsewhere (a server's or the
// system's error text) could still hold one; such a message is replaced whole by TextId::HiddenMessage
// when a secret of at least kLeastLookedForLength characters is in it, as given or as it would
// travel in an address (percent-encoded, in UTF-8 and in Windows-1251). Nothing is masked in
// place: masking a short secret ("0") would garble every line and show where it occurs. Shorter
// secrets are not looked for: a match of one or two characters says nothing.
inline constexpr std::size_t kLeastLookedForLength = 4;
std::string HideSecrets(std::string text, const std::vector<std::string>& secrets);

// A message as the log shows it: made one line first, then hidden when it holds a secret (in
// its one-line form too), so that joining its lines can never form a secret.
std::string LogMessage(std::string_view message, const std::vector<std::string>& secrets);

}  // namespace vel::unattended
