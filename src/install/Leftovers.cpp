#include "install/Leftovers.h"

#include "install/ProductFiles.h"
#include "system/FileAccess.h"
#include "system/Folders.h"
#include "system/PathText.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {

Leftovers RemoveLeftovers(const std::wstring& folder) {
    Leftovers found;
    for (const std::wstring& name : NamesIn(folder)) {
        // Ours alone: the temporary or set-aside copy of one of our files, never another program's.
        const std::wstring_view target = ReplacingFileTarget(name);
        if (target.empty() || !IsProductFileName(target)) continue;
        const std::wstring path = JoinPath(folder, name);
        if (!FileExists(path)) continue;  // a folder of that name is not ours
        (DeleteFileIfPresent(path) ? found.removed : found.held).push_back(name);
    }
    return found;
}

std::vector<std::string> LeftoversReport(const Leftovers& leftovers) {
    std::vector<std::string> lines;
    for (const std::wstring& name : leftovers.removed) {
        lines.push_back(Text(TextId::LeftoverRemoved, {Narrow(name)}));
    }
    for (const std::wstring& name : leftovers.held) {
        lines.push_back(Text(TextId::LeftoverBusy, {Narrow(name)}));
    }
    return lines;
}

}  // namespace vel
