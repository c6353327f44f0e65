#pragma once
// A file that takes the place of another only when it is whole: written under a temporary
// name beside its target, then moved over the target in one step. Until that step the old
// file stays exactly as it was; a file given up on (an error, or no Commit) leaves nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "system/Error.h"

namespace vel {

// How long a finished file is tried again while its move into place is refused as held (errors
// 5, 32 and 33: a virus scanner reads a new program, script or shortcut before it lets anyone
// move it), and how often.
inline constexpr std::chrono::milliseconds kHeldFileLimit{30000};
inline constexpr std::chrono::milliseconds kHeldFileInterval{250};
// The limit in force: kHeldFileLimit, unless a test gave another to UseFileMove.
std::chrono::milliseconds HeldFileLimit();

// Whether a system error code is one of those a file held by another program gives.
bool IsHeldFileError(unsigned long code);

// A test's stand-in for the moves that put a finished file in place: its answer (0, or the
// system's error code) in the system's place, or nothing for the system's own move (an empty
// one gives the system's back for every move). Tests may shorten the limit too.
using FileMove =
    std::function<std::optional<unsigned long>(const std::wstring& from, const std::wstring& to, unsigned long flags)>;
void UseFileMove(FileMove move, std::chrono::milliseconds heldLimit = kHeldFileLimit);

// Raised when the file just written was gone before it could be put in place: something removed
// it (a virus scanner, as a rule), which no retry mends.
class WrittenFileGone : public Error {
public:
    using Error::Error;
};

// The text of a failed file operation as the wizard shows it: "File not found" (2),
// "Invalid filename" (3), "Too many open files" (4), "File access denied" (5), and
// "I/O error N" for any other system error code N.
std::string IoErrorText(unsigned long code);

// Whether a file name (no folder) is that of a file a ReplacingFile of this process or any other
// keeps beside its target while it works: "~<target name>.<process id>-<number>.part" (the new
// file being written) or ".old" (the old one moved aside while a running program holds it). A
// run cut off leaves such files; nothing else is named so.
bool IsReplacingFileLeftover(std::wstring_view fileName);

// The target's name in such a file's name ("vel_client.exe" of "~vel_client.exe.12-3.part"),
// empty for any other name.
std::wstring_view ReplacingFileTarget(std::wstring_view fileName);

class ReplacingFile {
public:
    // Creates the temporary file in the target's folder; raises an Error with IoErrorText.
    explicit ReplacingFile(std::wstring targetPath);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void Write(std::string_view bytes);
    std::uint64_t Size() const { return size_; }
    // Empties the temporary file: what was written is dropped, the next Write starts it anew.
    void Restart();

    // Flushes, closes and moves the file over the target (replacing it, written through). A move
    // refused as held is tried again for HeldFileLimit() (`whileWaiting` runs meanwhile); a file
    // removed before its move raises WrittenFileGone, any other failure an Error with IoErrorText.
    void Commit(const std::function<void()>& whileWaiting = {});
    // The same, for a target that a running program may hold (its own program file): where the
    // target cannot be replaced, it is moved aside under a new name first, deleted at once if it
    // can be, else at the next restart, and the running program goes on from there. When even
    // that fails, the target is left as it was. Held and removed files as Commit.
    void CommitMovingTargetAside(const std::function<void()>& whileWaiting = {});
    // Closes and removes the temporary file; the target is left alone.
    void Discard();

    const std::wstring& TargetPath() const { return target_; }
    const std::wstring& TemporaryPath() const { return temporary_; }
    // The temporary file's handle (a HANDLE with read access), for a check of what the file
    // holds: the file stays open from its creation to its move, which goes through this same
    // handle, and others may only read it meanwhile, so what is checked is what is put in place.
    // Null once committed or discarded.
    void* FileHandle() const { return handle_; }

private:
    void Flush();
    unsigned long MoveHeld(const std::wstring& to, bool replace);
    // Runs `move` (0 or an error code) until it succeeds, fails other than as held, or the file
    // written is gone, for at most HeldFileLimit(); then raises, unless it succeeded.
    void MoveWhileHeld(const std::function<unsigned long()>& move, const std::function<void()>& whileWaiting);
    std::wstring target_;
    std::wstring temporary_;
    void* handle_;
    std::uint64_t size_ = 0;
};

}  // namespace vel
