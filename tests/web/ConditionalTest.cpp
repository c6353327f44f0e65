// A body asked for only if it changed: the validators a response names its body by, the request
// lines that send them back, and the 304 that says the body is still the one they name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/Error.h"
#include "web/Conditional.h"
#include "web/Request.h"
#include "web/Response.h"
#include "web/ScriptedSource.h"

namespace vel::web {
namespace {

using test::ScriptedSource;

const std::string kDate = "Wed, 21 Oct 2026 07:28:00 GMT";

ResponseHead HeadWith(std::vector<std::pair<std::string, std::string>> headers) {
    ResponseHead head;
    head.status = 200;
    head.headers = std::move(headers);
    return head;
}

TEST(Validators, TakenOnlyWhereTheyVouchForTheBytesAndCanGoBack) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string etag, lastModified;
    };
    const std::vector<Case> cases = {
        {"both", {{"ETag", "\"5f-3a\""}, {"Last-Modified", kDate}}, "\"5f-3a\"", kDate},
        {"names in any letter case", {{"etag", "\"x\""}, {"last-modified", kDate}}, "\"x\"", kDate},
        {"a weak ETag is no promise of the same bytes", {{"ETag", "W/\"5f\""}, {"Last-Modified", kDate}}, "", kDate},
        {"an ETag without its quotes", {{"ETag", "5f-3a"}}, "", ""},
        {"a lone quote", {{"ETag", "\""}}, "", ""},
        {"bytes that could not go back on a line", {{"ETag", "\"\xc3\xa9\""}, {"Last-Modified", "\x01"}}, "", ""},
        {"too long to send back", {{"ETag", "\"" + std::string(1100, 'a') + "\""}}, "", ""},
        {"none", {{"Content-Length", "3"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Validators validators = ValidatorsOf(HeadWith(c.headers));
        EXPECT_EQ(validators.etag, c.etag);
        EXPECT_EQ(validators.lastModified, c.lastModified);
        EXPECT_EQ(AsksConditionally(validators), !c.etag.empty() || !c.lastModified.empty());
    }
}

TEST(BuildGetRequest, AsksOnlyIfChangedWithTheValidatorsThatFitOnALine) {
    const Url url = SplitUrl("http://h/upload/vel_client.exe?17");
    const std::string start =
        "GET /upload/vel_client.exe?17 HTTP/1.1\r\nHost: h\r\nAccept: text/html, */*\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    struct Case {
        const char* name;
        Validators validators;
        std::string lines;
    };
    const std::vector<Case> cases = {
        {"none", {}, ""},
        {"an ETag", {.etag = "\"v1\"", .lastModified = ""}, "If-None-Match: \"v1\"\r\n"},
        {"a date", {.etag = "", .lastModified = kDate}, "If-Modified-Since: " + kDate + "\r\n"},
        {"both",
         {.etag = "\"v1\"", .lastModified = kDate},
         "If-None-Match: \"v1\"\r\nIf-Modified-Since: " + kDate + "\r\n"},
        // A stored value with a line break would add lines of its own to the request.
        {"a line break in a stored value",
         {.etag = "\"v1\"\r\nX-Evil: 1", .lastModified = kDate},
         "If-Modified-Since: " + kDate + "\r\n"},
        {"nothing that fits", {.etag = "\"\n\"", .lastModified = "\x7f"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildGetRequest(url, {}, "", std::nullopt, c.validators), start + c.lines + "\r\n");
        EXPECT_EQ(AsksConditionally(c.validators), !c.lines.empty());
    }
}

// Records what reaches the body's writer.
class WatchedBody : public BodyWriter {
public:
    void Write(std::span<const std::uint8_t> bytes) override { written.append(bytes.begin(), bytes.end()); }
    void Restart() override { written += "<restart>"; }
    std::string written;
};

struct Reply {
    int status = 0;
    std::string error;
    std::string body;
    bool reusable = false;
};

Reply Receive(ScriptedSource& source, bool notModifiedAccepted) {
    Reply reply;
    CookieJar cookies;
    WatchedBody body;
    try {
        reply.status = ReceiveResponse(source, {}, {}, cookies, {"h", "/upload/vel_client.exe"}, body, reply.reusable,
                                       {}, notModifiedAccepted);
    } catch (const Error& error) {
        reply.error = error.Message();
    }
    reply.body = body.written;
    return reply;
}

TEST(ResponseNotModified, KeepsTheBodyOnlyForAConditionalRequest) {
    const std::string withLength = "HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nContent-Length: 5\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        bool conditional;
        Reply reply;
    };
    const std::vector<Case> cases = {
        {"304 to a conditional request", "HTTP/1.1 304 Not Modified\r\n\r\n", true, {304, "", "", true}},
        // The length is that of the body it stands for: none follows.
        {"304 announcing the body's length", withLength, true, {304, "", "", true}},
        {"304 closing the connection",
         "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n",
         true,
         {304, "", "", false}},
        {"304 of HTTP/1.0", "HTTP/1.0 304 Not Modified\r\n\r\n", true, {304, "", "", false}},
        {"304 to a request that asked for the body",
         "HTTP/1.1 304 Not Modified\r\n\r\n",
         false,
         {0, "HTTP/1.1 304 Not Modified", "", true}},
        {"200 to a conditional request: the new body",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew",
         true,
         {200, "", "new", true}},
        {"412 to a conditional request",
         "HTTP/1.1 412 Precondition Failed\r\nContent-Length: 0\r\n\r\n",
         true,
         {0, "HTTP/1.1 412 Precondition Failed", "", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source;
        source.Bytes(c.response);
        const Reply reply = Receive(source, c.conditional);
        EXPECT_EQ(reply.status, c.reply.status);
        EXPECT_EQ(reply.error, c.reply.error);
        EXPECT_EQ(reply.body, c.reply.body);
        EXPECT_EQ(reply.reusable, c.reply.reusable);
    }
}

TEST(ResponseNotModified, TheNextResponseOnTheConnectionReadsWhole) {
    // A 304's Content-Length is that of the body it stands for: the bytes after its head are the
    // next response's.
    ScriptedSource source;
    source.Bytes("HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n")
        .Bytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    const Reply first = Receive(source, true);
    EXPECT_EQ(first.status, 304);
    EXPECT_TRUE(first.reusable);
    const Reply next = Receive(source, false);
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.body, "ok");
}

}  // namespace
}  // namespace vel::web
