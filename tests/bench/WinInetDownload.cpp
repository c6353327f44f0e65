// The system's own HTTP download for comparison (WinInetFetch.h). Prints its throughput and
// memory in one line.
//   wininet_download <url> <file>

#include <cstdio>

#include "WinInetFetch.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const vel::bench::WinInetFetch fetch = vel::bench::FetchWithWinInet(argv[1], argv[2]);
    if (!fetch.failure.empty()) {
        std::printf("wininet: %s\n", fetch.failure.c_str());
        return 1;
    }
    std::printf("%llu bytes %.3f s %.1f MB/s peak %.1f MB\n", fetch.bytes, fetch.seconds,
                double(fetch.bytes) / fetch.seconds / 1e6, double(fetch.peakAbove) / 1e6);
    return 0;
}
