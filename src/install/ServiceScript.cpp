#include "install/ServiceScript.h"

#include <windows.h>

#include <optional>
#include <string>

#include "install/ServiceCheck.h"
#include "install/ServiceScriptText.h"
#include "system/Clock.h"
#include "system/Error.h"
#include "system/Launch.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "system/PathText.h"
#include "texts/Texts.h"

namespace vel {

std::wstring WriteServiceScript(const std::wstring& installFolder, bool withDriver,
                                const std::function<void()>& whileWaiting) {
    const std::optional<std::string> folder = ToOemCodePage(installFolder);
    if (!folder) {
        throw Error(Text(TextId::ServiceScriptPathNotInCodePage, {Narrow(installFolder), std::to_string(GetOEMCP())}));
    }
    const std::wstring path = JoinPath(installFolder, kServiceScriptFile);
    ReplacingFile file(path);
    file.Write(ComposeServiceScript(*folder, withDriver));
    file.Commit(whileWaiting);
    return path;
}

// The system's command interpreter runs the script by its bare name from inside its folder: the
// folder's name never passes through a command line, where the interpreter would expand a
// "%name%" in it or split it at "&". It runs no AutoRun command of the registry first (/D), and
// expands no "!name!" (/V:OFF), whatever the machine's defaults say.
void StartServiceScript(const std::wstring& scriptPath) {
    const FilePathParts script = SplitFilePath(scriptPath);
    RunSystemCommand(L"cmd", L"/D /V:OFF /c \"" + script.name + L"\"", script.folder);
}

ServiceQuoting QuoteServiceOnceRegistered(std::chrono::milliseconds limit, const std::function<void()>& whileWaiting) {
    using namespace std::chrono_literals;
    ServiceQuoting quoting;
    RetryFor(
        limit, 250ms,
        [&] {
            quoting = QuoteServiceCommand(kCurrentServiceName);
            return quoting.kind != ServiceQuoting::Kind::NotRegistered;
        },
        whileWaiting);
    return quoting;
}

std::optional<unsigned long> RunServiceStep(const ServiceStep& step, const std::wstring& installFolder,
                                            std::chrono::milliseconds timeout) {
    const std::wstring program = Widen(step.program);
    const std::wstring path = step.systemProgram ? SystemProgram(program) : JoinPath(installFolder, program);
    return RunHiddenAndWait(path, Widen(step.arguments), installFolder, timeout);
}

}  // namespace vel
