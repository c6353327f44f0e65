// Response handling over a scripted byte source: bodies, failures, connection reuse, body events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "system/Error.h"
#include "web/Response.h"
#include "web/ClientTexts.h"
#include "web/ScriptedSource.h"

namespace vel::web {
namespace {

using test::Raised;
using test::ScriptedSource;
using test::SocketFailure;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Outcome {
    std::string body;
    std::string error;  // empty when the response was accepted
    bool reusable = false;
    std::vector<std::string> events;
};

BodyEvents Recorder(std::vector<std::string>& log) {
    BodyEvents events;
    events.onBodyStart = [&log](std::int32_t total) { log.push_back("begin " + std::to_string(total)); };
    events.onBodyProgress = [&log](std::int32_t received) { log.push_back("work " + std::to_string(received)); };
    events.onBodyEnd = [&log] { log.push_back("end"); };
    return events;
}

Outcome Receive(ScriptedSource& source, const ResponseLimits& limits = {}, CookieJar* jar = nullptr) {
    Outcome out;
    CookieJar localJar;
    std::vector<std::uint8_t> body;
    try {
        ReceiveResponse(source, limits, Recorder(out.events), jar ? *jar : localJar,
                        {"online.vel-zapis.ru", "/com/online/server.php"}, body, out.reusable);
        out.body.assign(body.begin(), body.end());
    } catch (const Error& e) {
        out.error = e.Message();
    }
    return out;
}

Outcome ReceiveBytes(const std::string& bytes, const ResponseLimits& limits = {}) {
    ScriptedSource source;
    source.Bytes(bytes);
    return Receive(source, limits);
}

const std::string kOkHead = "HTTP/1.1 200 OK\r\n";

TEST(ResponseBody, AcceptedResponsesGiveTheirBodyByteForByte) {
    struct Case {
        const char* name;
        std::string response;
        std::string body;
        bool reusable;
    };
    const std::vector<Case> cases = {
        {"one", kOkHead + "Content-Length: 1\r\n\r\n1", "1", true},
        {"one with line end", kOkHead + "Content-Length: 3\r\n\r\n1\r\n", "1\r\n", true},
        {"leading blank", kOkHead + "Content-Length: 2\r\n\r\n 1", " 1", true},
        {"zero", kOkHead + "Content-Length: 1\r\n\r\n0", "0", true},
        {"empty by length", kOkHead + "Content-Length: 0\r\n\r\n", "", true},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", "", true},
        {"chunked", kOkHead + "Transfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n", "1", true},
        {"chunked, extensions and trailer",
         kOkHead + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA \r\n0123456789\r\n0\r\nT: v\r\n\r\n",
         "abc0123456789", true},
        {"chunk sizes with leading zeros",
         kOkHead + "Transfer-Encoding: chunked\r\n\r\n00000000000000002\r\nok\r\n0000000000000000000\r\n\r\n", "ok",
         true},
        {"many leading zeros before an extension",
         kOkHead + "Transfer-Encoding: chunked\r\n\r\n000000000000000000000000002;x\r\nok\r\n00\r\n\r\n", "ok", true},
        {"empty coding after chunked", kOkHead + "Transfer-Encoding: chunked,\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok", true},
        {"empty second Transfer-Encoding line",
         kOkHead + "Transfer-Encoding: chunked\r\nTransfer-Encoding:\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok", true},
        {"empty elements around chunked",
         kOkHead + "Transfer-Encoding: , CHUNKED ,, ,\r\nTransfer-Encoding: ,\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok", true},
        {"Transfer-Encoding without codings", kOkHead + "Transfer-Encoding: ,\r\n\r\nall to the close",
         "all to the close", false},
        {"chunked wins over length, connection dropped",
         kOkHead + "Content-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok", false},
        {"http/1.0 keep-alive chunked, connection dropped",
         "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", "ok",
         false},
        {"read to close", kOkHead + "\r\nall of it\r\nuntil close", "all of it\r\nuntil close", false},
        {"204 with a coding we do not read", "HTTP/1.1 204 No Content\r\nTransfer-Encoding: gzip\r\n\r\n", "", true},
        {"interim 100 skipped", "HTTP/1.1 100 Continue\r\n\r\n" + kOkHead + "Content-Length: 1\r\n\r\n1", "1", true},
        {"blank lines before status", "\r\n\r\n" + kOkHead + "Content-Length: 1\r\n\r\n1", "1", true},
        {"bare LF line ends", "HTTP/1.1 200 OK\nContent-Length: 1\n\n1", "1", true},
        {"bare CR in a header reads as a blank", kOkHead + "Transfer-Encoding: chunked\r\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         "ok", true},
        {"connection close", kOkHead + "Connection: Close\r\nContent-Length: 1\r\n\r\n1", "1", false},
        {"close in a list", kOkHead + "Connection: foo, close\r\nContent-Length: 1\r\n\r\n1", "1", false},
        {"proxy connection close", kOkHead + "Proxy-Connection: CLOSE\r\nContent-Length: 1\r\n\r\n1", "1", false},
        {"http/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n1", "1", false},
        {"http/1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\n1", "1", true},
        {"later http/1 minor version", "HTTP/1.2 200 OK\r\nContent-Length: 1\r\n\r\n1", "1", true},
        {"other major version", "HTTP/2.0 200 OK\r\nContent-Length: 1\r\n\r\n1", "1", false},
        {"other major version, keep-alive", "HTTP/2.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\n1",
         "1", true},
        {"bytes beyond the body", kOkHead + "Content-Length: 1\r\n\r\n1junk", "1", false},
        {"same length twice", kOkHead + "Content-Length: 2\r\nContent-Length: 2, 2\r\n\r\nab", "ab", true},
        {"binary body", kOkHead + "Content-Length: 4\r\n\r\n" + std::string("\0\xff\r\n", 4),
         std::string("\0\xff\r\n", 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = ReceiveBytes(c.response);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.body, c.body);
        EXPECT_EQ(out.reusable, c.reusable);
    }
}

TEST(ResponseBody, AcceptedResponseTellsItsStatus) {
    const std::pair<std::string, int> cases[] = {
        {kOkHead + "Content-Length: 0\r\n\r\n", 200},
        {"HTTP/1.1 204 No Content\r\n\r\n", 204},
        {"HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.0 299 Odd\r\nContent-Length: 0\r\n\r\n", 299},
    };
    for (const auto& [response, status] : cases) {
        SCOPED_TRACE(response);
        ScriptedSource source;
        source.Bytes(response);
        CookieJar jar;
        std::vector<std::uint8_t> body;
        bool reusable = false;
        EXPECT_EQ(ReceiveResponse(source, {}, {}, jar, {"online.vel-zapis.ru", "/"}, body, reusable), status);
    }
}

TEST(ResponseBody, PiecesOfAnyLengthGiveTheSameBody) {
    const std::string response = kOkHead +
                                 "Set-Cookie: a=b\r\nTransfer-Encoding: chunked\r\n\r\n"
                                 "5\r\nhello\r\n1;ext\r\n \r\n5\r\nworld\r\n0\r\n\r\n";
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        SCOPED_TRACE(piece);
        ScriptedSource source;
        for (std::size_t i = 0; i < response.size(); i += piece) source.Bytes(response.substr(i, piece));
        const Outcome out = Receive(source);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.body, "hello world");
        EXPECT_TRUE(out.reusable);
    }
}

TEST(ResponseFailure, RefusedResponsesRaiseTheirStatusLine) {
    struct Case {
        const char* name;
        std::string response;
        std::string error;
        bool reusable;
    };
    const std::vector<Case> cases = {
        {"302", "HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\nContent-Length: 5\r\n\r\nmoved",
         "HTTP/1.1 302 Found", true},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", "HTTP/1.1 404 Not Found", true},
        {"500 chunked", "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nno\r\n0\r\n\r\n",
         "HTTP/1.1 500 Internal Server Error", true},
        {"401 read to close", "HTTP/1.1 401 Unauthorized\r\n\r\ngo away", "HTTP/1.1 401 Unauthorized", false},
        {"407", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 407 Proxy Authentication Required", true},
        {"304", "HTTP/1.1 304 Not Modified\r\n\r\n", "HTTP/1.1 304 Not Modified", true},
        {"200 with Location", kOkHead + "Location: /x\r\nContent-Length: 1\r\n\r\n1", "HTTP/1.1 200 OK", true},
        {"201 with empty Location", "HTTP/1.1 201 Created\r\nLocation:\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 201 Created", true},
        {"status line kept as sent", "HTTP/1.1 404  odd   reason \r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 404  odd   reason ", true},
        {"no reason", "HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 503", true},
        {"bare CR in the reason", "HTTP/1.1 404 Not\rFound\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found",
         true},
        {"highest status", "HTTP/1.1 599 Edge\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 599 Edge", true},
        {"reason in Windows-1251", "HTTP/1.1 404 \xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed\xee\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 404 Не найдено", true},
        {"body breaks off", "HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\nshort", "HTTP/1.1 404 Not Found",
         false},
        {"malformed body", "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         "HTTP/1.1 404 Not Found", false},
        {"bad length", "HTTP/1.1 404 Not Found\r\nContent-Length: many\r\n\r\n", "HTTP/1.1 404 Not Found", false},
        {"connection close", "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 404 Not Found", false},
        {"chunked beside a length",
         "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 404 Not Found", false},
        {"http/1.0 keep-alive chunked",
         "HTTP/1.0 404 Not Found\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.0 404 Not Found", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = ReceiveBytes(c.response);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.reusable, c.reusable);
        EXPECT_EQ(out.body, "");
    }
}

TEST(ResponseFailure, BrokenResponsesRaiseTheirOwnText) {
    const std::string longLine(kMaxLineLength + 1, 'x');
    struct Case {
        const char* name;
        std::string response;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"nothing at all", "", Raised(TextId::ConnectionClosed)},
        {"closed within the status line", "HTTP/1.1 200", Raised(TextId::ConnectionClosed)},
        {"closed within the headers", kOkHead + "Content-Length: 1\r\n", Raised(TextId::ConnectionClosed)},
        {"closed within the body", kOkHead + "Content-Length: 10\r\n\r\nhalf", Raised(TextId::ConnectionClosed)},
        {"closed within a chunk", kOkHead + "Transfer-Encoding: chunked\r\n\r\n9\r\nhalf",
         Raised(TextId::ConnectionClosed)},
        {"closed before the last chunk", kOkHead + "Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n",
         Raised(TextId::ConnectionClosed)},
        {"long status line", "HTTP/1.1 200 " + longLine + "\r\n\r\n", Raised(TextId::MaxLineExceeded)},
        {"long header line", kOkHead + "X: " + longLine + "\r\nContent-Length: 0\r\n\r\n",
         Raised(TextId::MaxLineExceeded)},
        {"long line, never ended", kOkHead + "X: " + longLine, Raised(TextId::MaxLineExceeded)},
        {"long chunk line", kOkHead + "Transfer-Encoding: chunked\r\n\r\n1;" + longLine + "\r\n",
         Raised(TextId::MaxLineExceeded)},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", Raised(TextId::InvalidResponse, {"SSH-2.0-OpenSSH"})},
        {"bad status code", "HTTP/1.1 2x0 OK\r\n\r\n", Raised(TextId::InvalidResponse, {"HTTP/1.1 2x0 OK"})},
        {"status below 100", "HTTP/1.1 099 Odd\r\n\r\n" + kOkHead + "Content-Length: 1\r\n\r\n1",
         Raised(TextId::InvalidResponse, {"HTTP/1.1 099 Odd"})},
        {"status 000", "HTTP/1.1 000\r\nContent-Length: 0\r\n\r\n", Raised(TextId::InvalidResponse, {"HTTP/1.1 000"})},
        {"status above 599", "HTTP/1.1 600 Beyond\r\nContent-Length: 0\r\n\r\n",
         Raised(TextId::InvalidResponse, {"HTTP/1.1 600 Beyond"})},
        {"bad length", kOkHead + "Content-Length: -1\r\n\r\n", Raised(TextId::InvalidContentLength)},
        {"two lengths", kOkHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         Raised(TextId::InvalidContentLength)},
        {"huge length", kOkHead + "Content-Length: 99999999999999999999\r\n\r\n", Raised(TextId::InvalidContentLength)},
        {"bad chunk size", kOkHead + "Transfer-Encoding: chunked\r\n\r\nxyz\r\n", Raised(TextId::InvalidChunkSize)},
        {"chunk size overflow", kOkHead + "Transfer-Encoding: chunked\r\n\r\n1000000000000000\r\n",
         Raised(TextId::InvalidChunkSize)},
        {"sixteen digits after leading zeros", kOkHead + "Transfer-Encoding: chunked\r\n\r\n0001000000000000000\r\n",
         Raised(TextId::InvalidChunkSize)},
        {"chunk without its line end", kOkHead + "Transfer-Encoding: chunked\r\n\r\n1\r\nxy\r\n0\r\n\r\n",
         Raised(TextId::InvalidChunkedFraming)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = ReceiveBytes(c.response);
        EXPECT_EQ(out.error, c.error);
        EXPECT_FALSE(out.reusable);
    }
}

// What a download's file would be given: every call, also of a response that fails later.
class RecordingWriter : public BodyWriter {
public:
    void Expect(std::uint64_t length) override { calls.push_back("expect " + std::to_string(length)); }
    void Write(std::span<const std::uint8_t> bytes) override {
        calls.push_back("write " + std::string(bytes.begin(), bytes.end()));
    }
    void Restart() override { calls.push_back("restart"); }

    std::vector<std::string> calls;
};

TEST(ResponseFailure, TransferCodingsOtherThanOneChunkedAreRefused) {
    // Bytes under a coding we cannot undo are not the body: nothing of them may reach the writer.
    // A failed response stays news of its status line; either way the connection is dropped.
    const std::string unsupported = Raised(TextId::UnsupportedTransferEncoding);
    const std::string chunkedBody = "\r\n2\r\nok\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"gzip under chunked", kOkHead + "Transfer-Encoding: gzip, chunked\r\n" + chunkedBody, unsupported},
        {"gzip after chunked", kOkHead + "Transfer-Encoding: chunked, gzip\r\n" + chunkedBody, unsupported},
        {"gzip alone", kOkHead + "Transfer-Encoding: gzip\r\n\r\nzz", unsupported},
        {"identity", kOkHead + "Transfer-Encoding: identity\r\n\r\nzz", unsupported},
        {"chunked twice", kOkHead + "Transfer-Encoding: chunked, Chunked\r\n" + chunkedBody, unsupported},
        {"codings over two lines", kOkHead + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n" + chunkedBody,
         unsupported},
        {"chunked on two lines", kOkHead + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n" + chunkedBody,
         unsupported},
        {"empty elements among codings", kOkHead + "Transfer-Encoding: , gzip ,, chunked , ,\r\n" + chunkedBody,
         unsupported},
        {"coding with a parameter", kOkHead + "Transfer-Encoding: chunked;q=1\r\n" + chunkedBody, unsupported},
        {"a length does not stand in", kOkHead + "Content-Length: 2\r\nTransfer-Encoding: gzip\r\n\r\nzz", unsupported},
        {"http/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: deflate, chunked\r\n" + chunkedBody, unsupported},
        {"failed response", "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: gzip, chunked\r\n" + chunkedBody,
         "HTTP/1.1 404 Not Found"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /\r\nTransfer-Encoding: gzip\r\n\r\nzz", "HTTP/1.1 302 Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source;
        source.Bytes(c.response);
        CookieJar jar;
        RecordingWriter writer;
        bool reusable = true;
        std::string error;
        try {
            ReceiveResponse(source, {}, {}, jar, {"online.vel-zapis.ru", "/"}, writer, reusable);
        } catch (const Error& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_THAT(writer.calls, ElementsAre());
        EXPECT_FALSE(reusable);
    }
}

TEST(ResponseFailure, LinesUpToTheLimitAreAccepted) {
    const std::string value(kMaxLineLength - 3, 'v');  // "X: " + value is exactly the limit
    const Outcome out = ReceiveBytes(kOkHead + "X: " + value + "\r\nContent-Length: 1\r\n\r\n1");
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.body, "1");
}

TEST(ResponseLimits, HeaderSectionIsCapped) {
    ResponseLimits limits;
    limits.headerCap = 2000;
    std::string many = kOkHead;
    for (int i = 0; i < 100; ++i) many += "X-Filler: 0123456789\r\n";
    EXPECT_EQ(ReceiveBytes(many + "\r\n", limits).error, Raised(TextId::HeaderOverLimit, {"2000"}));

    // Interim responses count as well: an endless stream of them must end.
    std::string interim;
    for (int i = 0; i < 200; ++i) interim += "HTTP/1.1 100 Continue\r\n\r\n";
    EXPECT_EQ(ReceiveBytes(interim, limits).error, Raised(TextId::HeaderOverLimit, {"2000"}));

    // A line that is still coming is charged before it ends.
    ScriptedSource source;
    source.Bytes(kOkHead + "X: " + std::string(3000, 'y'));
    source.Stall();
    EXPECT_EQ(Receive(source, limits).error, Raised(TextId::HeaderOverLimit, {"2000"}));
}

TEST(ResponseLimits, BodyOfAnAcceptedResponseIsCapped) {
    ResponseLimits limits;
    limits.bodyCap = 10;
    struct Case {
        const char* name;
        std::string response;
        std::string error;
    };
    const std::string tooLarge = Raised(TextId::BodyOverLimit, {"10"});
    const std::vector<Case> cases = {
        {"exactly the cap", kOkHead + "Content-Length: 10\r\n\r\n0123456789", ""},
        {"announced too large", kOkHead + "Content-Length: 11\r\n\r\n", tooLarge},
        {"announced absurdly large", kOkHead + "Content-Length: 999999999999999999\r\n\r\n", tooLarge},
        {"chunks grow too large", kOkHead + "Transfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n6\r\n012345\r\n0\r\n\r\n",
         tooLarge},
        {"read to close grows too large", kOkHead + "\r\n0123456789A", tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReceiveBytes(c.response, limits).error, c.error);
    }
}

TEST(ResponseLimits, ChunkedFramingCountsAgainstTheBodyCap) {
    // Every byte of a chunked body counts: chunk-size lines with their extensions, the line ends
    // and the trailers, not only the data.
    ResponseLimits limits;
    limits.bodyCap = 64;
    limits.drainCap = 64;
    const std::string chunked = kOkHead + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string failed = "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string tooLarge = Raised(TextId::BodyOverLimit, {"64"});
    // 4 + 50 + 2 + 5 (chunk line, data, its line end, last chunk and empty line): 61 bytes.
    const std::string fits = "32\r\n" + std::string(50, 'd') + "\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        std::string error;
        bool reusable;
    };
    const std::vector<Case> cases = {
        {"framing and data within the cap", chunked + fits, "", true},
        {"framing up to the cap exactly", chunked + "32;ab\r\n" + std::string(50, 'd') + "\r\n0\r\n\r\n", "", true},
        {"one byte of extension too many", chunked + "32;abc\r\n" + std::string(50, 'd') + "\r\n0\r\n\r\n", tooLarge,
         false},
        {"long extension on a short chunk", chunked + "1;" + std::string(16000, 'e') + "\r\nx\r\n0\r\n\r\n", tooLarge,
         false},
        {"many extensions, each under the line limit",
         chunked +
             [] {
                 std::string chunks;
                 for (int i = 0; i < 10; ++i) chunks += "1;" + std::string(10, 'e') + "\r\nx\r\n";
                 return chunks;
             }() +
             "0\r\n\r\n",
         tooLarge, false},
        {"extension on the last chunk", chunked + "0;" + std::string(100, 'e') + "\r\n\r\n", tooLarge, false},
        {"trailers", chunked + "2\r\nok\r\n0\r\nX-Trailer: " + std::string(60, 't') + "\r\n\r\n", tooLarge, false},
        {"failed response: drained within the cap", failed + fits, "HTTP/1.1 404 Not Found", true},
        {"failed response: long extension ends the draining",
         failed + "1;" + std::string(16000, 'e') + "\r\nx\r\n0\r\n\r\n", "HTTP/1.1 404 Not Found", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = ReceiveBytes(c.response, limits);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.reusable, c.reusable);
    }
}

TEST(ResponseLimits, FailedBodyIsDrainedOnlyUpToItsCap) {
    ResponseLimits limits;
    limits.drainCap = 100;
    ScriptedSource source;
    source.Bytes("HTTP/1.1 404 Not Found\r\nContent-Length: 5000000000\r\n\r\n").Bytes(std::string(100000, 'x'));
    const Outcome out = Receive(source, limits);
    EXPECT_EQ(out.error, "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(out.reusable);
    EXPECT_GT(source.Unread(), 0u) << "stopped reading at the cap";
    // The announced length is beyond 32 bits: the events stay at the top of the range.
    ASSERT_FALSE(out.events.empty());
    EXPECT_EQ(out.events.front(), "begin " + std::to_string(std::numeric_limits<std::int32_t>::max()));
    EXPECT_EQ(out.events.back(), "end");
}

TEST(ResponseWaits, StallsEndWithTheirOwnText) {
    ResponseLimits limits;
    limits.idleMs = 60000;
    limits.failedBodyMs = 2000;
    const std::string timedOut = SocketFailure("10060", TextId::WsaConnectionTimedOut);
    struct Case {
        const char* name;
        std::string before;  // bytes that arrive, then the wait runs out
        std::string error;
        int lastWait;
    };
    const std::vector<Case> cases = {
        {"no status line", "", timedOut, 60000},
        {"within the headers", kOkHead + "Content-Length: 5\r\n", timedOut, 60000},
        {"within an accepted body", kOkHead + "Content-Length: 5\r\n\r\n12", timedOut, 60000},
        {"within an accepted chunked body", kOkHead + "Transfer-Encoding: chunked\r\n\r\n5\r\n12", timedOut, 60000},
        {"within a failed body", "HTTP/1.1 500 Oops\r\nContent-Length: 5\r\n\r\n12", Raised(TextId::ReadTimeout), 2000},
        {"before a failed body", "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n", Raised(TextId::ReadTimeout),
         2000},
        {"within a failed chunked body", "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n",
         Raised(TextId::ReadTimeout), 2000},
        {"failed, read to close", "HTTP/1.1 302 Found\r\nLocation: /\r\n\r\nabc", Raised(TextId::ReadTimeout), 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source;
        if (!c.before.empty()) source.Bytes(c.before);
        source.Stall();
        const Outcome out = Receive(source, limits);
        EXPECT_EQ(out.error, c.error);
        ASSERT_FALSE(source.waits.empty());
        EXPECT_EQ(source.waits.back(), c.lastWait);
        EXPECT_FALSE(out.reusable);
    }
}

TEST(ResponseWaits, NetworkFailuresPassThrough) {
    ScriptedSource source;
    source.Bytes(kOkHead + "Content-Length: 5\r\n\r\n12")
        .Failure(SocketFailure("10054", TextId::WsaConnectionResetByPeer));
    const Outcome out = Receive(source);
    EXPECT_EQ(out.error, SocketFailure("10054", TextId::WsaConnectionResetByPeer));
    EXPECT_THAT(out.events, ElementsAre("begin 5", "work 2", "end"));
}

TEST(ResponseCookies, CookiesOfEveryResponseAreKept) {
    CookieJar jar;
    ScriptedSource redirect;
    redirect.Bytes("HTTP/1.1 302 Found\r\nSet-Cookie: session=abc; Path=/\r\nLocation: /\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(Receive(redirect, {}, &jar).error, "HTTP/1.1 302 Found");
    ScriptedSource ok;
    ok.Bytes(kOkHead + "set-cookie2: v2=\"x,y\"; Version=1, other=1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(Receive(ok, {}, &jar).error, "");
    EXPECT_EQ(jar.CookieHeader("online.vel-zapis.ru", "/com/online/server.php", CookieNow()),
              "v2=\"x,y\"; other=1; session=abc");
}

// Expected events of one counted read: the early bytes, then blocks of at most kProgressBlock.
std::vector<std::string> CountedRead(std::size_t length, std::size_t early) {
    std::vector<std::string> events = {"begin " + std::to_string(length)};
    std::size_t total = std::min(early, length);
    if (total > 0) events.push_back("work " + std::to_string(total));
    while (total < length) {
        total += std::min(kProgressBlock, length - total);
        events.push_back("work " + std::to_string(total));
    }
    events.push_back("end");
    return events;
}

TEST(ResponseBodyEvents, ThreeMegabytesWithContentLength) {
    constexpr std::size_t kLength = 3u << 20;
    ScriptedSource source;
    // 1000 body bytes come with the headers; the rest in pieces of two blocks each.
    source.Bytes(kOkHead + "Content-Length: " + std::to_string(kLength) + "\r\n\r\n" + std::string(1000, 'a'));
    for (std::size_t sent = 1000; sent < kLength; sent += 65536) {
        source.Bytes(std::string(std::min<std::size_t>(65536, kLength - sent), 'b'));
    }
    const Outcome out = Receive(source);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.body.size(), kLength);
    EXPECT_THAT(out.events, ElementsAreArray(CountedRead(kLength, 1000)));
}

TEST(ResponseBodyEvents, BodyInOnePieceWithTheHeaders) {
    const Outcome out = ReceiveBytes(kOkHead + "Content-Length: 5\r\n\r\nhello");
    EXPECT_THAT(out.events, ElementsAre("begin 5", "work 5", "end"));
}

TEST(ResponseBodyEvents, EachChunkIsARead) {
    ScriptedSource source;
    source.Bytes(kOkHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nhe").Bytes("llo\r\n3\r\nabc\r\n").Bytes("0\r\n\r\n");
    const Outcome out = Receive(source);
    EXPECT_EQ(out.body, "helloabc");
    EXPECT_THAT(out.events, ElementsAre("begin 5", "work 2", "work 5", "end", "begin 3", "work 3", "end"));
}

TEST(ResponseBodyEvents, ReadToCloseAnnouncesZero) {
    ScriptedSource source;
    source.Bytes(kOkHead + "\r\nfirst").Bytes(std::string(40000, 'x'));
    const Outcome out = Receive(source);
    EXPECT_EQ(out.error, "");
    EXPECT_THAT(out.events, ElementsAre("begin 0", "work 5", "work 32773", "work 40005", "end"));
}

TEST(ResponseBodyEvents, WhatFiresForEmptyAndFailedBodies) {
    struct Case {
        const char* name;
        std::string response;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"204 has no body to read", "HTTP/1.1 204 No Content\r\n\r\n", {}},
        {"length 0 is an empty read", kOkHead + "Content-Length: 0\r\n\r\n", {"begin 0", "end"}},
        {"failed response's body",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc",
         {"begin 3", "work 3", "end"}},
        {"body cut off", kOkHead + "Content-Length: 9\r\n\r\nabc", {"begin 9", "work 3", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(ReceiveBytes(c.response).events, ElementsAreArray(c.events));
    }
}

}  // namespace
}  // namespace vel::web
