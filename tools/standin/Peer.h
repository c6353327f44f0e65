#pragma once
// One accepted connection: blocking writes, reads of a request head, and the ways of ending
// it (orderly, or with a reset). It speaks plain bytes until TLS begins on it (AcceptTls), and
// TLS from then on. What comes off its socket may also go to a Recorder, as it came.

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Every byte received on every connection, appended to one file as it comes off the socket
// (before any TLS), each piece whole and written at once.
class Recorder {
public:
    explicit Recorder(int file);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Append(std::string_view bytes);

private:
    int file_;
    std::mutex lock_;
};

struct TlsContextFree {
    void operator()(SSL_CTX* context) const;
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;

// The TLS server's side with a certificate (and its chain) and key from PEM files, TLS 1.2 or
// newer. Null, with the reason in `problem`, when the files do not make one.
TlsContext ServerTlsContext(const std::string& certificate, const std::string& key, std::string& problem);

class Peer {
public:
    Peer(int socket, Recorder* recorder);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Reads up to the end of a request head ("\r\n\r\n"). nullopt when the peer closed, went
    // silent for `idleSeconds`, or sent more than `cap` bytes without ending its head.
    std::optional<std::string> ReadHead(std::size_t cap, int idleSeconds);

    // The server's TLS handshake on this connection; what the peer sent past the last head is
    // its first bytes. False, with the reason in `problem`, when it fails (an alert, a close,
    // no handshake within `idleSeconds`); the connection is then of no further use.
    bool AcceptTls(SSL_CTX* context, int idleSeconds, std::string& problem);
    bool Tls() const { return tls_ != nullptr; }

    // False once the peer is gone.
    bool Send(std::string_view bytes);
    // Waits until the peer closes its side (or `seconds` pass), reading and dropping what comes.
    void AwaitClose(int seconds);
    // Ends the connection with a reset instead of an orderly close.
    void Reset();

    std::string Address() const;  // "ip:port" of the peer

private:
    struct TlsFree {
        void operator()(SSL* tls) const;
    };
    friend struct PeerTransport;

    // Bytes off the socket (those left over from the last read first), recorded as they come.
    // 0 when the peer closed or went silent for timeoutSeconds_ (then timedOut_), -1 on an error.
    long ReceiveRaw(char* buffer, std::size_t size);
    bool SendRaw(std::string_view bytes);
    // Plain bytes: off the socket, or out of TLS once it began.
    long Receive(char* buffer, std::size_t size);

    int socket_;
    Recorder* recorder_;
    std::string address_;
    int timeoutSeconds_ = 120;
    bool timedOut_ = false;
    std::string raw_;      // bytes off the socket not yet taken (by TLS once it began)
    std::string pending_;  // bytes read past the previous head (a pipelined request)
    std::unique_ptr<SSL, TlsFree> tls_;
};

}  // namespace standin
