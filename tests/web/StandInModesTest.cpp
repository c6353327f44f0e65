// The client against the real stand-in in each of its cut modes (tests/web/run-standin-modes
// starts them and names their ports): the package's first transfer breaks off half-way, and the
// download still ends with the package whole on disk, resumed or fetched whole again.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "system/ReplacingFile.h"
#include "web/Client.h"

namespace vel::web {
namespace {

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class Counted : public BodyWriter {
public:
    explicit Counted(ReplacingFile& file) : file_(file) {}
    void Write(std::span<const std::uint8_t> bytes) override {
        file_.Write(bytes);
        written += bytes.size();
    }
    void Restart() override {
        ++restarts;
        file_.Restart();
    }
    std::uint64_t written = 0;  // over every response, what was dropped included
    int restarts = 0;

private:
    ReplacingFile& file_;
};

TEST(StandInModes, PackageWholeAfterTheFirstTransferBreaksOff) {
    const char* package = std::getenv("VEL_STANDIN_PACKAGE");  // the served file, as a Windows path
    ASSERT_NE(package, nullptr) << "run by tests/web/run-standin-modes";
    const std::string served = ReadFile(Wide(package));
    ASSERT_GT(served.size(), 0u);
    const struct {
        const char* mode;
        const char* portVariable;
        int restarts;
        std::uint64_t written;  // bytes handed to the file in all
    } cases[] = {
        {"--cut-once", "VEL_CUT_ONCE_PORT", 0, served.size()},
        {"--ignore-ranges", "VEL_IGNORE_RANGES_PORT", 1, served.size() + served.size() / 2},
        {"--changing-entity", "VEL_CHANGING_ENTITY_PORT", 1, served.size() + served.size() / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const char* port = std::getenv(c.portVariable);
        ASSERT_NE(port, nullptr);
        Client client;
        client.limits.connectMs = 5000;
        client.limits.response.idleMs = 10000;
        client.limits.retryPauseMs = 100;
        const std::wstring target = Wide(package) + L".fetched";
        ReplacingFile file(target);
        Counted body(file);
        client.Get("http://127.0.0.1:" + std::string(port) + "/upload/package.bin?1", body);
        file.Commit();
        EXPECT_TRUE(ReadFile(target) == served) << "the package on disk differs from the one served";
        EXPECT_EQ(body.restarts, c.restarts);
        EXPECT_EQ(body.written, c.written);
        DeleteFileW(target.c_str());
    }
}

}  // namespace
}  // namespace vel::web
