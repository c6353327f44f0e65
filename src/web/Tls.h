#pragma once
// TLS over an open connection through the system's own TLS (Schannel, by SSPI): TLS 1.2 or
// newer, and the server's certificate checked by the system against the machine's trusted roots
// and the host name, with no way to turn that check off. Windows only (the header itself needs
// no windows.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vel::web {

// The connection under TLS: its bytes as they go on the wire.
class RawChannel {
public:
    virtual ~RawChannel() = default;
    // Sends every byte, waiting at most `waitMs` whenever the socket cannot take more.
    virtual void SendRaw(std::string_view bytes, int waitMs) = 0;
    // As ByteSource::Receive: how many bytes came (0: closed), nullopt when the wait ran out.
    virtual std::optional<std::size_t> ReceiveRaw(std::span<std::uint8_t> into, int timeoutMs) = 0;
};

class TlsSession {
public:
    // The handshake with `host` over `raw` (which must outlive the session), each wait for the
    // server at most `waitMs`. Raises vel::Error (TextId::TlsFailed with the reason) when the
    // handshake fails, the protocol is older than TLS 1.2, or the system does not trust the
    // server's certificate for `host`. Nothing is sent inside the session before all of that.
    TlsSession(RawChannel& raw, const std::string& host, int waitMs);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    void Send(std::string_view plain, int waitMs);
    // As ByteSource::Receive, of the decrypted bytes: 0 once the server has ended the session
    // (its close_notify, or the connection closed between records).
    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int timeoutMs);
    // Whether bytes have come that are not handed out yet (decrypted or not).
    bool HasPending() const;
    // "TLS 1.2" or "TLS 1.3".
    std::string_view Protocol() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vel::web
