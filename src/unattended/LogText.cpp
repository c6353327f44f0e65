#include "unattended/LogText.h"

#include <algorithm>
#include <cstdio>

#include "texts/Texts.h"
#include "web/WireText.h"

namespace vel::unattended {
namespace {

std::string OneLine(std::string_view field) {
    std::string line(field);
    std::replace_if(
        line.begin(), line.end(), [](char ch) { return ch == '\r' || ch == '\n' || ch == '\t'; }, ' ');
    return line;
}

std::size_t Characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

}  // namespace

std::string FormatLogLine(const LocalDateTime& time, std::string_view step, std::string_view outcome,
                          std::string_view message) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return std::string(stamp) + '\t' + OneLine(step) + '\t' + OneLine(outcome) + '\t' + OneLine(message) + "\r\n";
}

std::string HideSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (Characters(secret) < kLeastLookedForLength) continue;
        for (const std::string& form :
             {secret, web::PercentEncode(secret), web::PercentEncode(web::Utf8ToCp1251(secret))}) {
            if (text.find(form) != std::string::npos) return std::string(Text(TextId::HiddenMessage));
        }
    }
    return text;
}

std::string LogMessage(std::string_view message, const std::vector<std::string>& secrets) {
    std::vector<std::string> forms = secrets;
    for (const std::string& secret : secrets) forms.push_back(OneLine(secret));
    return HideSecrets(OneLine(message), forms);
}

}  // namespace vel::unattended
