// Taking up a streamed body again: what a first response offers, how a response to a range request
// is judged by its head, and one body carried over several responses into its writer and events.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/MessageOf.h"
#include "system/Error.h"
#include "web/ClientTexts.h"
#include "web/Resume.h"
#include "web/ScriptedSource.h"

namespace vel::web {
namespace {

using test::Raised;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Builds a head from only a status and its headers, moving the headers in; every other member
// keeps its default.
ResponseHead Head(int status, Headers headers) {
    ResponseHead head;
    head.status = status;
    head.headers = std::move(headers);
    return head;
}

// An offer needs all three of Accept-Ranges set to bytes, a Content-Length, and a strong ETag or a
// Last-Modified. A strong ETag wins in either header order, a weak ETag gives way to
// Last-Modified, and a weak ETag alone offers nothing.
TEST(ResumeOffer, WhatTheResponseThatBeginsTheBodyOffers) {
    const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
    struct Case {
        const char* name;
        Headers headers;
        std::optional<std::string> validator;  // nullopt: nothing offered
    };
    const std::vector<Case> cases = {
        {"strong ETag", {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"ETag", "\"v1\""}}, "\"v1\""},
        {"ETag before Last-Modified",
         {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"Last-Modified", date}, {"ETag", "\"v1\""}},
         "\"v1\""},
        {"Last-Modified alone",
         {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"Last-Modified", date}},
         date},
        {"Last-Modified in place of a weak ETag",
         {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"ETag", "W/\"v1\""}, {"Last-Modified", date}},
         date},
        {"weak ETag alone",
         {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"ETag", "W/\"v1\""}},
         std::nullopt},
        {"no validator", {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}}, std::nullopt},
        {"no Accept-Ranges", {{"Content-Length", "1000"}, {"ETag", "\"v1\""}}, std::nullopt},
        {"ranges refused", {{"Accept-Ranges", "none"}, {"Content-Length", "1000"}, {"ETag", "\"v1\""}}, std::nullopt},
        {"no length: chunked",
         {{"Accept-Ranges", "bytes"}, {"Transfer-Encoding", "chunked"}, {"ETag", "\"v1\""}},
         std::nullopt},
    };
    // ASSERT_EQ stops the whole test when an offer appears or is missing against the table, so the
    // dereferences below only run on cases that offer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto offer = OfferOf(Head(200, c.headers));
        ASSERT_EQ(offer.has_value(), c.validator.has_value());
        if (!offer) continue;
        EXPECT_EQ(offer->validator, *c.validator);
        // Every offering case carries Content-Length 1000, so the offer's length must be read from
        // that header.
        EXPECT_EQ(offer->length, 1000u);
    }
}

// The request asks from byte 600 of a 1000-byte body with the strong validator, so only bytes
// 600-999 of 1000 count as the rest.
TEST(ResumeJudge, ResponsesToARangeRequest) {
    const RangeRequest asked{600, "\"v1\""};
    const ResumeOffer offer{1000, "\"v1\""};
    struct Case {
        const char* name;
        int status;
        Headers headers;
        BodyRole role;
    };
    // Rest needs an exact Content-Range of 600-999/1000 and a Content-Length that is either absent
    // (chunked) or exactly 400. Any other 206, a 416, a 404 or a 200 carrying Location means
    // starting over, while a plain 200 is the body whole.
    const std::vector<Case> cases = {
        {"206 for exactly the rest",
         206,
         {{"Content-Range", "bytes 600-999/1000"}, {"Content-Length", "400"}},
         BodyRole::Rest},
        {"206 for the rest, chunked",
         206,
         {{"Content-Range", "bytes 600-999/1000"}, {"Transfer-Encoding", "chunked"}},
         BodyRole::Rest},
        {"206 from another byte",
         206,
         {{"Content-Range", "bytes 500-999/1000"}, {"Content-Length", "500"}},
         BodyRole::StartOver},
        {"206 up to another end",
         206,
         {{"Content-Range", "bytes 600-899/1000"}, {"Content-Length", "300"}},
         BodyRole::StartOver},
        {"206 of a body of another length",
         206,
         {{"Content-Range", "bytes 600-1199/1200"}, {"Content-Length", "600"}},
         BodyRole::StartOver},
        {"206 of a length it does not know", 206, {{"Content-Range", "bytes 600-999/*"}}, BodyRole::StartOver},
        {"206 whose length is not the rest's",
         206,
         {{"Content-Range", "bytes 600-999/1000"}, {"Content-Length", "401"}},
         BodyRole::StartOver},
        {"206 without Content-Range", 206, {{"Content-Type", "multipart/byteranges; boundary=x"}}, BodyRole::StartOver},
        {"200: the body whole", 200, {{"Content-Length", "1000"}}, BodyRole::Whole},
        {"200 that moves elsewhere", 200, {{"Location", "/x"}}, BodyRole::StartOver},
        {"416", 416, {{"Content-Range", "bytes */1000"}}, BodyRole::StartOver},
        {"404", 404, {}, BodyRole::StartOver},
    };
    // Each head is judged twice, once against the range asked for and once with none asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeResponse(Head(c.status, c.headers), asked, offer), c.role);
        // Without a range asked for, whatever comes is the body from its first byte.
        EXPECT_EQ(JudgeResponse(Head(c.status, c.headers), std::nullopt, offer), BodyRole::Whole);
    }
}

// A range is refused when last is below first, when last reaches the complete length (0-10/10 has
// last 10, which is not below 10), when a byte number is negative, or when the unit is not bytes.
// The unit is matched without regard to case, and surrounding spaces are trimmed.
TEST(ResumeJudge, ContentRangeForms) {
    EXPECT_FALSE(ParseContentRange("bytes 5-4/10"));
    EXPECT_FALSE(ParseContentRange("bytes 0-10/10"));
    EXPECT_FALSE(ParseContentRange("bytes -1-9/10"));
    EXPECT_FALSE(ParseContentRange("items 0-9/10"));
    const auto range = ParseContentRange(" Bytes 3-9/10 ");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 3u);
    EXPECT_EQ(range->last, 9u);
    EXPECT_EQ(range->complete, 10u);
}

// Every call the caller's writer and events get, in order.
struct Recorder : BodyWriter {
    // Expect and Restart leave entries in calls, while Write only appends to body. After a
    // restart, body therefore holds just the bytes written since.
    void Expect(std::uint64_t length) override { calls.push_back("expect " + std::to_string(length)); }
    void Write(std::span<const std::uint8_t> bytes) override { body.append(bytes.begin(), bytes.end()); }
    void Restart() override {
        calls.push_back("restart");
        body.clear();
    }
    // The lambdas capture this, so the Recorder must outlive the events it hands out. Starts go
    // into calls beside the writer's entries, and progress counts go into their own list.
    BodyEvents Events() {
        BodyEvents events;
        events.onBodyStart = [this](std::int32_t total) { calls.push_back("start " + std::to_string(total)); };
        events.onBodyProgress = [this](std::int32_t received) { progress.push_back(received); };
        return events;
    }

    std::string body;
    std::vector<std::string> calls;
    std::vector<std::int32_t> progress;
};

// One response of the transfer read from `response`; the error it raised, if any.
std::string ReadResponse(BodyTransfer& transfer, const std::string& response) {
    // On the first read NextRange is empty, so a plain request begins. After a break it carries
    // the saved range.
    transfer.BeginRequest(transfer.NextRange());
    test::ScriptedSource source;
    source.Bytes(response);
    CookieJar cookies;
    bool reusable = false;
    // MessageOf yields the text of the error raised inside, or an empty string when the whole
    // response was read and finished.
    return vel::test::MessageOf([&] {
        // CheckHead is handed each head through the callback; what it throws ends the read.
        ReceiveResponse(source, ResponseLimits{}, transfer.Events(), cookies, {"h", "/"}, transfer.Writer(), reusable,
                        [&](const ResponseHead& head) { transfer.CheckHead(head); });
        transfer.Finish();
    });
}

// The first response of a ten-byte package that offers ranges, broken off after five bytes.
const std::string kFirstHalf =
    "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"v1\"\r\nContent-Length: 10\r\n\r\n01234";

// The first response breaks off after 5 of its 10 bytes and raises ConnectionClosed, leaving a
// range from byte 5 under "v1". The 206 for bytes 5-9/10 with length 5 is taken as the rest.
TEST(ResumeTransfer, TheRestJoinsWhatWasSavedAndTheBarGoesOn) {
    Recorder into;
    const BodyEvents events = into.Events();
    BodyTransfer transfer(into, events, kPackageCeiling);
    EXPECT_EQ(ReadResponse(transfer, kFirstHalf), Raised(TextId::ConnectionClosed));
    ASSERT_TRUE(transfer.NextRange());
    EXPECT_EQ(transfer.NextRange()->from, 5u);
    EXPECT_EQ(transfer.NextRange()->validator, "\"v1\"");

    EXPECT_EQ(ReadResponse(transfer,
                           "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\n"
                           "Content-Length: 5\r\n\r\n56789"),
              "");
    EXPECT_EQ(into.body, "0123456789");
    // Expect 10 comes only from the first response; a start of 10 comes from each response.
    EXPECT_EQ(into.calls, (std::vector<std::string>{"expect 10", "start 10", "start 10"}))
        << "the whole length announced once to the writer, and again to the bar";
    // Progress goes on from the five bytes already saved, so it reads 5 and then 10, never
    // starting again at 0.
    EXPECT_EQ(into.progress, (std::vector<std::int32_t>{5, 10}));
}

// Without Content-Range, the 200 replaces what was saved: restart clears "01234", and the new
// length 8 is announced both to the writer and to the bar.
TEST(ResumeTransfer, AWholeBodyInsteadOfTheRestStartsFromItsFirstByte) {
    Recorder into;
    const BodyEvents events = into.Events();
    BodyTransfer transfer(into, events, kPackageCeiling);
    ReadResponse(transfer, kFirstHalf);
    EXPECT_EQ(ReadResponse(transfer, "HTTP/1.1 200 OK\r\nETag: \"v2\"\r\nContent-Length: 8\r\n\r\nabcdefgh"), "");
    EXPECT_EQ(into.body, "abcdefgh");
    EXPECT_EQ(into.calls, (std::vector<std::string>{"expect 10", "start 10", "restart", "expect 8", "start 8"}));
    // The second 200 lacks Accept-Ranges, so after it no range remains.
    EXPECT_FALSE(transfer.NextRange()) << "the new body offers no ranges";
}

// The chunked rest has no Content-Length to judge against, yet its chunk holds 6 bytes where only
// 5 remain.
TEST(ResumeTransfer, TheRestThatRunsPastTheBodyIsRefused) {
    Recorder into;
    const BodyEvents events = into.Events();
    BodyTransfer transfer(into, events, kPackageCeiling);
    ReadResponse(transfer,
                 "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"v1\"\r\nContent-Length: 10\r\n\r\n01234");
    const std::string chunked =
        "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nTransfer-Encoding: chunked\r\n\r\n";
    EXPECT_EQ(ReadResponse(transfer, chunked + "6\r\n56789X\r\n0\r\n\r\n"), Raised(TextId::RestMismatch));
    // Not one byte of that chunk reaches the writer; the saved five stay as they were.
    EXPECT_EQ(into.body, "01234");
}

// The unit follows the size: kPackageCeiling reads as 1 gigabyte, and 64u << 20 (67108864 bytes)
// as 64 megabytes. 1000 stays in bytes.
TEST(ResumeCeiling, ItsTextSaysTheLimit) {
    EXPECT_EQ(CeilingText(kPackageCeiling),
              Raised(TextId::PackageOverCeiling, {Raised(TextId::SizeInGigabytes, {"1"})}));
    EXPECT_EQ(CeilingText(64u << 20), Raised(TextId::PackageOverCeiling, {Raised(TextId::SizeInMegabytes, {"64"})}));
    EXPECT_EQ(CeilingText(1000), Raised(TextId::PackageOverCeiling, {Raised(TextId::SizeInBytes, {"1000"})}));
}

}  // namespace
}  // namespace vel::web
