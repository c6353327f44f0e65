#include "Server.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include "Hostile.h"
#include "web/Hosts.h"

namespace standin {
namespace {

constexpr std::size_t kHeadCap = 64 << 10;
constexpr int kIdleSeconds = 120;
constexpr std::string_view kUploadFolder = "/upload/";

// Hosts this stand-in responds for as a proxy: the service's two hosts, which it plays, and
// its own loopback addresses. It never connects anywhere.
bool IsOwnHost(std::string_view host) {
    return EqualsNoCase(host, vel::web::kWebHost) || EqualsNoCase(host, vel::web::kFileHost) ||
           EqualsNoCase(host, "localhost") || host == "::1" || host.starts_with("127.");
}

bool IsPackageName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string Head(int status, std::string_view reason, std::string_view headers, std::size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n" + std::string(headers) +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string Head304(std::string_view headers) {
    return "HTTP/1.1 304 Not Modified\r\n" + std::string(headers) + "\r\n";
}

std::string Page(std::string_view text) { return "<html><body>" + std::string(text) + "</body></html>"; }

// A strong ETag of the bytes: their FNV-1a hash and their size.
std::string TagOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::string tag = "\"";
    tag.append(hex).append("-").append(std::to_string(bytes.size())).append("\"");
    return tag;
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), and back; nullopt for anything else.
std::string HttpDate(long long seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}
std::optional<long long> ParseHttpDate(const std::string& text) {
    std::tm utc{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return static_cast<long long>(timegm(&utc));
}

// Whether an If-None-Match value ("*", or a list of tags, weak ones compared weakly) names `tag`.
bool NamesTag(std::string_view list, std::string_view tag) {
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string_view item = list.substr(start, comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
        start = comma + 1;
    }
    return false;
}

// The local time of a log line.
std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
}

}  // namespace

Server::Server(Config config, std::FILE* log, SSL_CTX* tls) : config_(std::move(config)), tls_(tls), log_(log) {}

bool Server::ProxyCredentialsRight(const Request& request) const {
    if (config_.proxyUser.empty() && config_.proxyPassword.empty()) return true;
    const std::string* header = request.Header("Proxy-Authorization");
    if (!header) return false;
    const auto credentials = BasicCredentials(*header);
    if (!credentials) return false;
    return credentials->first == Utf8ToCp1251(config_.proxyUser).value_or("\x01") &&
           credentials->second == Utf8ToCp1251(config_.proxyPassword).value_or("\x01");
}

Server::Response Server::LoginResponse(const Request& request) {
    const auto mode = QueryValue(request.query, "mode");
    const auto id = QueryValue(request.query, "id");
    const auto pass = QueryValue(request.query, "pass");
    const bool right =
        mode == "login" && id && pass && *id == Utf8ToCp1251(config_.code) && *pass == Utf8ToCp1251(config_.password);
    if (!config_.changing.empty()) {
        const std::lock_guard lock(transfersLock_);
        ++runs_;
    }
    Response response;
    response.body += right ? '1' : '0';
    return response;
}

Server::Response Server::UploadResponse(const Request& request, const std::string& name) {
    Response response;
    std::ifstream file(config_.packages + "/" + name, std::ios::binary);
    if (!IsPackageName(name) || !file) {
        response.status = 404;
        response.reason = "Not Found";
        response.body = Page("No such file in the upload folder");
        return response;
    }
    // Read whole at once: a 64 MiB package through a stream buffer costs more than its TLS.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0);
    response.body.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!file.read(response.body.data(), static_cast<std::streamsize>(response.body.size()))) {
        response.status = 500;
        response.reason = "Internal Server Error";
        response.body = Page("The package could not be read");
        return response;
    }
    response.type = "application/octet-stream";
    if (config_.cut != CutMode::None && request.method == "GET") RespondByRange(request, name, response);
    if (config_.validators) {
        struct stat status {};
        const long long modified =
            stat((config_.packages + "/" + name).c_str(), &status) == 0 ? static_cast<long long>(status.st_mtime) : 0;
        RespondByValidators(request, name, modified, response);
    }
    return response;
}

// --validators: the package named by its ETag and Last-Modified; 304 while the request's
// If-None-Match names it (or, without If-None-Match, its If-Modified-Since is no earlier).
void Server::RespondByValidators(const Request& request, const std::string& name, long long modified,
                                 Response& response) {
    if (name == config_.changing) {
        int run = 0;
        {
            const std::lock_guard lock(transfersLock_);
            run = runs_;
        }
        // A tail after the program's own bytes: the program still runs.
        response.body += "\nchanged for run " + std::to_string(run) + "\n";
        modified += run;
    }
    const std::string tag = TagOf(response.body);
    const std::string date = HttpDate(modified);
    response.extraHeaders += "ETag: " + tag + "\r\nLast-Modified: " + date + "\r\n";
    const std::string* ifNoneMatch = request.Header("If-None-Match");
    const std::string* ifModifiedSince = request.Header("If-Modified-Since");
    bool unchanged = false;
    if (ifNoneMatch != nullptr) {
        unchanged = NamesTag(*ifNoneMatch, tag);
    } else if (ifModifiedSince != nullptr) {
        const auto since = ParseHttpDate(*ifModifiedSince);
        unchanged = since && *since >= modified;
    }
    if (!unchanged) return;
    response.status = 304;
    response.reason = "Not Modified";
    response.body.clear();
    response.noBody = true;
}

// The cut modes: every response offers ranges and names the package by an ETag (of its bytes, and
// with --changing-entity of the transfer too); the first transfer of each package breaks off.
void Server::RespondByRange(const Request& request, const std::string& name, Response& response) {
    int transfer = 0;
    {
        const std::lock_guard lock(transfersLock_);
        transfer = transfers_[name]++;
    }
    const std::size_t size = response.body.size();
    std::string tag = TagOf(response.body);
    if (config_.cut == CutMode::ChangingEntity) tag.insert(tag.size() - 1, "-" + std::to_string(transfer));
    response.extraHeaders += "Accept-Ranges: bytes\r\nETag: " + tag + "\r\n";
    if (transfer == 0) {
        response.cutAfter = std::min(config_.cutAt.value_or(size / 2), size);
        return;
    }

    // Only "Range: bytes=N-" is served, and only while If-Range (when sent) names this body.
    const std::string* range = request.Header("Range");
    if (range == nullptr || config_.cut == CutMode::IgnoreRanges) return;
    const std::string* ifRange = request.Header("If-Range");
    if (ifRange != nullptr && *ifRange != tag) return;
    constexpr std::string_view kUnit = "bytes=";
    const std::string_view value = *range;
    if (!value.starts_with(kUnit) || !value.ends_with('-') || value.size() == kUnit.size() + 1) return;
    std::size_t from = 0;
    for (const char c : value.substr(kUnit.size(), value.size() - kUnit.size() - 1)) {
        if (c < '0' || c > '9' || from > size) return;
        from = from * 10 + static_cast<std::size_t>(c - '0');
    }
    if (from >= size) {
        response = {416,
                    "Range Not Satisfiable",
                    "text/html",
                    Page("Range not satisfiable"),
                    "Content-Range: bytes */" + std::to_string(size) + "\r\n",
                    std::nullopt};
        return;
    }
    response.status = 206;
    response.reason = "Partial Content";
    response.extraHeaders += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
                             std::to_string(size) + "\r\n";
    response.body.erase(0, from);
}

Server::Response Server::Route(const Request& request) {
    if (request.path == vel::web::kLoginPath) return LoginResponse(request);
    if (request.path.starts_with(kUploadFolder)) {
        return UploadResponse(request, request.path.substr(kUploadFolder.size()));
    }
    Response response;
    response.status = 404;
    response.reason = "Not Found";
    response.body = Page("Not found");
    return response;
}

// The proxy's answer to CONNECT: a tunnel (200) only to port 443 of the service's two hosts, the
// proxy credentials checked as for every proxy request. Every refusal but the 407 ends the
// connection.
Server::Response Server::ConnectResponse(const Request& request) const {
    Response response;
    response.type = "text/html";
    response.close = true;
    if (config_.refuseConnect) {
        response.status = 403;
        response.reason = "Forbidden";
        response.body = Page("This proxy opens no tunnels");
    } else if (tls_ == nullptr) {
        response.status = 501;
        response.reason = "Not Implemented";
        response.body = Page("This stand-in speaks no TLS (it was started without --tls-cert)");
    } else if (!config_.hostile && !ProxyCredentialsRight(request)) {
        response.status = 407;
        response.reason = "Proxy Authentication Required";
        response.body = Page("Proxy authentication required");
        response.extraHeaders = "Proxy-Authenticate: Basic realm=\"vel stand-in\"\r\n";
        response.close = false;
    } else if (request.port != 443 ||
               !(EqualsNoCase(request.host, vel::web::kWebHost) || EqualsNoCase(request.host, vel::web::kFileHost))) {
        response.status = 403;
        response.reason = "Forbidden";
        response.body = Page("This stand-in opens tunnels only to port 443 of the service's own hosts");
    } else {
        response.reason = "Connection established";
        response.close = false;
    }
    return response;
}

bool Server::BeginTls(Peer& peer) {
    std::string problem;
    if (peer.AcceptTls(tls_, kIdleSeconds, problem)) return true;
    LogText(Stamp() + " " + peer.Address() + " tls handshake failed: " + problem);
    return false;
}

void Server::Serve(Peer& peer) {
    if (config_.tlsListen && !BeginTls(peer)) return;
    // Inside a tunnel, the CONNECT's proxy login stands for that of each request (--hostile).
    std::optional<std::string> tunnelLogin;
    bool askedInTls = false;
    for (;;) {
        const std::optional<std::string> head = peer.ReadHead(kHeadCap, kIdleSeconds);
        if (!head) {
            // A client that checks the certificate once the handshake is over (as many do) and
            // refuses it says so by a close before it asks anything.
            if (peer.Tls() && !askedInTls) LogText(Stamp() + " " + peer.Address() + " tls closed before any request");
            return;
        }
        askedInTls = peer.Tls();
        const std::optional<Request> parsed = ParseRequest(*head);
        if (!parsed) {
            const std::string page = Page("Bad request");
            peer.Send(Head(400, "Bad Request", "Connection: close\r\n", page.size()) + page);
            Request unknown;
            unknown.line = head->substr(0, head->find("\r\n"));
            Log(peer, unknown, 400, page.size(), "");
            return;
        }
        const Request& request = *parsed;

        Response response;
        std::optional<Misbehaviour> misbehaviour;
        if (request.connect && !peer.Tls()) {
            response = ConnectResponse(request);
            if (response.status == 200) {
                const bool sent = peer.Send("HTTP/1.1 200 Connection established\r\n\r\n");
                Log(peer, request, 200, 0, "tunnel");
                if (!sent || !BeginTls(peer)) return;
                if (const std::string* login = request.Header("Proxy-Authorization")) tunnelLogin = *login;
                continue;
            }
        } else if (request.method != "GET" && request.method != "HEAD") {
            response = {
                405,         "Method Not Allowed", "text/html", Page("Only GET is served here"), "Allow: GET, HEAD\r\n",
                std::nullopt};
        } else if (request.absolute && !config_.hostile && !ProxyCredentialsRight(request)) {
            response = {407,
                        "Proxy Authentication Required",
                        "text/html",
                        Page("Proxy authentication required"),
                        "Proxy-Authenticate: Basic realm=\"vel stand-in\"\r\n",
                        std::nullopt};
        } else if (request.absolute && !IsOwnHost(request.host)) {
            response = {403,
                        "Forbidden",
                        "text/html",
                        Page("This stand-in responds only for the service's own hosts and never connects anywhere"),
                        "",
                        std::nullopt};
        } else {
            response = Route(request);
            // Hostile mode: a proxy user name "<misbehaviour>@login" spoils the login response,
            // "<misbehaviour>@upload" every package response; the other responses stay good.
            const std::string* login = request.absolute ? request.Header("Proxy-Authorization")
                                       : tunnelLogin    ? &*tunnelLogin
                                                        : nullptr;
            if (config_.hostile && login != nullptr && response.status == 200) {
                const auto credentials = BasicCredentials(*login);
                if (credentials) {
                    const std::string& user = credentials->first;
                    const auto at = user.find('@');
                    const std::string target = at == std::string::npos ? "" : user.substr(at + 1);
                    const bool isLogin = request.path == vel::web::kLoginPath;
                    if ((target == "login" && isLogin) || (target == "upload" && !isLogin)) {
                        misbehaviour = MisbehaviourNamed(user.substr(0, at));
                    }
                }
            }
        }

        if (misbehaviour) {
            Log(peer, request, response.status, response.body.size(), "hostile: " + std::string(NameOf(*misbehaviour)));
            const std::string elsewhere = "http://127.0.0.1:" + std::to_string(config_.port) + "/moved" + request.path;
            Misbehave(peer, *misbehaviour, response.body, elsewhere);
            return;
        }

        const bool close = request.WantsClose() || response.status == 400 || response.close;
        std::string headers =
            response.noBody ? response.extraHeaders : "Content-Type: " + response.type + "\r\n" + response.extraHeaders;
        if (close) headers += "Connection: close\r\n";
        std::string bytes = Head(response.status, response.reason, headers, response.body.size());
        // A 304 has no body and announces no length.
        if (response.noBody) bytes = Head304(headers);
        if (response.cutAfter) {
            // The head announces the whole body; the connection closes midway through it.
            if (peer.Send(bytes)) peer.Send(std::string_view(response.body).substr(0, *response.cutAfter));
            Log(peer, request, response.status, *response.cutAfter,
                "cut after " + std::to_string(*response.cutAfter) + " bytes");
            return;
        }
        const bool sent = peer.Send(bytes) && (request.method == "HEAD" || peer.Send(response.body));
        // With validators, what the response cost on the wire: its head and its body.
        const std::size_t wire = bytes.size() + (request.method == "HEAD" ? 0 : response.body.size());
        Log(peer, request, response.status, response.body.size(),
            config_.validators ? "wire " + std::to_string(wire) + " bytes" : "");
        if (!sent || close) return;
    }
}

// One line per request: time, peer, request line, status, body bytes, and a note in brackets,
// which begins with "tls" for a request that came inside TLS, and says "proxy header" when
// such a request carries what only the proxy should have seen.
void Server::Log(const Peer& peer, const Request& request, int status, std::size_t bytes, std::string_view note) {
    std::string line = Stamp() + " " + peer.Address() + " \"" + request.line + "\" " + std::to_string(status) + " " +
                       std::to_string(bytes);
    std::string notes = peer.Tls() ? "tls" : "";
    if (peer.Tls() && (request.Header("Proxy-Authorization") || request.Header("Proxy-Connection")))
        notes += ", proxy header";
    if (!note.empty()) notes += (notes.empty() ? "" : ", ") + std::string(note);
    if (!notes.empty()) line += " (" + notes + ")";
    LogText(line);
}

void Server::LogText(const std::string& line) {
    const std::lock_guard lock(logLock_);
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
}

}  // namespace standin
