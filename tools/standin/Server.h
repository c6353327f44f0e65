#pragma once
// The stand-in of the service: the login script, the upload folder, and the HTTP proxy in
// front of both, on one loopback port.

#include <cstdio>
#include <mutex>
#include <string>

#include "Peer.h"
#include "Request.h"

namespace standin {

struct Config {
    std::string code;      // the demo client code (UTF-8) that the login script accepts
    std::string password;  // and its password
    std::string packages;  // folder whose files the upload folder serves
    std::string proxyUser;      // with proxyPassword: proxy requests must carry these
    std::string proxyPassword;  // (basic authentication); both empty: no check
    bool hostile = false;  // the proxy user name picks a misbehaviour (see Server.cpp)
    int port = 0;          // the port listened on, once known
};

class Server {
public:
    Server(Config config, std::FILE* log);
    // Serves requests on the connection until it ends.
    void Serve(Peer& peer);

private:
    struct Answer {
        int status = 200;
        std::string reason = "OK";
        std::string type = "text/html; charset=windows-1251";
        std::string body;
        std::string extraHeaders;
    };

    Answer Route(const Request& request) const;
    Answer LoginAnswer(const Request& request) const;
    Answer UploadAnswer(const std::string& name) const;
    bool ProxyCredentialsRight(const Request& request) const;
    void Log(const Peer& peer, const Request& request, int status, std::size_t bytes, std::string_view note);
    void LogText(const std::string& line);

    Config config_;
    std::FILE* log_;
    std::mutex logLock_;
};

}  // namespace standin
