#include "system/Folders.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string_view>
#include <type_traits>

#include "system/FileAccess.h"
#include "system/PathText.h"
#include "system/QuietErrorMode.h"

namespace vel {
namespace {

// Remembered per drive the way the command interpreter does it, so that "X:" leads back here.
void RememberDriveFolder(const std::wstring& folder) {
    const PathForm form = FormOf(folder);
    if (form != PathForm::OnDrive && form != PathForm::DriveRelative) return;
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
    if (FormOf(current) == PathForm::OnDrive && wchar_t(towupper(current[0])) == letter) return current;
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
    pattern = WithFinalBackslash(WithBackslashes(pattern)) + L'*';
    WIN32_FIND_DATAW found;
    FindHandle find(
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchLimitToDirectories, nullptr, 0));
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

bool FolderExists(const std::wstring& path) {
    QuietErrorMode quiet;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

std::optional<unsigned long long> FreeSpaceIn(const std::wstring& folder) {
    QuietErrorMode quiet;
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return WithFinalBackslash(std::wstring_view(folder, length <= MAX_PATH + 1 ? length : 0));
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return WithFinalBackslash(std::wstring_view(folder, length));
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

}  // namespace vel
