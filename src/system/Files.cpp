#include "system/Files.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <cwctype>
#include <memory>
#include <string_view>
#include <type_traits>

#include "system/Account.h"
#include "system/Error.h"
#include "system/Handle.h"
#include "system/PathText.h"
#include "system/QuietErrorMode.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"

namespace vel {
namespace {

[[noreturn]] void RaiseLastError(const std::wstring& path) {
    std::string text = SystemErrorText(GetLastError(), false);
    while (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty()) text = "System error";
    throw Error(text + ": " + Narrow(path));
}

// Remembered per drive the way the command interpreter does it, so that "X:" leads back here.
void RememberDriveFolder(const std::wstring& folder) {
    if (folder.size() < 2 || folder[1] != L':') return;
    const wchar_t variable[] = {L'=', wchar_t(towupper(folder[0])), L':', L'\0'};
    SetEnvironmentVariableW(variable, folder.c_str());
}

// The system's path rules cut the dots and spaces off the end of a path, and a single dot
// off the end of each folder on the way, so a folder named "x." or "x " cannot be reached by
// its plain path. The \\?\ form takes a full path exactly as written: a plain full path
// with such a name is handed to the system in that form, every other path as it is.
std::wstring SystemPath(const std::wstring& path) {
    const PathForm form = FormOf(path);
    const bool unc = form == PathForm::OnShare;
    if ((form != PathForm::OnDrive && !unc) || path.find(L'/') != std::wstring::npos) return path;
    bool needed = false;
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view name(path.data() + start, end - start);
        if (name == L"." || name == L"..") return path;  // only the plain form resolves these
        if (!name.empty() && (name.back() == L'.' || name.back() == L' ')) needed = true;
        start = end + 1;
    }
    if (!needed) return path;
    return unc ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
}

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
using FindHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

}  // namespace

void CreateFolder(const std::wstring& path) {
    QuietErrorMode quiet;
    if (!CreateDirectoryW(path.c_str(), nullptr)) RaiseLastError(path);
}

std::wstring CurrentFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(DWORD(path.size()), path.data());
        if (length < path.size()) {
            path.resize(length);
            return PlainPath(path);
        }
        path.resize(length);  // too small: length is the size needed, with the terminator
    }
}

void ChangeCurrentFolder(const std::wstring& path) {
    QuietErrorMode quiet;
    RememberDriveFolder(CurrentFolder());  // the folder being left, for a way back to its drive
    if (!SetCurrentDirectoryW(SystemPath(path).c_str())) RaiseLastError(path);
    RememberDriveFolder(CurrentFolder());
}

std::wstring DriveFolder(wchar_t drive) {
    // What "X:" stands for, read as written: the system's path rules would cut a final dot or
    // space off the folder's name.
    const wchar_t letter = wchar_t(towupper(drive));
    const std::wstring current = CurrentFolder();
    if (current.size() >= 2 && current[1] == L':' && wchar_t(towupper(current[0])) == letter) return current;
    const wchar_t variable[] = {L'=', letter, L':', L'\0'};
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(variable, buffer, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return std::wstring{drive, L':', L'\\'};
    return buffer;
}

std::wstring DriveLetters() {
    std::wstring letters;
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (drives & (1u << i)) letters += wchar_t(L'a' + i);
    }
    return letters;
}

std::vector<std::wstring> SubFolders(const std::wstring& path) {
    QuietErrorMode quiet;
    std::wstring pattern = SystemPath(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchLimitToDirectories,
                                     nullptr, 0));
    std::vector<std::wstring> names;
    if (find.get() == INVALID_HANDLE_VALUE) {
        find.release();
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        if (name == L"." || name == L"..") continue;
        names.push_back(name);
    } while (FindNextFileW(find.get(), &found));
    return names;
}

}  // namespace vel

namespace vel {

bool FolderExists(const std::wstring& path) {
    QuietErrorMode quiet;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace vel

namespace vel {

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

std::optional<unsigned long long> FreeSpaceIn(const std::wstring& folder) {
    QuietErrorMode quiet;
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

bool FileFreeToReplace(const std::wstring& path) {
    QuietErrorMode quiet;
    const HANDLE file = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    CloseHandle(file);
    return true;
}

bool DeleteFileIfPresent(const std::wstring& path) {
    QuietErrorMode quiet;
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    QuietErrorMode quiet;
    const std::wstring pattern = JoinPath(folder, L"*");
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveEmptyFolder(const std::wstring& path) {
    QuietErrorMode quiet;
    return RemoveDirectoryW(path.c_str()) || !FolderExists(path);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring MoveOutUntilRestart(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    const std::wstring away =
        TemporaryFolder() + std::to_wstring(GetCurrentProcessId()) + L"-" + path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    if (MoveFileExW(path.c_str(), away.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        MoveFileExW(away.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return away;
    }
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? path : std::wstring{};
}

std::wstring ParentFolder(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1);
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

bool IsRelativePath(const std::wstring& path) {
    return IsRelative(FormOf(WithBackslashes(path)));
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            // Started from a share, or by a long path, the program may be given its own path in
            // another form ("\\?\UNC\server\share\...", under Wine "UNC\server\share\..."):
            // the folders beside it are looked up, and shown, in the plain one.
            path.resize(length);
            return PlainProgramPath(path);
        }
        path.resize(path.size() * 2);
    }
}

std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return WithFinalBackslash(std::wstring_view(folder, length <= MAX_PATH + 1 ? length : 0));
}

std::wstring SystemAccountTemporaryFolder() {
    // GetTempPath2W gives the system account its own folder; looked up at run time, since
    // older systems lack it.
    using GetTempPath2Call = DWORD(WINAPI*)(DWORD, LPWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto getTempPath2 = kernel ? reinterpret_cast<GetTempPath2Call>(
                                           reinterpret_cast<void*>(GetProcAddress(kernel, "GetTempPath2W")))
                                     : nullptr;
    if (!getTempPath2 || !RunningAsLocalSystem()) return {};
    wchar_t folder[MAX_PATH + 2] = {};
    const DWORD length = getTempPath2(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH + 1) return {};
    return WithFinalBackslash(std::wstring_view(folder, length));
}

void WriteStandardError(std::string_view line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    const std::string text = std::string(line) + "\r\n";
    DWORD written = 0;
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WriteStandardOutput(std::string_view text) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string ReadStandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return {};
    const DWORD type = GetFileType(input);
    if (type != FILE_TYPE_PIPE && type != FILE_TYPE_DISK) return {};
    constexpr std::size_t kLimit = 1 << 20;
    std::string text;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input, buffer, sizeof(buffer), &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) break;  // the writer closed its end: that is the end
            throw Error("стандартный ввод не читается: " + SystemErrorText(error, false));
        }
        if (got == 0) break;
        text.append(buffer, got);
        if (text.size() > kLimit) throw Error("на стандартном вводе больше 1 МБ");
    }
    return text;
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

namespace vel {
namespace {

bool ValidUtf8(std::string_view bytes) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0 ||
           bytes.empty();
}

}  // namespace

std::string ReadTextFile(const std::wstring& path) {
    constexpr DWORD kLimit = 1 << 20;
    QuietErrorMode quiet;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) RaiseLastError(path);
    const Handle closer(file);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) RaiseLastError(path);
    if (size.QuadPart > kLimit) throw Error("файл больше 1 МБ: " + Narrow(path));
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) RaiseLastError(path);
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

std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0) return {};
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length);  // too small: length is the size needed, with the terminator
    }
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return WithFinalBackslash(std::wstring_view(folder, length));
}

}  // namespace vel
