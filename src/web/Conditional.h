#pragma once
// A body asked for only if it changed: what names it on the server (its validators) is taken from
// the response that brought it, and sent back with the next request for it (If-None-Match,
// If-Modified-Since); "304 Not Modified" then says the body is still the one they name. Plain C++.

#include <string>
#include <string_view>

namespace vel::web {

struct ResponseHead;

inline constexpr int kNotModified = 304;

// Empty members are not sent.
struct Validators {
    std::string etag;          // a strong ETag only, quotes included: a weak one does not vouch for the bytes
    std::string lastModified;  // the Last-Modified date as the server wrote it
    bool Empty() const { return etag.empty() && lastModified.empty(); }
};

// Whether a validator may go back on a request's header line: printable ASCII, 1 to 1024 characters.
bool FitsHeaderLine(std::string_view value);

// Whether a request with these validators asks conditionally: one of them fits on a header line.
bool AsksConditionally(const Validators& validators);

// The validators of a response that brings a body: its strong ETag and its Last-Modified, each
// only where it could go back on a header line.
Validators ValidatorsOf(const ResponseHead& head);

}  // namespace vel::web
