#pragma once
// A ByteSource that plays a script: pieces of bytes, waits that run out, a close, a failure.

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "system/Error.h"
#include "web/Response.h"

namespace vel::web::test {

class ScriptedSource : public ByteSource {
public:
    struct Timeout {};
    struct Close {};
    struct Fail {
        std::string text;
    };
    using Step = std::variant<std::string, Timeout, Close, Fail>;

    ScriptedSource() = default;
    explicit ScriptedSource(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {}

    ScriptedSource& Bytes(std::string bytes) {
        steps_.emplace_back(std::move(bytes));
        return *this;
    }
    ScriptedSource& Stall() {
        steps_.emplace_back(Timeout{});
        return *this;
    }
    ScriptedSource& Failure(std::string text) {
        steps_.emplace_back(Fail{std::move(text)});
        return *this;
    }

    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int timeoutMs) override {
        waits.push_back(timeoutMs);
        if (steps_.empty()) return 0;  // the script ran out: the peer closed
        Step& step = steps_.front();
        if (std::holds_alternative<Timeout>(step)) {
            steps_.pop_front();
            return std::nullopt;
        }
        if (std::holds_alternative<Close>(step)) return 0;
        if (auto* fail = std::get_if<Fail>(&step)) {
            const std::string text = fail->text;
            steps_.pop_front();
            throw Error(text);
        }
        auto& bytes = std::get<std::string>(step);
        const std::size_t n = std::min(bytes.size(), into.size());
        std::copy_n(bytes.begin(), n, into.begin());
        bytes.erase(0, n);
        if (bytes.empty()) steps_.pop_front();
        return n;
    }

    // Bytes still unread: what the reader left on the connection.
    std::size_t Unread() const {
        std::size_t n = 0;
        for (const Step& step : steps_) {
            if (const auto* bytes = std::get_if<std::string>(&step)) n += bytes->size();
        }
        return n;
    }

    std::vector<int> waits;  // the time limit of every Receive call

private:
    std::deque<Step> steps_;
};

}  // namespace vel::web::test
