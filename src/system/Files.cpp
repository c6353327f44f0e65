#include "system/Files.h"

#include <windows.h>

namespace vel {

void DeleteFileQuietly(const std::wstring& path) {
    if (!path.empty()) DeleteFileW(path.c_str());
}

}  // namespace vel
