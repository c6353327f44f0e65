// A stand-in for a program that the service script starts (the service program, the driver
// installer): appends one line "<current folder>|<command line>" (UTF-8, CR LF) to the file
// that VEL_RECORD_FILE names, so that tests see where and how it was started.

#include <windows.h>

#include <cstdio>
#include <string>

#include "support/Utf8.h"

namespace {

using vel::test::Utf8;

}  // namespace

int main() {
    wchar_t file[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"VEL_RECORD_FILE", file, MAX_PATH)) return 1;
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::string line = Utf8(folder) + "|" + Utf8(GetCommandLineW()) + "\r\n";
    std::FILE* out = _wfopen(file, L"ab");
    if (!out) return 1;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
    return 0;
}
