#pragma once
// The stand-in of the service: the login script, the upload folder, and the HTTP proxy in
// front of both, on one loopback port.

#include <cstddef>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Peer.h"
#include "Request.h"

namespace standin {

// How the upload folder treats a package's transfers (the command line's switches).
enum class CutMode {
    None,            // every transfer whole, no ranges
    CutOnce,         // --cut-once: the first transfer of each package breaks off; ranges served
    IgnoreRanges,    // --ignore-ranges: the same, but a range request gets the whole package
    ChangingEntity,  // --changing-entity: the same, but the ETag changes with every transfer
};

struct Config {
    std::string code;           // the demo client code (UTF-8) that the login script accepts
    std::string password;       // and its password
    std::string packages;       // folder whose files the upload folder serves
    std::string proxyUser;      // with proxyPassword: proxy requests must carry these
    std::string proxyPassword;  // (basic authentication); both empty: no check
    bool hostile = false;       // the proxy user name picks a misbehaviour (see Server.cpp)
    CutMode cut = CutMode::None;
    std::optional<std::size_t> cutAt;  // bytes sent of a transfer that breaks off; else half
    // --validators: every package names its bytes (a strong ETag, Last-Modified) and a request
    // that still names them gets 304. --change-each-run=NAME (validators on): each login request,
    // which begins a run, gives the package NAME new bytes (a tail of its own), a new ETag and a
    // later Last-Modified.
    bool validators = false;
    std::string changing;
    // With a TLS context (--tls-cert, --tls-key): CONNECT to port 443 of the service's hosts opens
    // a tunnel whose TLS this stand-in ends, serving the requests inside it; without one, 501.
    // --refuse-connect: every CONNECT gets 403. --tls-listen: every connection begins with TLS.
    bool refuseConnect = false;
    bool tlsListen = false;
    int port = 0;  // the port listened on, once known
};

class Server {
public:
    // `tls` (may be null: no TLS) outlives the server.
    Server(Config config, std::FILE* log, SSL_CTX* tls);
    // Serves requests on the connection until it ends.
    void Serve(Peer& peer);

private:
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::string type = "text/html; charset=windows-1251";
        std::string body;
        std::string extraHeaders;
        std::optional<std::size_t> cutAfter;  // body bytes sent before the connection is closed
        bool noBody = false;                  // a 304: no body, no Content-Type, no Content-Length
        bool close = false;                   // the connection ends after it
    };

    Response ConnectResponse(const Request& request) const;
    bool BeginTls(Peer& peer);
    Response Route(const Request& request);
    Response LoginResponse(const Request& request);
    Response UploadResponse(const Request& request, const std::string& name);
    void RespondByRange(const Request& request, const std::string& name, Response& response);
    void RespondByValidators(const Request& request, const std::string& name, long long modified, Response& response);
    bool ProxyCredentialsRight(const Request& request) const;
    void Log(const Peer& peer, const Request& request, int status, std::size_t bytes, std::string_view note);
    void LogText(const std::string& line);

    Config config_;
    SSL_CTX* tls_;
    std::FILE* log_;
    std::mutex logLock_;
    std::mutex transfersLock_;
    std::map<std::string, int> transfers_;  // of each package so far
    int runs_ = 0;                          // login requests so far (--change-each-run)
};

}  // namespace standin
