#include "system/Digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <utility>
#include <vector>

#include "system/Error.h"
#include "system/FileAccess.h"
#include "system/QuietErrorMode.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

constexpr std::size_t kDigestBytes = 32;

[[noreturn]] void RaiseCngError(NTSTATUS status) {
    throw Error(Text(TextId::DigestFailed, {std::to_string(static_cast<unsigned long>(status))}));
}

void Check(NTSTATUS status) {
    if (status < 0) RaiseCngError(status);
}

}  // namespace

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    ~State() {
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    void Begin() {
        if (hash) BCryptDestroyHash(std::exchange(hash, nullptr));
        Check(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    Check(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    state_->Begin();
}

Sha256::~Sha256() = default;

void Sha256::Add(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kMaxPiece = 1u << 30;
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kMaxPiece);
        Check(BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(piece), 0));
        bytes = bytes.subspan(piece);
    }
}

std::string Sha256::Finish() {
    std::array<UCHAR, kDigestBytes> digest{};
    Check(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    state_->Begin();
    constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const UCHAR byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

void Sha256::Restart() { state_->Begin(); }

HeldFile::HeldFile(const std::wstring& path) : path_(path) {
    QuietErrorMode quiet;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool plain = GetFileInformationByHandle(file, &information) &&
                       (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (!plain) {
        CloseHandle(file);
        return;
    }
    handle_ = file;
}

HeldFile::~HeldFile() {
    if (handle_) CloseHandle(handle_);
}

HeldFile::HeldFile(HeldFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

std::string HeldFile::Sha256Digest() const {
    if (!handle_) {
        SetLastError(ERROR_INVALID_HANDLE);
        RaiseLastError(path_);
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN)) RaiseLastError(path_);
    Sha256 digest;
    std::vector<std::uint8_t> block(1u << 20);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(handle_, block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) RaiseLastError(path_);
        if (read == 0) break;
        digest.Add(std::span(block.data(), read));
    }
    return digest.Finish();
}

}  // namespace vel
