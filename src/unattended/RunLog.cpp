#include "unattended/RunLog.h"

#include "system/Clock.h"
#include "system/Files.h"
#include "system/Text.h"
#include "unattended/LogText.h"

namespace vel::unattended {

std::wstring DefaultLogPath() { return TemporaryFolder() + L"velsetup.log"; }

RunLog::RunLog(const std::wstring& path) : path_(path), file_(path) {
    if (file_.WasEmpty()) file_.Write("\xEF\xBB\xBF");
}

void RunLog::Add(std::string_view step, std::string_view outcome, std::string_view message) {
    const LocalDateTime now = LocalNow();
    const std::string hidden = LogMessage(message, secrets_);
    if (outcome == "failed") lastFailure_ = hidden;
    file_.Write(FormatLogLine({now.year, now.month, now.day, now.hour, now.minute, now.second}, step, outcome, hidden));
}

void RunLog::Add(std::string_view step, std::string_view outcome, std::wstring_view message) {
    Add(step, outcome, std::string_view(Narrow(message)));
}

void RunLog::Hide(const std::vector<std::string>& secrets) {
    secrets_.insert(secrets_.end(), secrets.begin(), secrets.end());
}

}  // namespace vel::unattended
