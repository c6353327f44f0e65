#pragma once
// Texts of network failures as the user sees them: "Socket Error # <code>", CR LF, then the
// English text of the Windows Sockets code.

#include <optional>
#include <string>
#include <string_view>

namespace vel::web {

inline constexpr int kWsaTimedOut = 10060;

// The English text of a Windows Sockets code ("Connection refused."), if the table has it.
std::optional<std::string_view> WsaCodeText(int code);

// "Socket Error # <code>\r\n<text>"; `text` is used only when the table lacks the code.
std::string SocketErrorText(int code, std::string_view text = {});

}  // namespace vel::web
