#include "install/Download.h"

#include <chrono>
#include <optional>
#include <random>

#include "system/Error.h"
#include "system/Folders.h"
#include "system/PathText.h"
#include "system/ReplacingFile.h"
#include "texts/Texts.h"
#include "web/BodyWriter.h"

namespace vel {
namespace {

class FileWriter : public web::BodyWriter {
public:
    FileWriter(ReplacingFile& file, const std::wstring& folder, Sha256* digest = nullptr)
        : file_(file), folder_(folder), digest_(digest) {}
    // A package that cannot fit is refused before its first byte, the old file untouched.
    void Expect(std::uint64_t length) override {
        if (length <= file_.Size()) return;
        const std::uint64_t needed = length - file_.Size();
        const std::optional<unsigned long long> free = FreeSpaceIn(folder_);
        if (free && *free < needed) throw Error(NoRoomText(needed, *free));
    }
    void Write(std::span<const std::uint8_t> bytes) override {
        file_.Write(bytes);
        if (digest_) digest_->Add(bytes);
    }
    void Restart() override {
        file_.Restart();
        if (digest_) digest_->Restart();
    }

private:
    ReplacingFile& file_;
    const std::wstring& folder_;
    Sha256* digest_;
};

// The file in place, held, when the package's record names it digest for digest; else null, and
// `different` tells whether a record was there.
std::unique_ptr<HeldFile> HoldRecordedFile(const std::wstring& target, const PlacedPackage& record, bool& different) {
    auto held = std::make_unique<HeldFile>(target);
    try {
        if (held->Held() && held->Sha256Digest() == record.digest) return held;
    } catch (const Error&) {
        // An unreadable file is no file to keep: the package comes whole.
    }
    different = true;
    return nullptr;
}

}  // namespace

std::string NoRoomText(std::uint64_t needed, std::uint64_t free) {
    return Text(TextId::NoRoomOnDisk, {std::to_string(needed), std::to_string(free)});
}

std::uint32_t DrawCacheBuster() {
    std::mt19937 generator(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<std::uint32_t>(0, kCacheBusterLimit - 1)(generator);
}

std::unique_ptr<ReplacingFile> FetchPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                            const std::wstring& installFolder) {
    auto file = std::make_unique<ReplacingFile>(JoinPath(installFolder, package.fileName));
    FileWriter writer(*file, installFolder);
    client.Get(PackageUrl(package, cacheBuster), writer);
    if (file->Size() <= kSaveThreshold) return nullptr;
    return file;
}

PackageFetch FetchPackageIfChanged(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                   const std::wstring& installFolder, bool askIfChanged) {
    PackageFetch fetch;
    const std::wstring target = JoinPath(installFolder, package.fileName);
    web::Validators ifChanged;
    if (const auto record = askIfChanged ? ReadPlacedPackage(package.fileName) : std::nullopt) {
        fetch.kept = HoldRecordedFile(target, *record, fetch.differentOnDisk);
        if (fetch.kept) {
            ifChanged = record->validators;
            fetch.placed = *record;
        }
    }
    fetch.file = std::make_unique<ReplacingFile>(target);
    Sha256 digest;
    FileWriter writer(*fetch.file, installFolder, &digest);
    const web::Client::Outcome outcome = client.Get(PackageUrl(package, cacheBuster), writer, ifChanged);
    if (outcome.unchanged) {
        fetch.file.reset();
        return fetch;
    }
    fetch.kept.reset();
    if (fetch.file->Size() <= kSaveThreshold) {
        fetch.file.reset();
        return fetch;
    }
    fetch.placed = {.digest = digest.Finish(), .validators = outcome.validators};
    return fetch;
}

}  // namespace vel
