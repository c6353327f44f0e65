#include "WinInetFetch.h"

#include <wininet.h>

#include <chrono>
#include <vector>

namespace vel::bench {
namespace {

struct InternetHandle {
    HINTERNET handle;
    ~InternetHandle() {
        if (handle) InternetCloseHandle(handle);
    }
};

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

WinInetFetch FetchWithWinInet(const wchar_t* url, const wchar_t* file) {
    WinInetFetch fetch;
    const std::size_t before = PrivateBytes(false);
    const auto start = std::chrono::steady_clock::now();
    InternetHandle session{InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
    InternetHandle request{
        InternetOpenUrlW(session.handle, url, nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)};
    if (!request.handle) {
        fetch.failure = "cannot open the address (" + std::to_string(GetLastError()) + ")";
        return fetch;
    }
    FileHandle out{CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (out.handle == INVALID_HANDLE_VALUE) {
        fetch.failure = "cannot create the file (" + std::to_string(GetLastError()) + ")";
        return fetch;
    }
    std::vector<char> buffer(256 << 10);
    DWORD read = 0;
    while (InternetReadFile(request.handle, buffer.data(), DWORD(buffer.size()), &read) && read > 0) {
        DWORD written = 0;
        WriteFile(out.handle, buffer.data(), read, &written, nullptr);
        fetch.bytes += read;
    }
    fetch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fetch.peakAbove = PrivateBytes(true) > before ? PrivateBytes(true) - before : 0;
    return fetch;
}

}  // namespace vel::bench
