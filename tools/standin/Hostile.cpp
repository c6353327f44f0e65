/*
 * Turns each Misbehaviour into raw HTTP bytes written through Peer::Send, in place of a good
 * response. Misbehave picks the writer. Each writer builds its status line and headers with Head
 * or LengthHead, sends, and stops at the first failed send. Writers that leave the connection open
 * wait for the peer to hang up with AwaitClose, bounded by kSilenceSeconds. Endless writers stop
 * after kSendBound bytes. One name table drives the parsing, listing and naming of misbehaviours.
 */
#include "Hostile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace standin {
namespace {

// 64 MiB, that is 67,108,864 bytes, the most an endless writer sends.
constexpr std::size_t kSendBound = std::size_t(64) << 20;
constexpr int kSilenceSeconds = 120;

// The array size must equal the entry count. Lookups by name and by value both scan this one
// table, so each name and each value should appear once.
constexpr std::array<std::pair<std::string_view, Misbehaviour>, 13> kNames{{
    {"drip", Misbehaviour::Drip},
    {"endless-header", Misbehaviour::EndlessHeader},
    {"endless-line", Misbehaviour::EndlessLine},
    {"huge-length", Misbehaviour::HugeLength},
    {"short-body", Misbehaviour::ShortBody},
    {"broken-chunk", Misbehaviour::BrokenChunk},
    {"stall", Misbehaviour::Stall},
    {"reset", Misbehaviour::Reset},
    {"cut", Misbehaviour::Cut},
    {"redirect", Misbehaviour::Redirect},
    {"tiny-page", Misbehaviour::TinyPage},
    {"empty", Misbehaviour::Empty},
    {"megabytes", Misbehaviour::Megabytes},
}};

// The headers argument must end each line with CRLF; the final CRLF added here ends the head.
std::string Head(std::string_view status, std::string_view headers) {
    return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers) + "\r\n";
}

std::string LengthHead(std::size_t length) {
    return Head("200 OK", "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
                              "\r\nConnection: close\r\n");
}

void Drip(Peer& peer, const std::string& body) {
    const std::string response = LengthHead(body.size()) + body;
    // At most the first 100 bytes go one at a time, 100 ms apart, which takes about 10 s. The rest
    // follows in a single send.
    const std::size_t slow = std::min<std::size_t>(100, response.size());
    for (std::size_t i = 0; i < slow; ++i) {
        if (!peer.Send(std::string_view(response).substr(i, 1))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    peer.Send(std::string_view(response).substr(slow));
    peer.AwaitClose(kSilenceSeconds);
}

void EndlessHeader(Peer& peer) {
    if (!peer.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n")) return;
    const std::string filler(90, 'a');
    char line[128];
    for (std::size_t sent = 0, n = 0; sent < kSendBound; ++n) {
        // Each line is 9 + 6 + 2 + 90 + 2 = 109 bytes, well under the 128-byte buffer. The number
        // wraps at a million to keep six digits, and about 615,678 lines reach the bound.
        const int length = std::snprintf(line, sizeof line, "X-Filler-%06zu: %s\r\n", n % 1000000, filler.c_str());
        if (!peer.Send(std::string_view(line, static_cast<std::size_t>(length)))) return;
        sent += static_cast<std::size_t>(length);
    }
}

void EndlessLine(Peer& peer) {
    // The header line is never ended, so no CRLF ever follows the filler.
    if (!peer.Send("HTTP/1.1 200 OK\r\nX-Filler: ")) return;
    const std::string block(4096, 'a');
    for (std::size_t sent = 0; sent < kSendBound; sent += block.size()) {
        if (!peer.Send(block)) return;
    }
}

// There is no "Connection: close", so the announced length is the only sign of where the body
// would end.
void AnnounceThenFallSilent(Peer& peer, std::string_view length, std::string_view start) {
    if (!peer.Send(Head("200 OK",
                        "Content-Type: application/octet-stream\r\nContent-Length: " + std::string(length) + "\r\n"))) {
        return;
    }
    if (!peer.Send(start)) return;
    peer.AwaitClose(kSilenceSeconds);
}

void BrokenChunk(Peer& peer, const std::string& body) {
    const std::string_view first = std::string_view(body).substr(0, std::min<std::size_t>(body.size(), 128 << 10));
    char size[32];
    // The chunk size is in hex: 128 KiB (131072) is written "20000".
    std::snprintf(size, sizeof size, "%zx\r\n", first.size());
    const std::string response =
        Head("200 OK", "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n") + size +
        std::string(first) + "\r\nzz\r\n";
    peer.Send(response);
    peer.AwaitClose(5);
}

enum class Ending { Silence, Reset, Close };

// Half the announced body (never all of it), then silence or the end of the connection.
void BreakOff(Peer& peer, const std::string& body, Ending ending) {
    // The length announced is at least 1000, and at most half of it is sent. A 300-byte body
    // announces 1000 and sends all 300; a 5000-byte body announces 5000 and sends 2500.
    const std::size_t announced = std::max<std::size_t>(body.size(), 1000);
    const std::size_t half = std::min(body.size(), announced / 2);
    if (!peer.Send(LengthHead(announced) + body.substr(0, half))) return;
    if (ending == Ending::Silence) return peer.AwaitClose(kSilenceSeconds);
    // Close sends nothing more here; the socket closes when the Peer is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // what was sent arrives first
    if (ending == Ending::Reset) peer.Reset();
}

void Redirect(Peer& peer, const std::string& elsewhere) {
    // The URL goes unchanged into both the Location header and the link.
    const std::string page = "<html><body>Moved to <a href=\"" + elsewhere + "\">another place</a></body></html>";
    peer.Send(Head("302 Found", "Location: " + elsewhere + "\r\nContent-Type: text/html\r\nContent-Length: " +
                                    std::to_string(page.size()) + "\r\nConnection: close\r\n") +
              page);
    peer.AwaitClose(5);
}

void TinyPage(Peer& peer) {
    const std::string page =
        "<html><head><title>Service</title></head><body>The service is busy, please try later.</body></html>";
    peer.Send(Head("200 OK", "Content-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
                                 "\r\nConnection: close\r\n") +
              page);
    peer.AwaitClose(5);
}

void Empty(Peer& peer) {
    peer.Send(Head("200 OK", "Content-Type: text/html\r\nContent-Length: 0\r\nConnection: close\r\n"));
    peer.AwaitClose(5);
}

void Megabytes(Peer& peer) {
    // Without Content-Length the body ends only at the close: 256 blocks of 64 KiB make 16 MiB.
    if (!peer.Send(Head("200 OK", "Content-Type: text/html\r\nConnection: close\r\n"))) return;
    const std::string block(64 << 10, '1');
    for (std::size_t sent = 0; sent < (std::size_t(16) << 20); sent += block.size()) {
        if (!peer.Send(block)) return;
    }
}

}  // namespace

// Names must match exactly, case included; an unknown name gives nullopt.
std::optional<Misbehaviour> MisbehaviourNamed(std::string_view name) {
    for (const auto& [text, value] : kNames) {
        if (text == name) return value;
    }
    return std::nullopt;
}

std::vector<std::string_view> MisbehaviourNames() {
    std::vector<std::string_view> names;
    for (const auto& entry : kNames) names.push_back(entry.first);
    return names;
}

std::string_view NameOf(Misbehaviour misbehaviour) {
    for (const auto& [text, value] : kNames) {
        if (value == misbehaviour) return text;
    }
    // Only a value missing from kNames reaches this.
    return "?";
}

void Misbehave(Peer& peer, Misbehaviour misbehaviour, const std::string& goodBody, const std::string& elsewhere) {
    switch (misbehaviour) {
    case Misbehaviour::Drip: return Drip(peer, goodBody);
    case Misbehaviour::EndlessHeader: return EndlessHeader(peer);
    case Misbehaviour::EndlessLine: return EndlessLine(peer);
    case Misbehaviour::HugeLength:
        // Both cases send at most the first 64 KiB of the good body, then fall silent.
        return AnnounceThenFallSilent(peer, "1099511627776", std::string_view(goodBody).substr(0, 64 << 10));
    case Misbehaviour::ShortBody:
        return AnnounceThenFallSilent(peer, "3221225472", std::string_view(goodBody).substr(0, 64 << 10));
    case Misbehaviour::BrokenChunk: return BrokenChunk(peer, goodBody);
    case Misbehaviour::Stall: return BreakOff(peer, goodBody, Ending::Silence);
    case Misbehaviour::Reset: return BreakOff(peer, goodBody, Ending::Reset);
    case Misbehaviour::Cut: return BreakOff(peer, goodBody, Ending::Close);
    case Misbehaviour::Redirect: return Redirect(peer, elsewhere);
    case Misbehaviour::TinyPage: return TinyPage(peer);
    case Misbehaviour::Empty: return Empty(peer);
    case Misbehaviour::Megabytes: return Megabytes(peer);
    }
}

}  // namespace standin
