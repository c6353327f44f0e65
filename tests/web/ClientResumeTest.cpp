// A package whose connection breaks off midway, fetched into a file beside its target through
// a proxy with basic authentication, after a login that set a cookie: what is asked for again,
// what ends up on disk, what the bar is told; and the ceiling on a package's size.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/LoopbackPeer.h"
#include "support/MessageOf.h"
#include "system/Error.h"
#include "system/Folders.h"
#include "system/ReplacingFile.h"
#include "web/Client.h"
#include "web/ClientTexts.h"
#include "web/Hosts.h"
#include "web/LoginRequest.h"

namespace vel::web {
namespace {

using test::LoopbackPeer;
using test::Raised;
using Script = LoopbackPeer::Script;

const std::string kPackageUrl = "http://" + std::string(kFileHost) + "/upload/vel_client.exe?17";
constexpr std::size_t kSize = 300000;
constexpr std::size_t kCut = 120000;  // bytes of the first response's body before it breaks off
const std::string kOffer = "Accept-Ranges: bytes\r\nETag: \"v1\"\r\n";
const std::string kProxyAuthorization = "Proxy-Authorization: Basic Y2xpbmljOnNlY3JldA==\r\n";

std::string Package() {
    std::string body(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return body;
}
const std::string kBody = Package();

std::string Whole(const std::string& extra) {
    return "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + std::to_string(kSize) + "\r\n\r\n";
}
std::string RangeResponse(std::size_t first, std::size_t last, std::size_t complete) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
           std::to_string(last) + "/" + std::to_string(complete) +
           "\r\nContent-Length: " + std::to_string(last + 1 - first) + "\r\n\r\n";
}
std::string Rest(std::size_t from) { return RangeResponse(from, kSize - 1, kSize) + kBody.substr(from); }
std::string RangeLines(std::size_t from, const std::string& validator) {
    return "Range: bytes=" + std::to_string(from) + "-\r\nIf-Range: " + validator + "\r\n";
}

// The first connection: the login (which sets a cookie for the service's hosts), then the
// package request.
Script LoginThen() {
    return std::move(
        Script()
            .Request()
            .Respond("HTTP/1.1 200 OK\r\nSet-Cookie: sid=42; Domain=vel-zapis.ru; Path=/\r\nContent-Length: 1\r\n\r\n1")
            .Request());
}

// A folder of its own for the package's temporary file.
class PackageFolder {
public:
    PackageFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = std::wstring(temp) + L"vel-resume-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    ~PackageFolder() {
        for (const auto& name : Files()) DeleteFileW((folder_ + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    std::wstring Target() const { return folder_ + L"vel_client.exe"; }
    std::string Read() const {
        std::ifstream in(Target().c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::wstring> Files() const { return NamesIn(folder_); }

private:
    std::wstring folder_;
};

// The package's file as the download fills it, with what it was told.
class FileBody : public BodyWriter {
public:
    explicit FileBody(ReplacingFile& file) : file_(file) {}
    void Expect(std::uint64_t length) override { expected.push_back(length); }
    void Write(std::span<const std::uint8_t> bytes) override {
        if (refuse) throw Error("I/O error 112");
        file_.Write(bytes);
    }
    void Restart() override {
        ++restarts;
        file_.Restart();
    }

    std::vector<std::uint64_t> expected;
    int restarts = 0;
    bool refuse = false;

private:
    ReplacingFile& file_;
};

struct Outcome {
    std::string error;
    std::vector<std::string> requests;  // the package requests, without the login
    std::vector<std::uint64_t> expected;
    int restarts = 0;
    bool barSteady = true;  // onBodyProgress never went back
    std::int32_t lastStart = 0;
    std::string onDisk;
    std::vector<std::wstring> files;  // in the folder afterwards
};

Outcome Fetch(std::vector<Script> scripts, const std::function<void(Client&, FileBody&)>& adjust = {}) {
    LoopbackPeer peer(std::move(scripts));
    Client client;
    client.proxy = {"127.0.0.1", peer.Port(), "clinic", "secret", true};
    client.limits.connectMs = 5000;
    client.limits.response.idleMs = 1500;
    client.limits.retryPauseMs = 50;
    Outcome out;
    std::int32_t last = 0;
    client.onBodyStart = [&](std::int32_t total) { out.lastStart = total; };
    client.onBodyProgress = [&](std::int32_t received) {
        out.barSteady = out.barSteady && received >= last;
        last = received;
    };
    PackageFolder folder;
    {
        ReplacingFile file(folder.Target());
        FileBody body(file);
        if (adjust) adjust(client, body);
        EXPECT_EQ(client.Get(BuildLoginUrl(kWebHost, "12345", "secret")), "1");
        out.error = vel::test::MessageOf([&] {
            client.Get(kPackageUrl, body);
            file.Commit();
        });
        out.expected = body.expected;
        out.restarts = body.restarts;
    }
    out.onDisk = folder.Read();
    out.files = folder.Files();
    out.requests = peer.Requests();
    if (!out.requests.empty()) out.requests.erase(out.requests.begin());
    return out;
}

TEST(ClientResume, BodiesCutPartWay) {
    const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
    const std::string lastModified = "Accept-Ranges: bytes\r\nLast-Modified: " + date + "\r\n";
    const std::string cutFirst = Whole(kOffer) + kBody.substr(0, kCut);
    struct Case {
        const char* name;
        std::vector<Script> scripts;
        std::vector<std::string> ranges;  // the Range and If-Range lines of each package request
        int restarts;
        bool barSteady;
        std::string error;  // "": the package on disk, whole
    };
    const std::vector<Case> cases = {
        {"closed, then the rest",
         {LoginThen().Respond(cutFirst).Hangup(), Script().Request().Respond(Rest(kCut))},
         {"", RangeLines(kCut, "\"v1\"")},
         0,
         true,
         ""},
        {"reset, then the rest",
         {LoginThen().Respond(cutFirst).Wait(100).Abort(), Script().Request().Respond(Rest(kCut))},
         {"", RangeLines(kCut, "\"v1\"")},
         0,
         true,
         ""},
        {"silent past the idle limit, then the rest",
         {LoginThen().Respond(cutFirst).Stall(), Script().Request().Respond(Rest(kCut))},
         {"", RangeLines(kCut, "\"v1\"")},
         0,
         true,
         ""},
        {"cut twice, each time the rest of what was saved",
         {LoginThen().Respond(cutFirst).Hangup(),
          Script().Request().Respond(RangeResponse(kCut, kSize - 1, kSize) + kBody.substr(kCut, 50000)).Hangup(),
          Script().Request().Respond(Rest(kCut + 50000))},
         {"", RangeLines(kCut, "\"v1\""), RangeLines(kCut + 50000, "\"v1\"")},
         0,
         true,
         ""},
        {"Last-Modified names the body",
         {LoginThen().Respond(Whole(lastModified) + kBody.substr(0, kCut)).Hangup(),
          Script().Request().Respond(Rest(kCut))},
         {"", RangeLines(kCut, date)},
         0,
         true,
         ""},
        {"206 for another range: the whole body asked for again",
         {LoginThen().Respond(cutFirst).Hangup(),
          Script().Request().Respond(RangeResponse(0, kSize - 1, kSize) + kBody),
          Script().Request().Respond(Whole("") + kBody)},
         {"", RangeLines(kCut, "\"v1\""), ""},
         1,
         false,
         ""},
        {"200 to the range request: taken whole from its first byte",
         {LoginThen().Respond(cutFirst).Hangup(), Script().Request().Respond(Whole("") + kBody)},
         {"", RangeLines(kCut, "\"v1\"")},
         1,
         false,
         ""},
        {"no Accept-Ranges: the whole body again",
         {LoginThen().Respond(Whole("ETag: \"v1\"\r\n") + kBody.substr(0, kCut)).Hangup(),
          Script().Request().Respond(Whole("") + kBody)},
         {"", ""},
         1,
         false,
         ""},
        {"no validator: the whole body again",
         {LoginThen().Respond(Whole("Accept-Ranges: bytes\r\n") + kBody.substr(0, kCut)).Hangup(),
          Script().Request().Respond(Whole("") + kBody)},
         {"", ""},
         1,
         false,
         ""},
        {"cut four times: the last error after three retries",
         {LoginThen().Respond(Whole("") + kBody.substr(0, kCut)).Hangup(),
          Script().Request().Respond(Whole("") + kBody.substr(0, kCut)).Hangup(),
          Script().Request().Respond(Whole("") + kBody.substr(0, kCut)).Hangup(),
          Script().Request().Respond(Whole("") + kBody.substr(0, kCut)).Hangup()},
         {"", "", "", ""},
         3,
         false,
         Raised(TextId::ConnectionClosed)},
        {"cut before any of the body: not asked again",
         {LoginThen().Respond(Whole(kOffer)).Hangup(), Script().Request().Respond(Rest(kCut))},
         {""},
         0,
         true,
         Raised(TextId::ConnectionClosed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Fetch(c.scripts);
        EXPECT_EQ(out.error, c.error);
        ASSERT_EQ(out.requests.size(), c.ranges.size());
        // Each request asks for the package as the first did: the proxy's credentials and the
        // login's cookie included; only the range lines differ.
        const std::string plain = out.requests.front();
        EXPECT_THAT(plain, ::testing::HasSubstr(kProxyAuthorization + "Cookie: sid=42\r\n"));
        for (std::size_t i = 0; i < out.requests.size(); ++i) {
            std::string expected = plain;
            expected.insert(expected.size() - 2, c.ranges[i]);
            EXPECT_EQ(out.requests[i], expected) << "request " << i;
        }
        EXPECT_EQ(out.restarts, c.restarts);
        ASSERT_FALSE(out.expected.empty());
        EXPECT_EQ(out.expected.front(), kSize);
        if (c.barSteady) EXPECT_TRUE(out.barSteady) << "the bar went back";
        if (c.error.empty()) {
            EXPECT_EQ(out.onDisk.size(), kSize);
            EXPECT_TRUE(out.onDisk == kBody) << "the package on disk differs from the one served";
            EXPECT_EQ(out.lastStart, static_cast<std::int32_t>(kSize));
        } else {
            EXPECT_TRUE(out.files.empty()) << "the temporary file was left";
        }
    }
}

TEST(ClientResume, WhatIsNeverAskedForAgain) {
    // A body the writer refuses (a full disk), and a framing error, end the download at once.
    const std::string cutFirst = Whole(kOffer) + kBody.substr(0, kCut);
    {
        const Outcome out = Fetch({LoginThen().Respond(cutFirst).Hangup(), Script().Request().Respond(Rest(kCut))},
                                  [](Client&, FileBody& body) { body.refuse = true; });
        EXPECT_EQ(out.error, "I/O error 112");
        EXPECT_EQ(out.requests.size(), 1u);
        EXPECT_TRUE(out.files.empty());
    }
    {
        const Outcome out = Fetch(
            {LoginThen()
                 .Respond("HTTP/1.1 200 OK\r\n" + kOffer + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nzz\r\n")
                 .Hangup(),
             Script().Request().Respond(Rest(kCut))});
        EXPECT_EQ(out.error, Raised(TextId::InvalidChunkSize));
        EXPECT_EQ(out.requests.size(), 1u);
    }
}

TEST(ClientCeiling, LargerPackagesAreRefused) {
    EXPECT_EQ(Client::Limits{}.streamCap, kPackageCeiling);
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t done = 0; done < kSize; done += 50000) chunked += "c350\r\n" + kBody.substr(done, 50000) + "\r\n";
    chunked += "0\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        std::size_t cap;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"announced over the ceiling", "HTTP/1.1 200 OK\r\nContent-Length: 1073741825\r\n\r\n" + kBody, kPackageCeiling,
         CeilingText(kPackageCeiling)},
        {"announced at the ceiling: taken", Whole("") + kBody, kSize, ""},
        {"chunked past the ceiling", chunked, 200000, CeilingText(200000)},
        {"read to the close past the ceiling", "HTTP/1.1 200 OK\r\n\r\n" + kBody, 200000, CeilingText(200000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out =
            Fetch({LoginThen().Respond(c.response).Hangup(), Script().Request().Respond(c.response).Hangup()},
                  [&](Client& client, FileBody&) { client.limits.streamCap = c.cap; });
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.requests.size(), 1u) << "never asked for again";
        if (c.error.empty()) {
            EXPECT_TRUE(out.onDisk == kBody);
            continue;
        }
        EXPECT_TRUE(out.files.empty()) << "the temporary file was left";
        if (c.cap == kPackageCeiling) EXPECT_TRUE(out.expected.empty()) << "refused before the writer heard of it";
    }
}

}  // namespace
}  // namespace vel::web
