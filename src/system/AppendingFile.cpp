#include "system/AppendingFile.h"

#include <windows.h>

#include <memory>

#include "system/Error.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"

namespace vel {

AppendingFile::AppendingFile(const std::wstring& path) {
    const auto refuse = [&path](const std::string& reason) { throw Error(reason + ": " + Narrow(path)); };
    if (IsLink(path)) refuse("файл - ссылка на другой файл");
    handle_ = CreateFileW(path.c_str(), FILE_APPEND_DATA | READ_CONTROL | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) refuse(SystemErrorText(GetLastError(), false));
    // Checked on what was opened, and closed again when refused.
    std::unique_ptr<void, decltype(&CloseHandle)> opened(handle_, &CloseHandle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle_, &information)) refuse(SystemErrorText(GetLastError(), false));
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) refuse("файл - ссылка на другой файл");
    if (information.nNumberOfLinks > 1) refuse("у файла есть другие имена (жесткие ссылки)");
    if (!TrustedOwner(OwnerOf(handle_))) refuse("файл принадлежит другой учетной записи, а не SYSTEM или Администраторам");
    opened.release();
    LARGE_INTEGER size{};
    wasEmpty_ = GetFileSizeEx(handle_, &size) && size.QuadPart == 0;
}

AppendingFile::~AppendingFile() { CloseHandle(handle_); }

void AppendingFile::Write(std::string_view bytes) {
    DWORD written = 0;
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace vel
