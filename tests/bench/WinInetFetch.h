#pragma once
// The system's own HTTP(S) download for comparison: InternetOpenUrl and InternetReadFile into a
// file, as a small program would do it.

#include <windows.h>

#include <psapi.h>

#include <string>

namespace vel::bench {

// The process's private memory now, or its peak so far.
inline std::size_t PrivateBytes(bool peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return peak ? counters.PeakPagefileUsage : counters.PagefileUsage;
}

struct WinInetFetch {
    unsigned long long bytes = 0;
    double seconds = 0;
    std::size_t peakAbove = 0;  // peak private memory above the start of the download
    std::string failure;        // empty when the body came whole
};

// Fetches `url` into `file` (created afresh), its certificate judged by WinINet's own defaults.
WinInetFetch FetchWithWinInet(const wchar_t* url, const wchar_t* file);

}  // namespace vel::bench
