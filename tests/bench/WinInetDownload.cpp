// The system's own HTTP download for comparison: InternetOpenUrl and InternetReadFile into a
// file, as a small program would do it. Prints its throughput and memory in one line.
//   wininet_download <url> <file>

#include <windows.h>

#include <psapi.h>
#include <wininet.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

std::size_t PrivateBytes(bool peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return peak ? counters.PeakPagefileUsage : counters.PagefileUsage;
}

struct InternetHandle {
    HINTERNET handle;
    ~InternetHandle() {
        if (handle) InternetCloseHandle(handle);
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const std::size_t before = PrivateBytes(false);
    const auto start = std::chrono::steady_clock::now();
    InternetHandle session{InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
    InternetHandle url{
        InternetOpenUrlW(session.handle, argv[1], nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)};
    if (!url.handle) {
        std::printf("wininet: cannot open the address (%lu)\n", GetLastError());
        return 1;
    }
    HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<char> buffer(256 << 10);
    unsigned long long total = 0;
    DWORD read = 0;
    while (InternetReadFile(url.handle, buffer.data(), DWORD(buffer.size()), &read) && read > 0) {
        DWORD written = 0;
        WriteFile(file, buffer.data(), read, &written, nullptr);
        total += read;
    }
    CloseHandle(file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu bytes %.3f s %.1f MB/s peak %.1f MB\n", total, seconds, double(total) / seconds / 1e6,
                double(PrivateBytes(true) - before) / 1e6);
    return 0;
}
