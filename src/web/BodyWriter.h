#pragma once
// Where the body of a successful response goes, block by block as it arrives: into memory for
// short responses, straight into a file for packages, so that a download's memory does not grow
// with the package.

#include <cstdint>
#include <span>
#include <vector>

namespace vel::web {

class BodyWriter {
public:
    virtual ~BodyWriter() = default;
    // The length of the whole body, before its first byte, when the response announces it; a hint
    // only. A body taken up again after a broken connection does not announce it again.
    virtual void Expect(std::uint64_t length) { (void)length; }
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    // Drops everything written so far: the body starts again from its first byte.
    virtual void Restart() = 0;
};

// Keeps the body in a vector, which it empties first.
class VectorWriter : public BodyWriter {
public:
    // Never reserves more than this on a peer's word.
    static constexpr std::uint64_t kReserveCap = 4u << 20;

    explicit VectorWriter(std::vector<std::uint8_t>& into) : into_(into) { into_.clear(); }
    void Expect(std::uint64_t length) override {
        into_.reserve(static_cast<std::size_t>(length < kReserveCap ? length : kReserveCap));
    }
    void Write(std::span<const std::uint8_t> bytes) override { into_.insert(into_.end(), bytes.begin(), bytes.end()); }
    void Restart() override { into_.clear(); }

private:
    std::vector<std::uint8_t>& into_;
};

}  // namespace vel::web
