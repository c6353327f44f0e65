#include "system/AppendingFile.h"

#include <windows.h>

#include "system/Error.h"
#include "system/Text.h"

namespace vel {

AppendingFile::AppendingFile(const std::wstring& path)
    : handle_(CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) throw Error(SystemErrorText(GetLastError(), false) + ": " + Narrow(path));
    LARGE_INTEGER size{};
    wasEmpty_ = GetFileSizeEx(handle_, &size) && size.QuadPart == 0;
}

AppendingFile::~AppendingFile() { CloseHandle(handle_); }

void AppendingFile::Write(std::string_view bytes) {
    DWORD written = 0;
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace vel
