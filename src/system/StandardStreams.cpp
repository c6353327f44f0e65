#include "system/StandardStreams.h"

#include <windows.h>

#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {

void WriteStandardError(std::string_view line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    const std::string text = std::string(line) + "\r\n";
    DWORD written = 0;
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WriteStandardOutput(std::string_view text) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string ReadStandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return {};
    const DWORD type = GetFileType(input);
    if (type != FILE_TYPE_PIPE && type != FILE_TYPE_DISK) return {};
    constexpr std::size_t kLimit = 1 << 20;
    std::string text;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input, buffer, sizeof(buffer), &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) break;  // the writer closed its end: that is the end
            throw Error(Text(TextId::StandardInputUnreadable, {SystemErrorText(error, false)}));
        }
        if (got == 0) break;
        text.append(buffer, got);
        if (text.size() > kLimit) throw Error(std::string(Text(TextId::StandardInputTooLarge)));
    }
    return text;
}

}  // namespace vel
