// vel-standin: the clinic's service on this machine. One loopback port serves the login
// script ("/com/online/server.php?mode=login&id=...&pass=..." returns "1" for the demo code
// and password, "0" otherwise) and the upload folder ("/upload/<file>", any query), and is
// also the HTTP proxy that the wizard's proxy fields point at: absolute-form requests for the
// service's hosts are served here, never passed on; with a proxy user and password set,
// such requests must carry them (basic authentication), or get 407. Every request line is
// logged. It listens on loopback addresses only and connects nowhere.
//
//   vel-standin --code C --password P --packages DIR [--port N] [--listen 127.0.0.1|::1]
//               [--proxy-user U --proxy-password P] [--hostile] [--log FILE] [--lifetime S]
//               [--tls-cert FILE --tls-key FILE [--tls-listen]] [--refuse-connect] [--record FILE]
//               [--cut-once[=BYTES] | --ignore-ranges[=BYTES] | --changing-entity[=BYTES]
//                | --validators | --change-each-run=NAME]
//
// The three cut modes break off the first transfer of each package in the upload folder after
// BYTES of its body (half of it by default) by closing the connection. Their responses carry
// "Accept-Ranges: bytes" and an ETag. --cut-once then responds to "Range: bytes=N-" whose If-Range
// names the package with 206 and the rest; --ignore-ranges responds to it with the whole package
// (200); --changing-entity gives the package a new ETag with every transfer, so that If-Range
// never matches and the whole package comes again.
//
// --validators names each package in the upload folder by a strong ETag (of its bytes) and a
// Last-Modified (its file's time), and responds 304 Not Modified, without the body, to a request
// whose If-None-Match names it, or, without If-None-Match, whose If-Modified-Since is no earlier.
// --change-each-run=NAME does the same, and each login request (the start of a run) gives the
// package NAME new bytes: a tail "changed for run N" after its own, a new ETag, a later date.
//
// The port (N, or one the system picked for 0) is printed alone on the first line of
// standard output once the stand-in listens. --hostile responds to proxy requests whose user name
// is "<misbehaviour>@login" or "<misbehaviour>@upload" the hostile way (Hostile.h lists them).
//
// --tls-cert FILE --tls-key FILE (PEM, both or neither) make the proxy answer "CONNECT host:443"
// for the service's two hosts: the proxy credentials checked as for every proxy request (407),
// then "200 Connection established", then this stand-in is the TLS server (TLS 1.2 or newer,
// that certificate) on the same connection and serves the requests inside the tunnel by their
// path, as it serves them in plain HTTP (every mode above included; --hostile picks its way by
// the CONNECT's proxy user). A CONNECT to another host or port gets 403; without --tls-cert,
// every CONNECT gets 501. --tls-listen makes every connection begin with TLS: an HTTPS server
// of the login script and the upload folder, no proxy. --refuse-connect answers every CONNECT
// with 403 (a proxy that allows no tunnel). A handshake that fails is logged as one line
// ("tls handshake failed: REASON"), and so is a connection whose TLS ends before it asks anything
// ("tls closed before any request": a client that refused the certificate after the handshake).
// A request served inside TLS is logged with the note "tls" ("tls, proxy header" when it carries
// Proxy-Authorization or Proxy-Connection, which only the proxy should see).
// --record FILE appends every byte received on every connection to FILE as it came off the
// socket, before any TLS: what anyone on the wire could read.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "Hostile.h"
#include "Peer.h"
#include "Server.h"

namespace {

constexpr int kMaxConnections = 64;

[[noreturn]] void Usage(const char* problem) {
    std::fprintf(stderr, "vel-standin: %s\n", problem);
    std::fprintf(
        stderr,
        "usage: vel-standin --code C --password P --packages DIR [--port N] [--listen ADDRESS]\n"
        "                   [--proxy-user U --proxy-password P] [--hostile] [--log FILE] [--lifetime SECONDS]\n"
        "                   [--tls-cert FILE --tls-key FILE [--tls-listen]] [--refuse-connect] [--record FILE]\n"
        "                   [--cut-once[=BYTES] | --ignore-ranges[=BYTES] | --changing-entity[=BYTES]\n"
        "                    | --validators | --change-each-run=NAME]\n"
        "cut modes: the first transfer of each package breaks off after BYTES of its body (default half);\n"
        "  --cut-once serves the rest to a range request whose If-Range matches (206),\n"
        "  --ignore-ranges responds to a range request with the whole package (200),\n"
        "  --changing-entity changes the package's ETag with every transfer (If-Range never matches)\n"
        "--validators: ETag and Last-Modified on every package, 304 to a request that still names it;\n"
        "  --change-each-run=NAME also gives the package NAME new bytes at each login request\n"
        "--tls-cert, --tls-key (PEM): CONNECT to port 443 of the service's hosts opens a tunnel whose TLS\n"
        "  this stand-in serves, the requests inside served as in plain HTTP (without them: 501);\n"
        "  --tls-listen: every connection begins with TLS (an HTTPS server, no proxy)\n"
        "--refuse-connect: every CONNECT gets 403\n"
        "--record FILE: every byte received, as it came off the socket, appended to FILE\n"
        "hostile responses (proxy user \"<name>@login\" or \"<name>@upload\"):");
    for (const std::string_view name : standin::MisbehaviourNames()) {
        std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
    }
    std::fprintf(stderr, "\n");
    std::exit(2);
}

// A listening socket on a loopback address, or -1.
int Listen(const std::string& address, int port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        if ((ntohl(v4.s_addr) >> 24) != 127) Usage("--listen takes a loopback address only (127.x.x.x or ::1)");
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr = v4;
        a->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *a;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (!IN6_IS_ADDR_LOOPBACK(&v6)) Usage("--listen takes a loopback address only (127.x.x.x or ::1)");
        family = AF_INET6;
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_addr = v6;
        a->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *a;
    } else {
        Usage("--listen takes a numeric loopback address");
    }
    const int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(listener, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(listener, 32) != 0) {
        close(listener);
        return -1;
    }
    return listener;
}

int BoundPort(int listener) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    getsockname(listener, reinterpret_cast<sockaddr*>(&storage), &length);
    if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

// "--cut-once", "--ignore-ranges" or "--changing-entity", each with an optional "=BYTES".
std::optional<standin::CutMode> CutModeOf(std::string_view option, std::optional<std::size_t>& cutAt) {
    struct Named {
        std::string_view name;
        standin::CutMode mode;
    };
    constexpr Named kModes[] = {{"--cut-once", standin::CutMode::CutOnce},
                                {"--ignore-ranges", standin::CutMode::IgnoreRanges},
                                {"--changing-entity", standin::CutMode::ChangingEntity}};
    for (const Named& named : kModes) {
        if (!option.starts_with(named.name)) continue;
        std::string_view rest = option.substr(named.name.size());
        if (rest.empty()) return named.mode;
        if (rest.front() != '=' || rest.size() == 1) continue;
        rest.remove_prefix(1);
        std::size_t bytes = 0;
        for (const char c : rest) {
            if (c < '0' || c > '9' || bytes > (std::size_t(1) << 40))
                Usage("a cut mode takes a byte count: --cut-once=BYTES");
            bytes = bytes * 10 + static_cast<std::size_t>(c - '0');
        }
        cutAt = bytes;
        return named.mode;
    }
    return std::nullopt;
}

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};

}  // namespace

int main(int argc, char** argv) {
    standin::Config config;
    std::string listenAddress = "127.0.0.1";
    std::string logPath;
    std::string tlsCert;
    std::string tlsKey;
    std::string recordPath;
    int port = 0;
    long lifetime = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage("an option lacks its value");
            return argv[++i];
        };
        if (option == "--code")
            config.code = value();
        else if (option == "--password")
            config.password = value();
        else if (option == "--packages")
            config.packages = value();
        else if (option == "--port")
            port = std::atoi(value().c_str());
        else if (option == "--listen")
            listenAddress = value();
        else if (option == "--proxy-user")
            config.proxyUser = value();
        else if (option == "--proxy-password")
            config.proxyPassword = value();
        else if (option == "--hostile")
            config.hostile = true;
        else if (option == "--log")
            logPath = value();
        else if (option == "--lifetime")
            lifetime = std::atol(value().c_str());
        else if (option == "--tls-cert")
            tlsCert = value();
        else if (option == "--tls-key")
            tlsKey = value();
        else if (option == "--tls-listen")
            config.tlsListen = true;
        else if (option == "--refuse-connect")
            config.refuseConnect = true;
        else if (option == "--record")
            recordPath = value();
        else if (option == "--validators")
            config.validators = true;
        else if (option.starts_with("--change-each-run=") && option.size() > 18) {
            config.validators = true;
            config.changing = option.substr(18);
        } else if (const auto mode = CutModeOf(option, config.cutAt)) {
            if (config.cut != standin::CutMode::None) Usage("only one cut mode at a time");
            config.cut = *mode;
        } else
            Usage("unknown option");
    }
    if (config.code.empty() || config.password.empty() || config.packages.empty()) {
        Usage("--code, --password and --packages are needed");
    }
    if (port < 0 || port > 65535) Usage("--port takes 0 to 65535");
    if (config.validators && config.cut != standin::CutMode::None)
        Usage("a cut mode names packages by ETags of its own");
    if (tlsCert.empty() != tlsKey.empty()) Usage("--tls-cert and --tls-key go together");
    if (config.tlsListen && tlsCert.empty()) Usage("--tls-listen needs --tls-cert and --tls-key");

    standin::TlsContext tls;
    if (!tlsCert.empty()) {
        std::string problem;
        tls = standin::ServerTlsContext(tlsCert, tlsKey, problem);
        if (!tls) {
            std::fprintf(stderr, "vel-standin: no TLS: %s\n", problem.c_str());
            return 1;
        }
    }
    std::unique_ptr<standin::Recorder> recorder;
    if (!recordPath.empty()) {
        const int file = open(recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file < 0) {
            std::perror(recordPath.c_str());
            return 1;
        }
        recorder = std::make_unique<standin::Recorder>(file);
    }

    std::unique_ptr<std::FILE, FileCloser> logFile;
    std::FILE* log = stderr;
    if (!logPath.empty()) {
        logFile.reset(std::fopen(logPath.c_str(), "a"));
        if (!logFile) {
            std::perror(logPath.c_str());
            return 1;
        }
        log = logFile.get();
    }

    signal(SIGPIPE, SIG_IGN);
    const int listener = Listen(listenAddress, port);
    if (listener < 0) {
        std::fprintf(stderr, "vel-standin: cannot listen on %s port %d: %s\n", listenAddress.c_str(), port,
                     std::strerror(errno));
        return 1;
    }
    config.port = BoundPort(listener);
    std::printf("%d\n", config.port);
    std::fflush(stdout);

    if (lifetime > 0) {
        std::thread([lifetime] {
            std::this_thread::sleep_for(std::chrono::seconds(lifetime));
            std::fprintf(stderr, "vel-standin: lifetime of %ld s over, stopping\n", lifetime);
            std::_Exit(0);
        }).detach();
    }

    standin::Server server(config, log, tls.get());
    std::atomic<int> connections = 0;
    for (;;) {
        const int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::perror("vel-standin: accept");
            return 1;
        }
        if (connections.load() >= kMaxConnections) {
            close(socket);
            continue;
        }
        ++connections;
        std::thread([&server, &connections, &recorder, socket] {
            {
                standin::Peer peer(socket, recorder.get());
                server.Serve(peer);
            }
            --connections;
        }).detach();
    }
}
