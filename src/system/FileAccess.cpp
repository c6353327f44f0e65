#include "system/FileAccess.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "system/Error.h"
#include "system/Folders.h"
#include "system/Handle.h"
#include "system/QuietErrorMode.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "system/PathText.h"

namespace vel {
namespace {

bool ValidUtf8(std::string_view bytes) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               0) > 0 ||
           bytes.empty();
}

}  // namespace

void RaiseLastError(const std::wstring& path) {
    std::string text = SystemErrorText(GetLastError(), false);
    while (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty()) text = Text(TextId::SystemErrorUnnamed);
    throw Error(text + ": " + Narrow(path));
}

bool FileExists(const std::wstring& path) {
    QuietErrorMode quiet;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

unsigned long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool FileFreeToReplace(const std::wstring& path) {
    QuietErrorMode quiet;
    const HANDLE file = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    CloseHandle(file);
    return true;
}

bool DeleteFileIfPresent(const std::wstring& path) {
    QuietErrorMode quiet;
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring MoveOutUntilRestart(const std::wstring& path) {
    const std::wstring away = TemporaryFolder() + std::to_wstring(GetCurrentProcessId()) + L"-" + FileNameOf(path);
    if (MoveFileExW(path.c_str(), away.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        MoveFileExW(away.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return away;
    }
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? path : std::wstring{};
}

std::string ReadTextFile(const std::wstring& path) {
    QuietErrorMode quiet;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RaiseLastError(path);
    const Handle closer(file);
    return ReadTextFileThrough(file, path);
}

std::string ReadTextFileThrough(void* fileHandle, const std::wstring& path) {
    constexpr DWORD kLimit = 1 << 20;
    const HANDLE file = fileHandle;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) RaiseLastError(path);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) RaiseLastError(path);
    if (size.QuadPart > kLimit) throw Error(Text(TextId::TextFileTooLarge, {Narrow(path)}));
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        RaiseLastError(path);
    bytes.resize(read);

    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
        return Narrow(text);
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {  // UTF-16, big-endian
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<wchar_t>((static_cast<unsigned char>(bytes[2 + 2 * i]) << 8) |
                                           static_cast<unsigned char>(bytes[3 + 2 * i]));
        }
        return Narrow(text);
    }
    if (ValidUtf8(bytes)) return bytes;
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return Narrow(text);
}

void CopyFileReplacing(const std::wstring& from, const std::wstring& to) {
    // Through a file of our own: its name is unique and it is opened only when new, so that a
    // file or link planted under a guessable name is never written through.
    QuietErrorMode quiet;
    const HANDLE source = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) RaiseLastError(from);
    const Handle closer(source);
    ReplacingFile copy(to);
    std::vector<std::uint8_t> block(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source, block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) RaiseLastError(from);
        if (read == 0) break;
        copy.Write(std::span(block.data(), read));
    }
    copy.Commit();
}

}  // namespace vel
