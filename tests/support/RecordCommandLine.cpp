// A stand-in for a started program: writes its own command line (UTF-8) to the file that
// VEL_RECORD_FILE names, so that tests can see exactly what was started; and, when
// VEL_RECORD_MODULE_FILE names a file, its own full path there, so that they see which
// program the system took. Started by another process (the desktop's shell), it has not the
// test's environment: without VEL_RECORD_FILE it writes "<its own path>.record" beside itself,
// with three lines: its command line, its current directory and its parent's program name.

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>

namespace {

void Write(const wchar_t* file, const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    std::FILE* out = _wfopen(file, L"wb");
    if (!out) return;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// The program name of the process that started this one; empty when it is gone.
std::wstring ParentName() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    PROCESSENTRY32W entry{sizeof(entry)};
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    }
    std::wstring name;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent != 0; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == parent) name = entry.szExeFile;
    }
    CloseHandle(snapshot);
    return name;
}

}  // namespace

int main() {
    if (!GetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr, 0)) {
        wchar_t self[MAX_PATH] = {}, folder[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        GetCurrentDirectoryW(MAX_PATH, folder);
        const std::wstring record = std::wstring(GetCommandLineW()) + L"\n" + folder + L"\n" + ParentName();
        Write((std::wstring(self) + L".record").c_str(), record.c_str());
        return 0;
    }
    wchar_t moduleFile[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VEL_RECORD_MODULE_FILE", moduleFile, MAX_PATH)) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        Write(moduleFile, self);
    }
    wchar_t file[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"VEL_RECORD_FILE", file, MAX_PATH)) return 1;
    const wchar_t* line = GetCommandLineW();
    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes.data(), size, nullptr, nullptr);
    std::FILE* out = _wfopen(file, L"wb");
    if (!out) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return 0;
}
