#include "unattended/RunLog.h"

#include <algorithm>

#include "system/Clock.h"
#include "system/Error.h"
#include "system/Folders.h"
#include "system/PathText.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/StandardStreams.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/LogText.h"

namespace vel::unattended {

std::wstring SystemLogFolder() {
    // Under the Windows folder only administrators and the system can make a folder; every level
    // there must be theirs, and the folder gets the protections (its own, on a first run).
    const std::wstring folder = WindowsFolder() + kSystemLogFolder;
    std::wstring firstMade;
    FolderProtectionResult result = MakeProtectedLevels(folder, firstMade);
    if (result.outcome == FolderProtection::Kept) {
        result = ProtectFolder(folder, [](const std::wstring& item) {
            return std::any_of(kSystemLogFolderItems.begin(), kSystemLogFolderItems.end(),
                               [&](const wchar_t* ours) { return SamePath(item, ours); });
        });
    }
    switch (result.outcome) {
    case FolderProtection::Made:
    case FolderProtection::Protected:
    case FolderProtection::Kept: return folder;
    case FolderProtection::Foreign: throw Error(Text(TextId::LogFolderForeign, {Narrow(result.level)}));
    case FolderProtection::Link: throw Error(Text(TextId::LogFolderIsLink, {Narrow(result.level)}));
    case FolderProtection::Held:
    case FolderProtection::Missing:
    case FolderProtection::Failed: break;
    }
    const std::string notMade = Text(TextId::LogFolderNotMade, {Narrow(folder)});
    throw Error(result.systemText.empty() ? notMade : Text(TextId::WithReason, {notMade, result.systemText}));
}

std::wstring DefaultLogPath(bool asSystemAccount) {
    return (asSystemAccount ? SystemLogFolder() : TemporaryFolder()) + kRunLogName;
}

std::wstring DriverLogPath(const std::wstring& runLogPath) { return ParentFolder(runLogPath) + kDriverLogName; }

RunLog::RunLog(const std::wstring& path) : path_(path), file_(path) {
    if (file_.WasEmpty()) file_.Write("\xEF\xBB\xBF");
}

void RunLog::Add(std::string_view step, std::string_view outcome, std::string_view message) {
    const LocalDateTime now = LocalNow();
    const std::string hidden = LogMessage(message, secrets_);
    if (outcome == "failed") lastFailure_ = hidden;
    const std::string line = FormatLogLine(now, step, outcome, hidden);
    file_.Write(line);
    if (echo_) WriteStandardOutput(line);
}

void RunLog::Add(std::string_view step, std::string_view outcome, std::wstring_view message) {
    Add(step, outcome, std::string_view(Narrow(message)));
}

void RunLog::Hide(const std::vector<std::string>& secrets) {
    secrets_.insert(secrets_.end(), secrets.begin(), secrets.end());
}

}  // namespace vel::unattended
