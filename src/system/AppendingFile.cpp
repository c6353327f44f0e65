#include "system/AppendingFile.h"

#include <windows.h>

#include <memory>

#include "system/Error.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {

AppendingFile::AppendingFile(const std::wstring& path) {
    const auto refuse = [&path](TextId reason) { throw Error(Text(reason, {Narrow(path)})); };
    const auto refuseFor = [&path](const std::string& systemText) { throw Error(systemText + ": " + Narrow(path)); };
    if (IsLink(path)) refuse(TextId::LinkedFileRefused);
    handle_ = CreateFileW(path.c_str(), FILE_APPEND_DATA | READ_CONTROL | SYNCHRONIZE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) refuseFor(SystemErrorText(GetLastError(), false));
    // Checked on what was opened, and closed again when refused.
    std::unique_ptr<void, decltype(&CloseHandle)> opened(handle_, &CloseHandle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle_, &information)) refuseFor(SystemErrorText(GetLastError(), false));
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) refuse(TextId::LinkedFileRefused);
    if (information.nNumberOfLinks > 1) refuse(TextId::FileWithOtherNamesRefused);
    if (!TrustedOwner(OwnerOf(handle_))) refuse(TextId::ForeignOwnedFileRefused);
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
