// A stand-in for a started program: writes its own command line (UTF-8) to the file that
// VEL_RECORD_FILE names, so that tests can see exactly what was started.

#include <windows.h>

#include <cstdio>
#include <string>

int main() {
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
