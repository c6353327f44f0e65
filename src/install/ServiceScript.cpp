#include "install/ServiceScript.h"

#include <windows.h>

#include <optional>
#include <string>

#include "install/ServiceScriptText.h"
#include "system/Error.h"
#include "system/Launch.h"
#include "system/ReplacingFile.h"
#include "system/Text.h"

namespace vel {

std::wstring WriteServiceScript(const std::wstring& installFolder, bool withDriver) {
    const std::optional<std::string> folder = ToOemCodePage(installFolder);
    if (!folder) {
        throw Error("Невозможно записать сценарий установки службы: в пути к каталогу для установки (" +
                    Narrow(installFolder) + ") есть символы, которых нет в кодовой странице командной строки (" +
                    std::to_string(GetOEMCP()) + "). Выберите каталог, в имени которого нет таких символов");
    }
    const std::wstring path = installFolder + Widen(kServiceScriptName);
    ReplacingFile file(path);
    file.Write(ComposeServiceScript(*folder, withDriver));
    file.Commit();
    return path;
}

void StartServiceScript(const std::wstring& scriptPath) { RunCommand(L"\"" + scriptPath + L"\""); }

}  // namespace vel
