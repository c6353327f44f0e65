#include "web/Resume.h"

#include <algorithm>
#include <limits>

#include "system/Error.h"
#include "texts/Texts.h"
#include "web/WireText.h"

namespace vel::web {
namespace {

std::int32_t Clamp32(std::uint64_t value) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(value, kMax));
}

// Decimal digits only, at most 18 of them.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : text) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// The one Content-Length of a response without a transfer coding.
std::optional<std::uint64_t> AnnouncedLength(const ResponseHead& head) {
    if (head.Find("Transfer-Encoding") != nullptr) return std::nullopt;
    const auto values = head.FindAll("Content-Length");
    if (values.size() != 1) return std::nullopt;
    return ParseCount(TrimBlanks(values.front()));
}

bool Accepted(const ResponseHead& head) {
    return head.status >= 200 && head.status < 300 && head.Find("Location") == nullptr;
}

std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kGigabyte = std::uint64_t(1) << 30, kMegabyte = std::uint64_t(1) << 20;
    if (bytes > 0 && bytes % kGigabyte == 0) return Text(TextId::SizeInGigabytes, {std::to_string(bytes / kGigabyte)});
    if (bytes > 0 && bytes % kMegabyte == 0) return Text(TextId::SizeInMegabytes, {std::to_string(bytes / kMegabyte)});
    return Text(TextId::SizeInBytes, {std::to_string(bytes)});
}

}  // namespace

std::string CeilingText(std::uint64_t ceiling) { return Text(TextId::PackageOverCeiling, {SizeText(ceiling)}); }

std::optional<ResumeOffer> OfferOf(const ResponseHead& head) {
    if (!head.HasToken("Accept-Ranges", "bytes")) return std::nullopt;
    const auto length = AnnouncedLength(head);
    if (!length) return std::nullopt;
    // A weak ETag ("W/...") may not name the bytes of a range: Last-Modified stands in for it.
    const std::string* tag = head.Find("ETag");
    if (tag != nullptr && tag->size() >= 2 && tag->front() == '"' && tag->back() == '"')
        return ResumeOffer{*length, *tag};
    const std::string* modified = head.Find("Last-Modified");
    if (modified != nullptr && !modified->empty()) return ResumeOffer{*length, *modified};
    return std::nullopt;
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
    value = TrimBlanks(value);
    constexpr std::string_view kUnit = "bytes ";
    if (value.size() < kUnit.size() || !EqualsNoCase(value.substr(0, kUnit.size()), kUnit)) return std::nullopt;
    value = TrimBlanks(value.substr(kUnit.size()));
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return std::nullopt;
    const auto first = ParseCount(value.substr(0, dash));
    const auto last = ParseCount(value.substr(dash + 1, slash - dash - 1));
    const auto complete = ParseCount(value.substr(slash + 1));
    if (!first || !last || !complete || *first > *last || *last >= *complete) return std::nullopt;
    return ContentRange{*first, *last, *complete};
}

BodyRole JudgeResponse(const ResponseHead& head, const std::optional<RangeRequest>& asked,
                       const std::optional<ResumeOffer>& offer) {
    if (!asked) return BodyRole::Whole;
    // The body was changed, or ranges are not served: the response brings it whole.
    if (head.status == 200 && Accepted(head)) return BodyRole::Whole;
    if (head.status != 206 || !offer || head.Find("Location") != nullptr) return BodyRole::StartOver;
    const std::string* value = head.Find("Content-Range");
    const auto range = value ? ParseContentRange(*value) : std::nullopt;
    if (!range || range->first != asked->from || range->last + 1 != offer->length || range->complete != offer->length) {
        return BodyRole::StartOver;
    }
    if (head.Find("Content-Length") != nullptr) {
        const auto length = AnnouncedLength(head);
        if (!length || *length != offer->length - asked->from) return BodyRole::StartOver;
    }
    return BodyRole::Rest;
}

BodyTransfer::BodyTransfer(BodyWriter& into, const BodyEvents& events, std::uint64_t ceiling)
    : into_(into), outer_(events), ceiling_(ceiling) {
    events_.onBodyStart = [this](std::int32_t total) {
        if (!outer_.onBodyStart) return;
        outer_.onBodyStart(role_ == BodyRole::Rest ? Clamp32(offer_->length) : total);
    };
    events_.onBodyProgress = [this](std::int32_t received) {
        if (outer_.onBodyProgress) outer_.onBodyProgress(Clamp32(offset_ + static_cast<std::uint64_t>(received)));
    };
    events_.onBodyEnd = [this] {
        if (outer_.onBodyEnd) outer_.onBodyEnd();
    };
}

std::optional<RangeRequest> BodyTransfer::NextRange() const {
    if (saved_ == 0 || !offer_ || saved_ >= offer_->length) return std::nullopt;
    return RangeRequest{saved_, offer_->validator};
}

void BodyTransfer::BeginRequest(std::optional<RangeRequest> asked) {
    asked_ = std::move(asked);
    role_ = BodyRole::Whole;
    offset_ = 0;
}

void BodyTransfer::CheckHead(const ResponseHead& head) {
    role_ = JudgeResponse(head, asked_, offer_);
    if (role_ == BodyRole::StartOver) {
        offer_.reset();
        throw StartOver{};
    }
    // A refused response raises its status line in the reader; what was saved stays as it was.
    if (!Accepted(head)) return;
    if (role_ == BodyRole::Rest) {
        offset_ = saved_;
        return;
    }
    if (saved_ > 0) writer_.Restart();
    offset_ = 0;
    offer_ = OfferOf(head);
}

void BodyTransfer::Finish() const {
    if (role_ == BodyRole::Rest && saved_ != offer_->length) throw Error(std::string(Text(TextId::RestMismatch)));
}

void BodyTransfer::Forward::Expect(std::uint64_t length) {
    // The rest of a body announces only its own length; the whole was announced before.
    if (owner_.role_ == BodyRole::Rest) return;
    try {
        owner_.into_.Expect(length);
    } catch (...) {
        owner_.writerFailed_ = true;
        throw;
    }
}

void BodyTransfer::Forward::Write(std::span<const std::uint8_t> bytes) {
    const std::uint64_t total = owner_.saved_ + bytes.size();
    if (total > owner_.ceiling_) throw Error(CeilingText(owner_.ceiling_));
    if (owner_.role_ == BodyRole::Rest && total > owner_.offer_->length) {
        throw Error(std::string(Text(TextId::RestMismatch)));
    }
    try {
        owner_.into_.Write(bytes);
    } catch (...) {
        owner_.writerFailed_ = true;
        throw;
    }
    owner_.saved_ = total;
}

void BodyTransfer::Forward::Restart() {
    try {
        owner_.into_.Restart();
    } catch (...) {
        owner_.writerFailed_ = true;
        throw;
    }
    owner_.saved_ = 0;
}

}  // namespace vel::web
