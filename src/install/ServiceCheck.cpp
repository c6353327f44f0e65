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
    RunCommand(std::wstring(L"net stop ") + serviceName);
    RunCommand(std::wstring(L"sc delete ") + serviceName);
    // Taken exactly as stored: a quoted path or one with arguments deletes nothing.
    DeleteFileQuietly(imagePath);
}

}  // namespace vel
