// Makes the desktop shortcut for the lnkinfo check (shortcut-lnkinfo.sh), with
// HKEY_CURRENT_USER redirected: wmain <scratch folder> <install folder name> <desktop name>
// <desktop value with a final backslash: 0 or 1>. The folders are made inside the scratch
// folder (which ends in a backslash), the program file in the install folder.

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <string>

#include "install/Scratch.h"
#include "install/Shortcut.h"
#include "system/Error.h"

namespace {

struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

std::wstring MakeFolder(const std::wstring& path) {
    CreateDirectoryW(path.c_str(), nullptr);
    return path + L"\\";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fputs("usage: write_shortcut <scratch folder\\> <install folder name> <desktop name> <0|1>\n", stderr);
        return 2;
    }
    const std::wstring scratch = argv[1];
    const std::wstring installFolder = MakeFolder(scratch + argv[2]);
    const std::wstring desktop = MakeFolder(scratch + argv[3]);
    const bool finalBackslash = std::wstring(argv[4]) == L"1";
    ComApartment com;
    try {
        vel::test::RegistrySandbox user{HKEY_CURRENT_USER};
        vel::test::WriteFileBytes(installFolder + L"vel_client.exe", "MZ");
        user.SetString(vel::test::kShellFoldersKey, L"Desktop",
                       finalBackslash ? desktop : desktop.substr(0, desktop.size() - 1));
        vel::CreateDesktopShortcut(installFolder, L"vel_client.exe");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_shortcut: %s\n", error.what());
        return 1;
    }
    return 0;
}
