#include "Peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace standin {

// Takes ownership of the descriptor; a negative one is never closed.
Recorder::Recorder(int file) : file_(file) {}

Recorder::~Recorder() {
    if (file_ >= 0) close(file_);
}

void Recorder::Append(std::string_view bytes) {
    // The mutex keeps concurrent appends, such as from several peers, from interleaving.
    const std::lock_guard lock(lock_);
    while (!bytes.empty()) {
        const ssize_t n = write(file_, bytes.data(), bytes.size());
        // Writes interrupted by a signal are retried, and partial writes loop; any other failure
        // drops the rest silently.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TlsContextFree::operator()(SSL_CTX* context) const { SSL_CTX_free(context); }

void Peer::TlsFree::operator()(SSL* tls) const { SSL_free(tls); }

namespace {

// The reason OpenSSL gives for what failed last on this thread ("tlsv1 alert unknown ca",
// "wrong version number"), or `otherwise`.
std::string TlsReason(std::string_view otherwise) {
    // ERR_get_error returns the oldest queued error. The rest of the queue is cleared so it cannot
    // surface in a later call.
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
    return reason != nullptr ? std::string(reason) : std::string(otherwise);
}

// "ip:port" of the far end of a connection.
std::string AddressOf(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
    char text[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
        return std::string(text) + ":" + std::to_string(port);
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
    return std::string("[").append(text).append("]:").append(std::to_string(port));
}

}  // namespace

// Returns null and fills `problem` on failure. It refuses protocols older than TLS 1.2, disables
// renegotiation, and checks that the key matches the certificate.
TlsContext ServerTlsContext(const std::string& certificate, const std::string& key, std::string& problem) {
    ERR_clear_error();
    TlsContext context(SSL_CTX_new(TLS_server_method()));
    if (!context) {
        problem = TlsReason("no TLS context");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(context.get(), certificate.c_str()) != 1) {
        problem = certificate + ": " + TlsReason("no certificate");
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(context.get(), key.c_str(), SSL_FILETYPE_PEM) != 1) {
        problem = key + ": " + TlsReason("no key");
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context.get()) != 1) {
        problem = key + " is not the key of " + certificate;
        return nullptr;
    }
    return context;
}

// The way TLS reaches the connection: a BIO whose reads and writes are the peer's own, so that
// they keep its idle limit and its recording.
struct PeerTransport {
    // Returns 0 for a timeout, a close or an error alike. AcceptTls tells a timeout apart
    // afterwards through timedOut_.
    static int Read(BIO* bio, char* buffer, std::size_t size, std::size_t* read) {
        auto* peer = static_cast<Peer*>(BIO_get_data(bio));
        const long n = peer->ReceiveRaw(buffer, size);
        if (n <= 0) return 0;
        *read = static_cast<std::size_t>(n);
        return 1;
    }
    static int Write(BIO* bio, const char* bytes, std::size_t size, std::size_t* written) {
        auto* peer = static_cast<Peer*>(BIO_get_data(bio));
        if (!peer->SendRaw(std::string_view(bytes, size))) return 0;
        *written = size;
        return 1;
    }
    // Only flush reports success; every write has already reached the socket.
    static long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

    static BIO_METHOD* Method() {
        // Built once, on first use, by a thread-safe static initialisation. All peers share it,
        // and it is never freed.
        static BIO_METHOD* const method = [] {
            BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vel-standin peer");
            BIO_meth_set_read_ex(made, Read);
            BIO_meth_set_write_ex(made, Write);
            BIO_meth_set_ctrl(made, Control);
            return made;
        }();
        return method;
    }
};

// The address is taken now, so Address still works after the socket is closed.
Peer::Peer(int socket, Recorder* recorder) : socket_(socket), recorder_(recorder), address_(AddressOf(socket)) {}

Peer::~Peer() {
    // An orderly end inside TLS says so (close_notify) before the connection closes.
    if (tls_ && socket_ >= 0) SSL_shutdown(tls_.get());
    tls_.reset();
    if (socket_ >= 0) close(socket_);
}

long Peer::ReceiveRaw(char* buffer, std::size_t size) {
    // Cleared on every call, so the flag describes only the latest wait.
    timedOut_ = false;
    if (raw_.empty()) {
        // As much as has come, whatever was asked for: TLS asks for a record's header first.
        if (socket_ < 0) return -1;
        pollfd wait{socket_, POLLIN, 0};
        // The idle limit applies to each wait, not to the whole read.
        const int ready = poll(&wait, 1, timeoutSeconds_ * 1000);
        if (ready == 0) timedOut_ = true;
        // A poll error (-1) or a timeout (0) is returned as is.
        if (ready <= 0) return ready;
        char arrived[16384];
        const ssize_t n = recv(socket_, arrived, sizeof arrived, 0);
        if (n <= 0) return n;
        // Recorded on arrival. Bytes moved in from pending_ were recorded when first read, so they
        // are not recorded again.
        raw_.assign(arrived, static_cast<std::size_t>(n));
        if (recorder_ != nullptr) recorder_->Append(raw_);
    }
    // If TLS asks for 5 bytes and 1200 arrived, it gets 5, and 1195 wait in raw_ for the next
    // call.
    const std::size_t n = std::min(size, raw_.size());
    raw_.copy(buffer, n);
    raw_.erase(0, n);
    return static_cast<long>(n);
}

bool Peer::SendRaw(std::string_view bytes) {
    if (socket_ < 0) return false;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into a failed call instead of SIGPIPE.
        const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

long Peer::Receive(char* buffer, std::size_t size) {
    if (!tls_) return ReceiveRaw(buffer, size);
    std::size_t read = 0;
    // Any TLS read failure, including close_notify or a timeout, is reported as 0 bytes.
    if (SSL_read_ex(tls_.get(), buffer, size, &read) != 1) {
        ERR_clear_error();
        return 0;
    }
    return static_cast<long>(read);
}

// Returns the head without its final CRLFCRLF; for "GET / HTTP/1.1\r\nHost: a\r\n\r\nXY" it keeps
// "XY" in pending_. The cap is checked before each read, so a head can exceed it by less than
// 16384 bytes before giving nullopt.
std::optional<std::string> Peer::ReadHead(std::size_t cap, int idleSeconds) {
    std::string data = std::move(pending_);
    // A moved-from string has unspecified contents, so it is cleared explicitly.
    pending_.clear();
    timeoutSeconds_ = idleSeconds;
    for (;;) {
        if (const auto end = data.find("\r\n\r\n"); end != std::string::npos) {
            pending_ = data.substr(end + 4);
            data.resize(end);
            return data;
        }
        if (data.size() > cap) return std::nullopt;
        char buffer[16384];
        const long n = Receive(buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

bool Peer::AcceptTls(SSL_CTX* context, int idleSeconds, std::string& problem) {
    ERR_clear_error();
    tls_.reset(SSL_new(context));
    // The BIO is made only if SSL_new succeeded.
    BIO* transport = tls_ ? BIO_new(PeerTransport::Method()) : nullptr;
    if (transport == nullptr) {
        tls_.reset();
        problem = TlsReason("no TLS session");
        return false;
    }
    BIO_set_data(transport, this);
    BIO_set_init(transport, 1);
    // One BIO serves both directions, and the SSL object takes ownership of it.
    SSL_set_bio(tls_.get(), transport, transport);
    raw_.insert(0, pending_);  // what came past the CONNECT's head came first
    pending_.clear();
    timeoutSeconds_ = idleSeconds;
    const int accepted = SSL_accept(tls_.get());
    if (accepted == 1) return true;
    const int error = SSL_get_error(tls_.get(), accepted);
    // Checked first, because a silent client and one that hung up both reach OpenSSL as a read of
    // nothing.
    if (timedOut_) {
        problem = "no handshake within " + std::to_string(idleSeconds) + " s";
    } else if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) {
        problem = TlsReason("the peer closed the connection");
    } else {
        problem = TlsReason("failed");
    }
    ERR_clear_error();
    tls_.reset();  // nothing more is said on it: not even close_notify
    close(socket_);
    // From here on Send fails and Receive returns -1 for this peer.
    socket_ = -1;
    return false;
}

bool Peer::Send(std::string_view bytes) {
    if (!tls_) return SendRaw(bytes);
    while (!bytes.empty()) {
        std::size_t written = 0;
        // Loops until every byte is written or a write fails.
        if (SSL_write_ex(tls_.get(), bytes.data(), bytes.size(), &written) != 1) {
            ERR_clear_error();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Waits in one-second slices, counting only slices in which nothing came, and returns at once on a
// close or an error. With seconds 5 and a silent peer, it returns after about 5 s. It leaves
// timeoutSeconds_ at 1.
void Peer::AwaitClose(int seconds) {
    // What comes is dropped unread, TLS or not: only the peer's close matters.
    timeoutSeconds_ = 1;
    for (int waited = 0; waited < seconds;) {
        char buffer[4096];
        // Uses ReceiveRaw even under TLS, so encrypted bytes are discarded without being decoded.
        const long n = ReceiveRaw(buffer, sizeof buffer);
        if (n > 0) continue;
        if (!timedOut_) return;
        ++waited;
    }
}

void Peer::Reset() {
    // Freeing TLS first means no close_notify is sent.
    tls_.reset();
    if (socket_ < 0) return;
    const linger abortive{1, 0};
    // A zero linger makes close send a reset instead of an orderly close.
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(socket_);
    socket_ = -1;
}

std::string Peer::Address() const { return address_; }

}  // namespace standin
