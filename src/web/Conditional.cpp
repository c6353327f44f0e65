#include "web/Conditional.h"

#include <algorithm>

#include "web/Response.h"

namespace vel::web {
namespace {

constexpr std::size_t kMaxLength = 1024;

}  // namespace

bool FitsHeaderLine(std::string_view value) {
    return !value.empty() && value.size() <= kMaxLength &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool AsksConditionally(const Validators& validators) {
    return FitsHeaderLine(validators.etag) || FitsHeaderLine(validators.lastModified);
}

Validators ValidatorsOf(const ResponseHead& head) {
    Validators validators;
    if (const std::string* tag = head.Find("ETag");
        tag != nullptr && tag->size() >= 2 && tag->front() == '"' && tag->back() == '"' && FitsHeaderLine(*tag)) {
        validators.etag = *tag;
    }
    if (const std::string* modified = head.Find("Last-Modified"); modified != nullptr && FitsHeaderLine(*modified)) {
        validators.lastModified = *modified;
    }
    return validators;
}

}  // namespace vel::web
