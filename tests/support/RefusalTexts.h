#pragma once
// Where an unattended run's refusal says the bad text is, and the refusal itself, as the table
// of texts words them: for the tests to compare messages with. Plain C++, for the portable tests
// and the Windows ones alike.

#include <string>
#include <string_view>

#include "texts/Texts.h"

namespace vel::test {

inline std::string SwitchLabel(std::string_view name) { return Text(TextId::SwitchLabel, {name}); }
inline std::string ArgumentLabel(int position) { return Text(TextId::ArgumentLabel, {std::to_string(position)}); }
inline std::string LineLabel(int number) { return Text(TextId::ConfigLineLabel, {std::to_string(number)}); }
inline std::string LineKeyLabel(int number, std::string_view key) {
    return Text(TextId::ConfigKeyLabel, {LineLabel(number), key});
}

// "WHERE: PROBLEM".
inline std::string Refusal(std::string_view where, std::string_view problem) {
    return Text(TextId::LabelledProblem, {where, problem});
}
inline std::string Refusal(std::string_view where, TextId problem) { return Refusal(where, Text(problem)); }

// The opening of a text with parts, up to its first place: for a message whose parts the
// test does not know in full.
inline std::string_view Opening(TextId id) {
    const std::string_view text = Text(id);
    return text.substr(0, text.find('{'));
}

// A refused or unworkable answer of the switch `name`.
inline std::string SwitchSays(std::string_view name, std::string_view problem) {
    return Refusal(SwitchLabel(name), problem);
}
inline std::string SwitchSays(std::string_view name, TextId problem) { return SwitchSays(name, Text(problem)); }

}  // namespace vel::test
