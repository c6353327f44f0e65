#include "system/ReplacingFile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "system/Clock.h"
#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "system/PathText.h"

namespace vel {
namespace {

[[noreturn]] void RaiseIoError(DWORD code) { throw Error(IoErrorText(code)); }

// What a file of ours beside the target is called while it lives: "~", the target's name, ".",
// the process id, "-", a number, and its end: the new file being written, or the old one moved
// aside. A run cut off leaves them, and the next one knows them by this (IsReplacingFileLeftover).
constexpr std::wstring_view kLeftoverMark = L"~", kTemporaryEnd = L".part", kAsideEnd = L".old";

std::wstring LeftoverName(const std::wstring& target, std::wstring_view end, unsigned attempt) {
    const std::wstring folder = FileFolderOf(target);
    return folder + std::wstring(kLeftoverMark) + target.substr(folder.size()) + L"." +
           std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64() % 100000 + attempt) +
           std::wstring(end);
}

// The temporary file: the target's own name, marked, and unique in the folder.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& temporary) {
    for (unsigned attempt = 0;; ++attempt) {
        temporary = LeftoverName(target, kTemporaryEnd, attempt);
        HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        const DWORD code = GetLastError();
        if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt >= 100) RaiseIoError(code);
    }
}

FileMove& TestMove() {
    static FileMove move;
    return move;
}

std::chrono::milliseconds& Limit() {
    static std::chrono::milliseconds limit = kHeldFileLimit;
    return limit;
}

// A test's answer for this move, if it gives one; otherwise the system moves the file.
std::optional<DWORD> TestAnswer(const std::wstring& from, const std::wstring& to, DWORD flags) {
    if (!TestMove()) return std::nullopt;
    return TestMove()(from, to, flags);
}

DWORD Move(const std::wstring& from, const std::wstring& to, DWORD flags) {
    if (const std::optional<DWORD> answer = TestAnswer(from, to, flags)) return *answer;
    return MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : GetLastError();
}

// Whether the file is certainly not there any more (its folder still is).
bool FileGone(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Whether a failed move of the file just written says it is gone. Our handle lets nobody delete
// it, so a move through it that finds no file means something went past that (a scanner's
// driver removing it).
bool WrittenFileVanished(DWORD code, const std::wstring& temporary) {
    return code == ERROR_FILE_NOT_FOUND || (code != 0 && FileGone(temporary));
}

}  // namespace

bool IsHeldFileError(unsigned long code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

std::chrono::milliseconds HeldFileLimit() { return Limit(); }

void UseFileMove(FileMove move, std::chrono::milliseconds heldLimit) {
    TestMove() = std::move(move);
    Limit() = heldLimit;
}

bool IsReplacingFileLeftover(std::wstring_view fileName) { return !ReplacingFileTarget(fileName).empty(); }

std::wstring_view ReplacingFileTarget(std::wstring_view fileName) {
    // The name LeftoverName builds, read from both ends.
    if (!fileName.starts_with(kLeftoverMark)) return {};
    const std::wstring_view end = fileName.ends_with(kTemporaryEnd) ? kTemporaryEnd : kAsideEnd;
    if (!fileName.ends_with(end) || fileName.size() < kLeftoverMark.size() + end.size()) return {};
    std::wstring_view rest = fileName.substr(kLeftoverMark.size(), fileName.size() - kLeftoverMark.size() - end.size());
    const auto digitsBefore = [&rest](wchar_t separator) {
        std::size_t count = 0;
        while (count < rest.size() && rest[rest.size() - 1 - count] >= L'0' && rest[rest.size() - 1 - count] <= L'9')
            ++count;
        if (count == 0 || count > 10 || count == rest.size() || rest[rest.size() - 1 - count] != separator)
            return false;
        rest.remove_suffix(count + 1);
        return true;
    };
    if (!digitsBefore(L'-') || !digitsBefore(L'.')) return {};
    return rest;
}

std::string IoErrorText(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return std::string(Text(TextId::FileNotFound));
    case ERROR_PATH_NOT_FOUND: return std::string(Text(TextId::InvalidFileName));
    case ERROR_TOO_MANY_OPEN_FILES: return std::string(Text(TextId::TooManyOpenFiles));
    case ERROR_ACCESS_DENIED: return std::string(Text(TextId::FileAccessDenied));
    default: return Text(TextId::IoErrorNumbered, {std::to_string(code)});
    }
}

ReplacingFile::ReplacingFile(std::wstring targetPath) : target_(std::move(targetPath)) {
    handle_ = CreateTemporary(target_, temporary_);
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Write(std::span<const std::uint8_t> bytes) {
    if (handle_ == nullptr) RaiseIoError(ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) RaiseIoError(GetLastError());
        if (written == 0) RaiseIoError(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
        size_ += written;
    }
}

void ReplacingFile::Write(std::string_view bytes) {
    Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void ReplacingFile::Restart() {
    if (handle_ == nullptr) RaiseIoError(ERROR_INVALID_HANDLE);
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) RaiseIoError(GetLastError());
    size_ = 0;
}

void ReplacingFile::Flush() {
    if (handle_ == nullptr) RaiseIoError(ERROR_INVALID_HANDLE);
    if (FlushFileBuffers(handle_)) return;
    const DWORD code = GetLastError();
    Discard();
    RaiseIoError(code);
}

// The open file moved to `to` through its own handle (over it when `replace`): the file that
// was checked through the handle is the one that moves. 0 or the system's error code.
unsigned long ReplacingFile::MoveHeld(const std::wstring& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (const std::optional<DWORD> answer = TestAnswer(temporary_, to, flags)) return *answer;
    const DWORD nameBytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::memcpy(info->FileName, to.data(), nameBytes);
    if (!SetFileInformationByHandle(handle_, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
        return GetLastError();
    FlushFileBuffers(handle_);
    return 0;
}

void ReplacingFile::MoveWhileHeld(const std::function<unsigned long()>& move,
                                  const std::function<void()>& whileWaiting) {
    DWORD code = 0;
    bool gone = false;
    RetryFor(
        HeldFileLimit(), kHeldFileInterval,
        [&] {
            code = move();
            gone = WrittenFileVanished(code, temporary_);
            return code == 0 || gone || !IsHeldFileError(code);
        },
        whileWaiting);
    if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
    if (code == 0) {
        temporary_.clear();
        return;
    }
    DeleteFileW(temporary_.c_str());
    temporary_.clear();
    if (gone) throw WrittenFileGone(Text(TextId::WrittenFileGone, {Narrow(target_)}));
    RaiseIoError(code);
}

void ReplacingFile::Commit(const std::function<void()>& whileWaiting) {
    Flush();
    MoveWhileHeld([this] { return MoveHeld(target_, true); }, whileWaiting);
}

void ReplacingFile::CommitMovingTargetAside(const std::function<void()>& whileWaiting) {
    Flush();
    MoveWhileHeld(
        [this] {
            DWORD code = MoveHeld(target_, true);
            if (code == 0 || WrittenFileVanished(code, temporary_)) return code;
            const std::wstring aside = LeftoverName(target_, kAsideEnd, 0);
            if (Move(target_, aside, MOVEFILE_WRITE_THROUGH) == 0) {
                code = MoveHeld(target_, false);
                if (code == 0) {
                    if (!DeleteFileW(aside.c_str())) MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
                    return code;
                }
                Move(aside, target_, MOVEFILE_WRITE_THROUGH);  // the old one back
            }
            return code;
        },
        whileWaiting);
}

void ReplacingFile::Discard() {
    if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
    if (!temporary_.empty()) DeleteFileW(std::exchange(temporary_, std::wstring{}).c_str());
}

}  // namespace vel
