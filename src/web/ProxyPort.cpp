#include "web/ProxyPort.h"

#include <limits>
#include <string>

#include "system/Error.h"
#include "texts/Texts.h"
#include "web/WireText.h"

namespace vel::web {
namespace {

[[noreturn]] void RaiseNotInteger(std::string_view text) { throw Error(Text(TextId::NotAnInteger, {text})); }

}  // namespace

std::int32_t ParseTypedInteger(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        pos += 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        pos += 2;
    }
    if (pos >= text.size()) RaiseNotInteger(text);

    // The magnitude may reach 2^31 for the most negative value.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], base);
        if (digit < 0) RaiseNotInteger(text);
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) RaiseNotInteger(text);
    }
    if (!negative && magnitude == kLimit) RaiseNotInteger(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void CheckProxyPort(std::int32_t port, std::string_view text) {
    if (port < 0 || port > 65535) {
        throw Error(Text(TextId::NotAProxyPort, {text}));
    }
}

std::int32_t ParseProxyPort(std::string_view text) {
    const std::int32_t port = ParseTypedInteger(text);
    CheckProxyPort(port, text);
    return port;
}

}  // namespace vel::web
