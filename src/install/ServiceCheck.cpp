#include "install/ServiceCheck.h"

#include <string>

#include "system/Files.h"
#include "system/Launch.h"

namespace vel {
namespace {

bool ServiceFound(Registry& key, const wchar_t* path) {
    key.CloseKey();
    key.RootKey = HKEY_LOCAL_MACHINE;
    key.OpenKey(path, false);
    return !key.ReadString(L"DisplayName").empty();
}

}  // namespace

bool FindOldService(Registry& key) {
    return ServiceFound(key, L"SYSTEM\\CurrentControlSet\\services\\KorService\\");
}

bool FindCurrentService(Registry& key) {
    return ServiceFound(key, L"SYSTEM\\CurrentControlSet\\services\\VelService\\");
}

void RemoveService(const Registry& key, const wchar_t* serviceName) {
    const std::wstring imagePath = key.ReadString(L"ImagePath");
    // The system's own tools from the system folder: a program of that name in the current
    // directory (wherever the folder chooser was last) must never run with these rights.
    RunSystemCommand(L"net", std::wstring(L"stop ") + serviceName);
    RunSystemCommand(L"sc", std::wstring(L"delete ") + serviceName);
    // Taken exactly as stored: a quoted path or one with arguments deletes nothing.
    DeleteFileQuietly(imagePath);
}

}  // namespace vel
