// The system check page: looks for the older program's service and the current service,
// and removes either on request.

#include "main/Form1.h"
#include "system/Files.h"
#include "system/Launch.h"

namespace vel {
namespace {

// A service counts as found when its key carries a non-empty display name.
bool ServiceFound(Registry& key, const wchar_t* path) {
    key.CloseKey();
    key.RootKey = HKEY_LOCAL_MACHINE;
    key.OpenKey(path, false);
    return !key.ReadString(L"DisplayName").empty();
}

void RemoveService(Registry& key, const wchar_t* serviceName) {
    const std::wstring imagePath = key.ReadString(L"ImagePath");
    RunCommand(std::wstring(L"net stop ") + serviceName);
    RunCommand(std::wstring(L"sc delete ") + serviceName);
    // Taken exactly as stored: a quoted path or one with arguments deletes nothing.
    DeleteFileQuietly(imagePath);
}

}  // namespace

bool TForm1::CheckServices() {
    bool found = false;
    if (ServiceFound(LegacyServiceKey, L"SYSTEM\\CurrentControlSet\\services\\KorService\\")) {
        Label4->Show();
        BitBtn9->Show();
        found = true;
    } else {
        Label18->Show();
    }
    if (ServiceFound(ServiceKey, L"SYSTEM\\CurrentControlSet\\services\\VelService\\")) {
        Label6->Show();
        BitBtn11->Show();
        found = true;
    } else {
        Label19->Show();
    }
    return found;
}

void TForm1::BitBtn9Click() {
    RemoveService(LegacyServiceKey, L"korservice");
    BitBtn1Click();
}

void TForm1::BitBtn11Click() {
    RemoveService(ServiceKey, L"velservice");
    BitBtn1Click();
}

}  // namespace vel
