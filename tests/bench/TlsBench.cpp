// Figures of the TLS to the service and of the signer check. scripts/bench (its "tls" part)
// starts the stand-ins and makes the certificates and the signed files, then runs:
//   tls_bench download plain <proxy port> <folder\>
//   tls_bench download tls <proxy port> <folder\> <root.der>
//       a package under the client program's name fetched by the installation's own path
//       (FetchPackage, then put in place) through the stand-in as the proxy: in plain HTTP, or
//       inside the tunnel it opens, its root trusted for the run. Three runs.
//   tls_bench wininet <https address> <file> <root.der>
//       the same body three times by the system's WinINet, the root trusted for the run.
//   tls_bench signer <ca.der> <thumbprint> <folder\> <file>...
//       each file as a download leaves it, its signer proved five times by the installation's
//       own check.
// Prints figures (the best run's; peak private memory above the start of a download); asserts
// nothing.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "WinInetFetch.h"
#include "install/Download.h"
#include "install/Packages.h"
#include "support/TrustedRoot.h"
#include "system/Error.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "web/Client.h"

namespace {

using Clock = std::chrono::steady_clock;
using vel::bench::PrivateBytes;

constexpr int kDownloadRuns = 3;
constexpr int kSignerRuns = 5;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::size_t PeakAbove(std::size_t before) { return PrivateBytes(true) > before ? PrivateBytes(true) - before : 0; }

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The best of the runs: the fastest one's bytes and time, the highest peak of any.
struct Best {
    unsigned long long bytes = 0;
    double seconds = 0;
    std::size_t peak = 0;

    void Add(unsigned long long runBytes, double runSeconds, std::size_t runPeak) {
        if (seconds == 0 || runSeconds < seconds) {
            bytes = runBytes;
            seconds = runSeconds;
        }
        peak = std::max(peak, runPeak);
    }
    double MegabytesPerSecond() const { return seconds > 0 ? double(bytes) / seconds / 1e6 : 0; }
    void Print(const char* more) const {
        std::printf("%llu bytes %.3f s %.1f MB/s peak %.1f MB%s\n", bytes, seconds, MegabytesPerSecond(),
                    double(peak) / 1e6, more);
    }
};

int Download(bool tls, int port, const std::wstring& folder) {
    Best whole, fetchAlone;
    try {
        for (int run = 1; run <= kDownloadRuns; ++run) {
            vel::web::Client client;
            client.https = tls;
            client.proxy.host = "127.0.0.1";
            client.proxy.port = port;
            const std::size_t before = PrivateBytes(false);
            const auto start = Clock::now();
            const std::unique_ptr<vel::ReplacingFile> file =
                vel::FetchPackage(client, vel::kClientProgram, static_cast<std::uint32_t>(run), folder);
            const double fetched = Seconds(start);
            if (!file) {
                std::printf("failed: the body is too small to be a package\n");
                return 1;
            }
            const unsigned long long bytes = file->Size();
            file->CommitMovingTargetAside();
            whole.Add(bytes, Seconds(start), PeakAbove(before));
            fetchAlone.Add(bytes, fetched, 0);
        }
    } catch (const vel::Error& error) {
        std::printf("failed: %s\n", error.Message().c_str());
        return 1;
    }
    char more[64];
    std::snprintf(more, sizeof more, " fetch alone %.1f MB/s", fetchAlone.MegabytesPerSecond());
    whole.Print(more);
    return 0;
}

int WinInet(const wchar_t* url, const wchar_t* file) {
    Best best;
    for (int run = 1; run <= kDownloadRuns; ++run) {
        const vel::bench::WinInetFetch fetch = vel::bench::FetchWithWinInet(url, file);
        if (!fetch.failure.empty()) {
            std::printf("failed: %s\n", fetch.failure.c_str());
            return 1;
        }
        best.Add(fetch.bytes, fetch.seconds, fetch.peakAbove);
    }
    DeleteFileW(file);
    best.Print("");
    return 0;
}

// Each file written as a download leaves it (a temporary file beside its target, still open),
// then proved as the installation proves a package before it is put in place.
int Signers(const std::string& thumbprint, const std::wstring& folder, int count, wchar_t** files) {
    std::printf("%-28s %10s %10s %10s   %s\n", "file", "bytes", "ms", "MB/s", "verdict");
    for (int i = 0; i < count; ++i) {
        const std::wstring path = files[i];
        const std::string bytes = ReadAll(path);
        vel::ReplacingFile file(folder + L"package");
        file.Write(bytes);
        double best = 0;
        std::string verdict = "proved";
        for (int run = 1; run <= kSignerRuns; ++run) {
            const auto start = Clock::now();
            try {
                vel::ProvePackageSigner(file, thumbprint);
            } catch (const vel::Error& error) {
                verdict = "refused: " + error.Message();
            }
            const double seconds = Seconds(start);
            if (run == 1 || seconds < best) best = seconds;
        }
        file.Discard();
        const std::string name = vel::Narrow(path.substr(path.find_last_of(L"\\/") + 1));
        std::printf("%-28s %10zu %10.1f %10.1f   %s\n", name.c_str(), bytes.size(), best * 1e3,
                    double(bytes.size()) / best / 1e6, verdict.c_str());
    }
    return 0;
}

int Usage() {
    std::printf(
        "usage: tls_bench download plain|tls <proxy port> <folder\\> [<root.der>]\n"
        "       tls_bench wininet <https address> <file> <root.der>\n"
        "       tls_bench signer <ca.der> <thumbprint> <folder\\> <file>...\n");
    return 2;
}

// The certificate of `der` trusted for the rest of the run, or a message and false.
bool Trusted(const vel::test::TrustedRoot& root, const wchar_t* der) {
    if (root.Trusted()) return true;
    std::printf("failed: %s could not be added to the machine's trusted roots\n", vel::Narrow(der).c_str());
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"download" && (argc == 5 || argc == 6)) {
        const bool tls = std::wstring(argv[2]) == L"tls";
        if (tls != (argc == 6)) return Usage();
        // Before the first chain the process builds: the system reads the store when it first needs it.
        std::optional<vel::test::TrustedRoot> root;
        if (tls && !Trusted(root.emplace(argv[5]), argv[5])) return 1;
        return Download(tls, std::wcstol(argv[3], nullptr, 10), argv[4]);
    }
    if (mode == L"wininet" && argc == 5) {
        const vel::test::TrustedRoot root(argv[4]);
        if (!Trusted(root, argv[4])) return 1;
        return WinInet(argv[2], argv[3]);
    }
    if (mode == L"signer" && argc >= 6) {
        const vel::test::TrustedRoot root(argv[2]);
        if (!Trusted(root, argv[2])) return 1;
        return Signers(vel::Narrow(argv[3]), argv[4], argc - 5, argv + 5);
    }
    return Usage();
}
