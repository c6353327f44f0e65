// Differential libFuzzer target of the response side: the same bytes go to our response reader and
// to http_parser (Debian's libhttp-parser, as a response parser). Where both accept the response,
// they must agree on the status code, the body and whether the connection may carry the next
// request. A disagreement aborts, so that libFuzzer keeps the input.
//
// Our rules that knowingly differ from http_parser's are listed in KnownDifference below, each
// with its reason; inputs they apply to are not compared on what they change. Rules of ours that
// make us refuse what http_parser accepts (the line length limit, the caps, the status code
// range, the chunk size digits, transfer codings other than one chunked in a successful response)
// need no entry: only responses that both accept are compared.
//
// Input: the bytes the server sends, all at once, after which it closes the connection.

#include <http_parser.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/Error.h"
#include "web/Response.h"
#include "web/Cookies.h"
#include "web/WireText.h"

namespace {

using namespace vel::web;

// What a reader made of the first final (non-1xx) response.
struct Reading {
    bool accepted = false;  // read without error to the end of that response
    int status = 0;
    std::optional<std::string> body;  // ours drops the body of a refused response
    bool keepAlive = false;
};

class AllAtOnce : public ByteSource {
public:
    explicit AllAtOnce(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int) override {
        const std::size_t n = std::min(into.size(), bytes_.size());
        std::copy_n(bytes_.begin(), n, into.begin());
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
};

// "HTTP/d.d ddd" at the start of an error: the status line of a refused response.
std::optional<int> RefusedStatus(std::string_view message) {
    if (message.size() < 12 || !message.starts_with("HTTP/") || message[8] != ' ') return std::nullopt;
    for (const std::size_t i : {9, 10, 11}) {
        if (!IsAsciiDigit(message[i])) return std::nullopt;
    }
    return (message[9] - '0') * 100 + (message[10] - '0') * 10 + (message[11] - '0');
}

Reading Ours(std::string_view bytes) {
    AllAtOnce source(bytes);
    CookieJar cookies;
    std::vector<std::uint8_t> body;
    Reading reading;
    try {
        reading.status =
            ReceiveResponse(source, {}, {}, cookies, {"online.vel-zapis.ru", "/"}, body, reading.keepAlive);
        reading.accepted = true;
        reading.body = std::string(body.begin(), body.end());
    } catch (const vel::Error& e) {
        if (const auto status = RefusedStatus(e.Message())) {
            reading.accepted = true;
            reading.status = *status;
        }
    }
    return reading;
}

// http_parser's view: the first final response, its headers, and what came before and after it.
struct Theirs {
    Reading reading;
    std::vector<std::pair<std::string, std::string>> headers;  // of the final response
    bool framedInterim = false;  // an interim response carried Content-Length or Transfer-Encoding
    bool bytesAfter = false;     // bytes followed the final response
    int major = 0;               // HTTP version of the final response
    int minor = 0;
    bool looseChunkEnd = false;  // chunk data not followed by CR LF
    bool done = false;
    bool inValue = false;
    std::string_view input;
};

Theirs& StateOf(http_parser* parser) { return *static_cast<Theirs*>(parser->data); }

bool IsFramingHeader(std::string_view name) {
    return EqualsNoCase(name, "Content-Length") || EqualsNoCase(name, "Transfer-Encoding");
}

const http_parser_settings kSettings = [] {
    http_parser_settings s{};
    s.on_message_begin = [](http_parser* p) {
        Theirs& t = StateOf(p);
        if (!t.done) {
            t.headers.clear();
            t.reading.body = std::string();
        }
        return 0;
    };
    s.on_header_field = [](http_parser* p, const char* at, std::size_t n) {
        Theirs& t = StateOf(p);
        if (t.done) return 0;
        if (t.inValue || t.headers.empty()) t.headers.emplace_back();
        t.inValue = false;
        t.headers.back().first.append(at, n);
        return 0;
    };
    s.on_header_value = [](http_parser* p, const char* at, std::size_t n) {
        Theirs& t = StateOf(p);
        if (t.done) return 0;
        t.inValue = true;
        if (!t.headers.empty()) t.headers.back().second.append(at, n);
        return 0;
    };
    s.on_headers_complete = [](http_parser* p) {
        Theirs& t = StateOf(p);
        t.inValue = false;
        if (!t.done && p->status_code < 200) {
            for (const auto& [name, value] : t.headers) t.framedInterim |= IsFramingHeader(name);
        }
        return 0;
    };
    s.on_body = [](http_parser* p, const char* at, std::size_t n) {
        Theirs& t = StateOf(p);
        if (t.done) return 0;
        t.reading.body->append(at, n);
        // The whole input is parsed at once, so a chunk's data comes in one piece.
        if (p->flags & F_CHUNKED) {
            const auto end = static_cast<std::size_t>(at - t.input.data()) + n;
            t.looseChunkEnd |= t.input.substr(end, 2) != "\r\n";
        }
        return 0;
    };
    s.on_message_complete = [](http_parser* p) {
        Theirs& t = StateOf(p);
        if (!t.done && p->status_code >= 200) {
            t.done = true;
            t.reading.accepted = true;
            t.reading.status = static_cast<int>(p->status_code);
            t.reading.keepAlive = http_should_keep_alive(p) != 0;
            t.major = p->http_major;
            t.minor = p->http_minor;
            http_parser_pause(p, 1);
        }
        return 0;
    };
    return s;
}();

Theirs Reference(std::string_view bytes) {
    Theirs theirs;
    theirs.input = bytes;
    http_parser parser;
    http_parser_init(&parser, HTTP_RESPONSE);
    parser.data = &theirs;
    const std::size_t parsed = http_parser_execute(&parser, &kSettings, bytes.data(), bytes.size());
    if (theirs.done) {
        theirs.bytesAfter = parsed < bytes.size();
    } else if (HTTP_PARSER_ERRNO(&parser) == HPE_OK) {
        http_parser_execute(&parser, &kSettings, nullptr, 0);  // the close ends a body read to it
    }
    if (!theirs.done) theirs.reading = Reading{};
    return theirs;
}

// The elements of a comma-separated header, blanks around them removed, empty ones kept.
std::vector<std::string_view> Elements(const Theirs& theirs, std::string_view name) {
    std::vector<std::string_view> elements;
    for (const auto& [key, value] : theirs.headers) {
        if (!EqualsNoCase(TrimBlanks(key), name)) continue;
        std::string_view rest = value;
        for (;;) {
            const std::size_t comma = rest.find(',');
            elements.push_back(TrimBlanks(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return elements;
}

bool HasElement(const Theirs& theirs, std::string_view name, std::string_view element) {
    for (const std::string_view e : Elements(theirs, name)) {
        if (EqualsNoCase(e, element)) return true;
    }
    return false;
}

// Header names are compared without blanks around them: "Content-Length :3" names the length
// for both readers.
bool Has(const Theirs& theirs, std::string_view name) {
    for (const auto& [key, value] : theirs.headers) {
        if (EqualsNoCase(TrimBlanks(key), name)) return true;
    }
    return false;
}

// What a known difference leaves out of the comparison.
struct Skip {
    bool all = false;  // nothing can be compared: the two readings start from different bytes
    bool body = false;
    bool keepAlive = false;
};

bool HasBareLf(std::string_view bytes) {
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at == 0 || bytes[at - 1] != '\r') return true;
    }
    return false;
}

bool HasBareCr(std::string_view bytes) {
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1)) {
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n') return true;
    }
    return false;
}

// Whether a chunk-size line of the final response's chunked body starts with something other than
// a hexadecimal digit ("\xCC0"), or has a byte other than a blank, ";" or the line end after its
// digits; the chunks are walked as the sizes say, so data lines are never taken for size lines.
bool HasStrayChunkSizeByte(std::string_view bytes) {
    std::size_t start = 0, headerEnd = 0;
    for (;;) {  // past interim 1xx responses
        headerEnd = bytes.find("\r\n\r\n", start);
        if (headerEnd == std::string_view::npos) return false;
        if (bytes.size() < start + 10 || bytes[start + 9] != '1') break;
        start = headerEnd + 4;
    }
    for (std::size_t at = headerEnd + 4; at < bytes.size();) {
        const std::size_t lineEnd = bytes.find("\r\n", at);
        const std::string_view line =
            bytes.substr(at, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - at);
        std::size_t digits = 0;
        std::uint64_t size = 0;
        while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) {
            if (++digits > 15) return false;  // too large for either reader: not compared anyway
            const char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(line[digits - 1])));
            size = size * 16 + static_cast<std::uint64_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
        }
        if (digits == 0) return true;
        if (digits < line.size() && line[digits] != ';' && line[digits] != ' ' && line[digits] != '\t') return true;
        if (lineEnd == std::string_view::npos || size == 0) return false;
        at = lineEnd + 2 + static_cast<std::size_t>(size) + 2;
    }
    return false;
}

Skip KnownDifference(const Theirs& theirs, std::string_view bytes) {
    Skip skip;

    // A bare CR ends no line (RFC 9112 section 2.2): we read it as a blank. http_parser, as
    // Debian builds it (not strict), takes a CR and whatever byte follows it for a line end.
    if (HasBareCr(bytes)) skip.all = true;
    const int status = theirs.reading.status;

    // A bare LF ends a line, also a chunk-size line with extensions (RFC 9112 section 2.2 lets a
    // recipient take LF alone for a line end). http_parser skips an LF among the extensions of a
    // chunk and ends that line only at a CR.
    if (Has(theirs, "Transfer-Encoding") && HasBareLf(bytes)) skip.all = true;

    // The data of a chunk ends with a line end. http_parser, not strict, takes any two bytes
    // after it for one.
    if (theirs.looseChunkEnd) skip.all = true;

    // A chunk-size line is hexadecimal digits, then blanks or ";" extensions; we refuse any other
    // byte before or after the digits (and then drop a failed response's connection), http_parser
    // skips some of them.
    if (Has(theirs, "Transfer-Encoding") && HasStrayChunkSizeByte(bytes)) skip.all = true;
    if (Has(theirs, "Transfer-Encoding")) {
        for (std::size_t at = bytes.find("\r\n\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 1)) {
            std::size_t digit = at + 2;
            while (digit < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[digit]))) ++digit;
            if (digit > at + 2 && digit < bytes.size() && bytes[digit] != '\r' && bytes[digit] != ';' &&
                bytes[digit] != ' ' && bytes[digit] != '\t' && bytes[digit] != '\n') {
                skip.all = true;
            }
        }
    }

    // A header is Transfer-Encoding by its whole name. http_parser takes any name that starts
    // with it ("Transfer-Encodings") for one, and then reads even a 204 response to the close.
    for (const auto& [name, value] : theirs.headers) {
        if (name.size() > 17 && EqualsNoCase(std::string_view(name).substr(0, 17), "Transfer-Encoding"))
            skip.all = true;
    }

    // 1xx, 204 and 304 responses never have a body, whatever their headers say (RFC 9112 section
    // 6.3); http_parser reads one by Content-Length or chunked framing. After such an interim
    // response the two read different bytes as the final one.
    if (theirs.framedInterim) skip.all = true;
    if ((status == 204 || status == 304) && (Has(theirs, "Content-Length") || Has(theirs, "Transfer-Encoding"))) {
        skip.body = skip.keepAlive = true;
    }

    // Empty elements of a list are no elements (RFC 9110 section 5.6.1): "chunked," and a
    // further empty Transfer-Encoding line keep the body chunked. http_parser then reads to the
    // close instead.
    for (const std::string_view coding : Elements(theirs, "Transfer-Encoding")) {
        if (coding.empty()) skip.all = true;
    }

    // Chunked, once, is the only transfer coding we read: any other list of codings fails the
    // response before its body is read, so a failed response still tells its status line, but its
    // connection is dropped. http_parser reads such a body as chunked when a line of codings
    // ends in it, and may keep the connection.
    std::vector<std::string_view> codings;
    for (const std::string_view coding : Elements(theirs, "Transfer-Encoding")) {
        if (!coding.empty()) codings.push_back(coding);
    }
    if (!codings.empty() && (codings.size() != 1 || !EqualsNoCase(codings.front(), "chunked"))) skip.keepAlive = true;

    // "Connection: close" wins over "keep-alive" in the same response; http_parser keeps an
    // HTTP/1.0 connection that carries both.
    const bool close = HasElement(theirs, "Connection", "close") || HasElement(theirs, "Proxy-Connection", "close");
    const bool keep =
        HasElement(theirs, "Connection", "keep-alive") || HasElement(theirs, "Proxy-Connection", "keep-alive");
    if (close && keep) skip.keepAlive = true;

    // Empty elements are skipped in Connection as well ("Connection: , keep-alive" keeps an
    // HTTP/1.0 connection); http_parser then no longer sees the token.
    for (const std::string_view name : {"Connection", "Proxy-Connection"}) {
        for (const std::string_view element : Elements(theirs, name)) {
            if (element.empty()) skip.keepAlive = true;
        }
    }

    // A transfer coding in a response that is not HTTP/1.1 makes its framing suspect (RFC 9112
    // section 6.1): read as chunked, but the connection is never reused.
    const bool http11 = theirs.major == 1 && theirs.minor >= 1;
    if (Has(theirs, "Transfer-Encoding") && !http11) skip.keepAlive = true;

    // Only HTTP/1 from 1.1 on keeps the connection without saying so; a response of another major
    // version keeps it as HTTP/1.0 does. http_parser takes any version with a minor number above
    // 0 for 1.1 ("HTTP/2.1").
    if (theirs.major != 1 && theirs.minor > 0) skip.keepAlive = true;

    // Bytes after the response that came with it: the server sent more than was asked for, so the
    // connection is not reused. http_parser leaves them for the next response.
    if (theirs.bytesAfter) skip.keepAlive = true;
    return skip;
}

[[noreturn]] void Disagree(const char* what, const Reading& ours, const Reading& theirs) {
    std::fprintf(
        stderr,
        "response readings disagree on %s: ours status %d keep %d body %zu, http_parser status %d keep %d body %zu\n",
        what, ours.status, ours.keepAlive, ours.body ? ours.body->size() : 0, theirs.status, theirs.keepAlive,
        theirs.body ? theirs.body->size() : 0);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Reading ours = Ours(bytes);
    const Theirs theirs = Reference(bytes);
    if (!ours.accepted || !theirs.reading.accepted) return 0;
    const Skip skip = KnownDifference(theirs, bytes);
    if (skip.all) return 0;
    if (ours.status != theirs.reading.status) Disagree("the status code", ours, theirs.reading);
    if (!skip.body && ours.body && *ours.body != *theirs.reading.body) Disagree("the body", ours, theirs.reading);
    if (!skip.keepAlive && ours.keepAlive != theirs.reading.keepAlive)
        Disagree("keeping the connection", ours, theirs.reading);
    return 0;
}
