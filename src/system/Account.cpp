#include "system/Account.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

namespace vel {

namespace {

// The SID of the account a process's token belongs to, as text; empty when it cannot be read.
std::wstring AccountSidOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    LPWSTR text = nullptr;
    if (!read || !ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

}  // namespace

std::wstring RunningAccountSid() { return AccountSidOf(GetCurrentProcess()); }

std::wstring DesktopShellAccountSid() {
    const HWND shell = GetShellWindow();
    DWORD processId = 0;
    if (shell == nullptr || GetWindowThreadProcessId(shell, &processId) == 0 || processId == 0) return {};
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return {};
    std::wstring sid = AccountSidOf(process);
    CloseHandle(process);
    return sid;
}

bool RunningAsLocalSystem() { return RunningAccountSid() == L"S-1-5-18"; }

bool RunningElevated() {
    if (RunningAsLocalSystem()) return true;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool read = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
    CloseHandle(token);
    return !read || elevation.TokenIsElevated != 0;
}

bool PersonMayBeAtTheScreen() {
    if (RunningAsLocalSystem()) return false;
    const HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    DWORD size = 0;
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), &size)) return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace vel
