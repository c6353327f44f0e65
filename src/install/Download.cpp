#include "install/Download.h"

#include <chrono>
#include <random>

#include "system/ReplacingFile.h"
#include "web/BodyWriter.h"
#include "system/PathText.h"

namespace vel {
namespace {

class FileWriter : public web::BodyWriter {
public:
    explicit FileWriter(ReplacingFile& file) : file_(file) {}
    void Write(std::span<const std::uint8_t> bytes) override { file_.Write(bytes); }
    void Restart() override { file_.Restart(); }

private:
    ReplacingFile& file_;
};

}  // namespace

std::uint32_t DrawCacheBuster() {
    std::mt19937 generator(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<std::uint32_t>(0, kCacheBusterLimit - 1)(generator);
}

std::unique_ptr<ReplacingFile> FetchPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                            const std::wstring& installFolder) {
    auto file = std::make_unique<ReplacingFile>(JoinPath(installFolder, package.fileName));
    FileWriter writer(*file);
    client.Get(PackageUrl(package, cacheBuster), writer);
    if (file->Size() <= kSaveThreshold) return nullptr;
    return file;
}

bool DownloadPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                     const std::wstring& installFolder) {
    const std::unique_ptr<ReplacingFile> file = FetchPackage(client, package, cacheBuster, installFolder);
    if (!file) return false;
    file->Commit();
    return true;
}

}  // namespace vel
