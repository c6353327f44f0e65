// A stand-in for a started program: writes its own command line (UTF-8) to the file that
// VEL_RECORD_FILE names, so that tests can see exactly what was started; and, when
// VEL_RECORD_MODULE_FILE names a file, its own full path there, so that they see which
// program the system took.

#include <windows.h>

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

}  // namespace

int main() {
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
