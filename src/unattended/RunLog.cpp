#include "unattended/RunLog.h"

#include <windows.h>

#include "system/Error.h"
#include "system/Files.h"
#include "system/Text.h"
#include "unattended/LogText.h"

namespace vel::unattended {

struct RunLog::File {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~File() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    void Write(const std::string& bytes) const {
        DWORD written = 0;
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
};

std::wstring DefaultLogPath() { return TemporaryFolder() + L"velsetup.log"; }

RunLog::RunLog(const std::wstring& path) : path_(path), file_(std::make_unique<File>()) {
    file_->handle = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file_->handle == INVALID_HANDLE_VALUE) {
        throw Error("Не удается открыть журнал " + Narrow(path) + ": " + SystemErrorText(GetLastError(), false));
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file_->handle, &size) && size.QuadPart == 0) file_->Write("\xEF\xBB\xBF");
}

RunLog::~RunLog() = default;

void RunLog::Add(std::string_view step, std::string_view outcome, std::string_view message) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::string hidden = HideSecrets(std::string(message), secrets_);
    if (outcome == "failed") lastFailure_ = hidden;
    file_->Write(FormatLogLine({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, step, outcome,
                               hidden));
}

void RunLog::Add(std::string_view step, std::string_view outcome, std::wstring_view message) {
    Add(step, outcome, std::string_view(Narrow(message)));
}

void RunLog::Hide(const std::vector<std::string>& secrets) {
    secrets_.insert(secrets_.end(), secrets.begin(), secrets.end());
}

}  // namespace vel::unattended
