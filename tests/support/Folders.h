#pragma once
// Folders that tests make for themselves, removed with everything in them.

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vel::test {

// Starts a program of the machine under Wine (Z:\bin\...) with a command line of Unix paths.
// Wine can neither wait for such a program nor read its exit code: callers look at its effect.
inline void StartUnixProgram(const std::wstring& program, std::wstring commandLine) {
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        return;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

// Waits at most five seconds for `done` to hold.
template <typename Condition>
bool WaitUntil(Condition done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        Sleep(50);
    }
    return done();
}

// The Unix path of a Windows path under Wine; empty elsewhere.
inline std::wstring UnixPath(const std::wstring& path) {
    using Call = char*(__cdecl*)(const wchar_t*);
    const auto call = reinterpret_cast<Call>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = call ? call(path.c_str()) : nullptr;
    if (!unix) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, unix, -1, wide.data(), length);
    HeapFree(GetProcessHeap(), 0, unix);
    return wide;
}

// A symbolic link at `link` to the file or folder `target`, made the only way Wine here can: as a Unix
// link, which Wine reports as a reparse point. False where it cannot be made.
inline bool MakeLink(const std::wstring& link, const std::wstring& target) {
    const std::wstring from = UnixPath(target), to = UnixPath(link);
    if (from.empty() || to.empty()) return false;
    StartUnixProgram(L"Z:\\bin\\ln", L"ln -s \"" + from + L"\" \"" + to + L"\"");
    return WaitUntil([&] {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    });
}

// Removes a link itself.
inline void RemoveLink(const std::wstring& link) {
    const std::wstring unix = UnixPath(link);
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (unix.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    StartUnixProgram(L"Z:\\bin\\rm", L"rm -f \"" + unix + L"\"");
    WaitUntil([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

// Removes path and everything below it, read-only files included; what cannot be removed stays.
// Links inside are removed, never what they point to.
inline void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring inner = path + L"\\" + name;
            SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveLink(inner);  // never what it points to
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(inner);
            } else {
                DeleteFileW(inner.c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// The whole file as bytes; "<missing>" when it cannot be opened.
inline std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vel::test
