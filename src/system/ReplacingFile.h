#pragma once
// A file that takes the place of another only when it is whole: written under a temporary
// name beside its target, then moved over the target in one step. Until that step the old
// file stays exactly as it was; a file given up on (an error, or no Commit) leaves nothing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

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

    // Flushes, closes and moves the file over the target (replacing it, written through).
    void Commit();
    // The same, for a target that a running program may hold (its own program file): where the
    // target cannot be replaced, it is moved aside under a new name first, deleted at once if it
    // can be, else at the next restart, and the running program goes on from there. When even
    // that fails, the target is left as it was.
    void CommitMovingTargetAside();
    // Closes and removes the temporary file; the target is left alone.
    void Discard();

    const std::wstring& TargetPath() const { return target_; }

private:
    void Close();
    std::wstring target_;
    std::wstring temporary_;
    void* handle_;
    std::uint64_t size_ = 0;
};

}  // namespace vel
