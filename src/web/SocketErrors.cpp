#include "web/SocketErrors.h"

#include <array>
#include <utility>

namespace vel::web {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 48> kTexts = {{
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Permission denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, can't splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty."},
    {10067, "Too many processes."},
    {10091, "Network subsystem is unavailable."},
    {10092, "Windows Sockets version out of range."},
    {10093, "Windows Sockets not initialised."},
    {10101, "Graceful shutdown in progress."},
    {10109, "Class type not found."},
    {11001, "Host not found."},
    {11002, "Non-authoritative host not found."},
    {11003, "This is a non-recoverable error."},
    {11004, "Valid name, no data record of requested type."},
}};

}  // namespace

std::optional<std::string_view> WsaCodeText(int code) {
    for (const auto& [known, text] : kTexts) {
        if (known == code) return text;
    }
    return std::nullopt;
}

std::string SocketErrorText(int code, std::string_view text) {
    std::string result = "Socket Error # " + std::to_string(code);
    if (const auto known = WsaCodeText(code)) {
        text = *known;
    }
    if (!text.empty()) result += "\r\n" + std::string(text);
    return result;
}

}  // namespace vel::web
