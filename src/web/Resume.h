#pragma once
// A streamed body (a package) over the requests it takes: when its connection breaks off midway,
// the rest is asked for by range where the response that began it allows, else the whole body
// again. What to ask for, how each response's body joins what was saved, and the ceiling on its
// size; plain C++, no sockets (the client runs the requests).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/Response.h"
#include "web/BodyWriter.h"
#include "web/Request.h"

namespace vel::web {

inline constexpr int kMaxBodyRetries = 3;   // resumes or restarts of one streamed body
inline constexpr int kRetryPauseMs = 1000;  // the pause before each of them

// The largest package taken: a larger one is refused by its announced length before its first
// byte is written, or as soon as a body without a length passes it.
inline constexpr std::uint64_t kPackageCeiling = std::uint64_t(1) << 30;

// The error of a package larger than `ceiling` bytes, in the user's words.
std::string CeilingText(std::uint64_t ceiling);

// What a response that carries the body from its first byte offers for asking for the rest later:
// it says "Accept-Ranges: bytes", announces its length and names the body by a validator (its
// strong ETag, else its Last-Modified). nullopt when it offers none of that.
struct ResumeOffer {
    std::uint64_t length = 0;
    std::string validator;
};
std::optional<ResumeOffer> OfferOf(const ResponseHead& head);

// "bytes first-last/complete", the only form a resumed body may come in.
struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t complete = 0;
};
std::optional<ContentRange> ParseContentRange(std::string_view value);

// What the body of a response is to the body being saved, seen from the response's head.
enum class BodyRole {
    Whole,      // the body from its first byte: whatever was saved goes
    Rest,       // exactly the rest after what was saved, of the same body
    StartOver,  // neither: left unread, and the body asked for again without a range
};
// `asked`: the range the request asked for; `offer`: what the response that began the body offered.
BodyRole JudgeResponse(const ResponseHead& head, const std::optional<RangeRequest>& asked,
                       const std::optional<ResumeOffer>& offer);

// One streamed body over its requests. Each response is read into Writer() with Events() and
// CheckHead(); they hand the body on to the caller's writer and events as one body counted from
// its first byte: onBodyStart gets the whole length again when the rest comes, onBodyProgress
// the bytes from the first one, and Expect is not repeated for the rest.
class BodyTransfer {
public:
    // Raised by CheckHead for a response whose body is to be left unread (BodyRole::StartOver).
    struct StartOver {};

    BodyTransfer(BodyWriter& into, const BodyEvents& events, std::uint64_t ceiling);
    BodyTransfer(const BodyTransfer&) = delete;
    BodyTransfer& operator=(const BodyTransfer&) = delete;

    // The range the next request asks for: the rest after what was saved, when the response that
    // began the body offered it; nullopt for the whole body.
    std::optional<RangeRequest> NextRange() const;
    // Before each request, with the range it asks for.
    void BeginRequest(std::optional<RangeRequest> asked);
    // The head of each final response, before its body: drops what was saved for a whole body,
    // refuses one larger than the ceiling, raises StartOver for one that is neither.
    void CheckHead(const ResponseHead& head);
    // After a response was read to its end: raises when the rest did not complete the body.
    void Finish() const;

    BodyWriter& Writer() { return writer_; }
    const BodyEvents& Events() const { return events_; }
    std::uint64_t Saved() const { return saved_; }
    // Whether the caller's writer refused bytes (a body it refuses is never asked for again).
    bool WriterFailed() const { return writerFailed_; }

private:
    class Forward : public BodyWriter {
    public:
        explicit Forward(BodyTransfer& owner) : owner_(owner) {}
        void Expect(std::uint64_t length) override;
        void Write(std::span<const std::uint8_t> bytes) override;
        void Restart() override;

    private:
        BodyTransfer& owner_;
    };

    BodyWriter& into_;
    const BodyEvents& outer_;
    std::uint64_t ceiling_;
    Forward writer_{*this};
    BodyEvents events_;
    std::optional<ResumeOffer> offer_;   // of the response that began the body
    std::optional<RangeRequest> asked_;  // by the request under way
    BodyRole role_ = BodyRole::Whole;    // of its response
    std::uint64_t offset_ = 0;           // where its body starts in the whole
    std::uint64_t saved_ = 0;            // bytes of the body the caller's writer holds
    bool writerFailed_ = false;
};

}  // namespace vel::web
