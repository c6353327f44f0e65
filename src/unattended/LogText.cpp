#include "unattended/LogText.h"

#include <algorithm>
#include <cstdio>

#include "web/Text.h"

namespace vel::unattended {
namespace {

std::string OneLine(std::string_view field) {
    std::string line(field);
    std::replace_if(line.begin(), line.end(), [](char ch) { return ch == '\r' || ch == '\n' || ch == '\t'; }, ' ');
    return line;
}

void ReplaceAll(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
}

}  // namespace

std::string FormatLogLine(const LogTime& time, std::string_view step, std::string_view outcome,
                          std::string_view message) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return std::string(stamp) + '\t' + OneLine(step) + '\t' + OneLine(outcome) + '\t' + OneLine(message) + "\r\n";
}

std::string HideSecrets(std::string text, const std::vector<std::string>& secrets) {
    // Longest first, so that a secret holding another one is hidden whole.
    std::vector<std::string> forms;
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        forms.push_back(secret);
        forms.push_back(web::PercentEncode(secret));
        forms.push_back(web::PercentEncode(web::Utf8ToCp1251(secret)));
    }
    std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& form : forms) ReplaceAll(text, form);
    return text;
}

std::string LogMessage(std::string_view message, const std::vector<std::string>& secrets) {
    std::vector<std::string> forms = secrets;
    for (const std::string& secret : secrets) forms.push_back(OneLine(secret));
    return HideSecrets(OneLine(message), forms);
}

}  // namespace vel::unattended
