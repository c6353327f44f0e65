#pragma once
// SHA-256 digests through the system's cryptography (CNG), written as 64 lowercase hexadecimal
// digits, and a file held so that it stays the file whose digest was taken.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vel {

// A digest fed piece by piece. Raises an Error with the system's text when CNG refuses.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(std::span<const std::uint8_t> bytes);
    // The digest of everything added since the start or the last Restart; the next Add starts afresh.
    std::string Finish();
    // Drops everything added so far.
    void Restart();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A file opened for reading without following a link, shared for reading only: while it is held,
// nobody can write, move or delete it.
class HeldFile {
public:
    // Nothing is held (Held() is false) when the file is missing, is a link or a folder, or is
    // open for writing or deleting elsewhere.
    explicit HeldFile(const std::wstring& path);
    ~HeldFile();
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&&) = delete;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool Held() const { return handle_ != nullptr; }
    // The SHA-256 of the whole file read through the handle; raises an Error with the system's text.
    std::string Sha256Digest() const;

private:
    std::wstring path_;
    void* handle_ = nullptr;
};

}  // namespace vel
