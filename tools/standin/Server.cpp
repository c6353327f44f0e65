#include "Server.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

#include "Hostile.h"
#include "web/Hosts.h"

namespace standin {
namespace {

constexpr std::size_t kHeadCap = 64 << 10;
constexpr int kIdleSeconds = 120;
constexpr std::string_view kUploadFolder = "/upload/";

// Hosts this stand-in answers for as a proxy: the service's two hosts, which it plays, and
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

std::string Page(std::string_view text) { return "<html><body>" + std::string(text) + "</body></html>"; }

}  // namespace

Server::Server(Config config, std::FILE* log) : config_(std::move(config)), log_(log) {}

bool Server::ProxyCredentialsRight(const Request& request) const {
    if (config_.proxyUser.empty() && config_.proxyPassword.empty()) return true;
    const std::string* header = request.Header("Proxy-Authorization");
    if (!header) return false;
    const auto credentials = BasicCredentials(*header);
    if (!credentials) return false;
    return credentials->first == Utf8ToCp1251(config_.proxyUser).value_or("\x01") &&
           credentials->second == Utf8ToCp1251(config_.proxyPassword).value_or("\x01");
}

Server::Answer Server::LoginAnswer(const Request& request) const {
    const auto mode = QueryValue(request.query, "mode");
    const auto id = QueryValue(request.query, "id");
    const auto pass = QueryValue(request.query, "pass");
    const bool right = mode == "login" && id && pass && *id == Utf8ToCp1251(config_.code) &&
                       *pass == Utf8ToCp1251(config_.password);
    Answer answer;
    answer.body += right ? '1' : '0';
    return answer;
}

Server::Answer Server::UploadAnswer(const Request& request, const std::string& name) {
    Answer answer;
    std::ifstream file(config_.packages + "/" + name, std::ios::binary);
    if (!IsPackageName(name) || !file) {
        answer.status = 404;
        answer.reason = "Not Found";
        answer.body = Page("No such file in the upload folder");
        return answer;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    answer.type = "application/octet-stream";
    answer.body = std::move(bytes).str();
    if (config_.cut != CutMode::None && request.method == "GET") AnswerByRange(request, name, answer);
    return answer;
}

// The cut modes: every answer offers ranges and names the package by an ETag (of its bytes, and
// with --changing-entity of the transfer too); the first transfer of each package breaks off.
void Server::AnswerByRange(const Request& request, const std::string& name, Answer& answer) {
    int transfer = 0;
    {
        const std::lock_guard lock(transfersLock_);
        transfer = transfers_[name]++;
    }
    const std::size_t size = answer.body.size();
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : answer.body) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::string tag = "\"";
    tag += hex;
    tag += '-';
    tag += std::to_string(size);
    if (config_.cut == CutMode::ChangingEntity) {
        tag += '-';
        tag += std::to_string(transfer);
    }
    tag += '"';
    answer.extraHeaders += "Accept-Ranges: bytes\r\nETag: " + tag + "\r\n";
    if (transfer == 0) {
        answer.cutAfter = std::min(config_.cutAt.value_or(size / 2), size);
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
        answer = {416, "Range Not Satisfiable", "text/html", Page("Range not satisfiable"),
                  "Content-Range: bytes */" + std::to_string(size) + "\r\n", std::nullopt};
        return;
    }
    answer.status = 206;
    answer.reason = "Partial Content";
    answer.extraHeaders += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
                           std::to_string(size) + "\r\n";
    answer.body.erase(0, from);
}

Server::Answer Server::Route(const Request& request) {
    if (request.path == vel::web::kLoginPath) return LoginAnswer(request);
    if (request.path.starts_with(kUploadFolder)) {
        return UploadAnswer(request, request.path.substr(kUploadFolder.size()));
    }
    Answer answer;
    answer.status = 404;
    answer.reason = "Not Found";
    answer.body = Page("Not found");
    return answer;
}

void Server::Serve(Peer& peer) {
    for (;;) {
        const std::optional<std::string> head = peer.ReadHead(kHeadCap, kIdleSeconds);
        if (!head) return;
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

        Answer answer;
        std::optional<Misbehaviour> misbehaviour;
        if (request.method != "GET" && request.method != "HEAD") {
            answer = {405, "Method Not Allowed", "text/html", Page("Only GET is served here"), "Allow: GET, HEAD\r\n", std::nullopt};
        } else if (request.absolute && !config_.hostile && !ProxyCredentialsRight(request)) {
            answer = {407, "Proxy Authentication Required", "text/html", Page("Proxy authentication required"),
                      "Proxy-Authenticate: Basic realm=\"vel stand-in\"\r\n", std::nullopt};
        } else if (request.absolute && !IsOwnHost(request.host)) {
            answer = {403, "Forbidden", "text/html",
                      Page("This stand-in answers only for the service's own hosts and never connects anywhere"), "", std::nullopt};
        } else {
            answer = Route(request);
            // Hostile mode: a proxy user name "<misbehaviour>@login" spoils the login answer,
            // "<misbehaviour>@upload" every package answer; the other answers stay good.
            if (config_.hostile && request.absolute && answer.status == 200) {
                const std::string* header = request.Header("Proxy-Authorization");
                const auto credentials = header ? BasicCredentials(*header) : std::nullopt;
                if (credentials) {
                    const std::string& user = credentials->first;
                    const auto at = user.find('@');
                    const std::string target = at == std::string::npos ? "" : user.substr(at + 1);
                    const bool login = request.path == vel::web::kLoginPath;
                    if ((target == "login" && login) || (target == "upload" && !login)) {
                        misbehaviour = MisbehaviourNamed(user.substr(0, at));
                    }
                }
            }
        }

        if (misbehaviour) {
            Log(peer, request, answer.status, answer.body.size(), "hostile: " + std::string(NameOf(*misbehaviour)));
            const std::string elsewhere = "http://127.0.0.1:" + std::to_string(config_.port) + "/moved" + request.path;
            Misbehave(peer, *misbehaviour, answer.body, elsewhere);
            return;
        }

        const bool close = request.WantsClose() || answer.status == 400;
        std::string headers = "Content-Type: " + answer.type + "\r\n" + answer.extraHeaders;
        if (close) headers += "Connection: close\r\n";
        const std::string bytes = Head(answer.status, answer.reason, headers, answer.body.size());
        if (answer.cutAfter) {
            // The head announces the whole body; the connection closes midway through it.
            if (peer.Send(bytes)) peer.Send(std::string_view(answer.body).substr(0, *answer.cutAfter));
            Log(peer, request, answer.status, *answer.cutAfter, "cut after " + std::to_string(*answer.cutAfter) + " bytes");
            return;
        }
        const bool sent = peer.Send(bytes) && (request.method == "HEAD" || peer.Send(answer.body));
        Log(peer, request, answer.status, answer.body.size(), "");
        if (!sent || close) return;
    }
}

void Server::Log(const Peer& peer, const Request& request, int status, std::size_t bytes, std::string_view note) {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + " " + peer.Address() + " \"" + request.line + "\" " +
                       std::to_string(status) + " " + std::to_string(bytes);
    if (!note.empty()) line += " (" + std::string(note) + ")";
    LogText(line);
}

void Server::LogText(const std::string& line) {
    const std::lock_guard lock(logLock_);
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
}

}  // namespace standin
