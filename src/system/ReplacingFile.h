#pragma once
// A file that takes the place of another only when it is whole: written under a temporary
// name beside its target, then moved over the target in one step. Until that step the old
// file stays exactly as it was; a file given up on (an error, or no Commit) leaves nothing.
// The temporary file stays open from its creation to its move, which goes through that same
// handle: other programs may read it meanwhile, never write, rename or delete it, so what is
// checked through the handle (a package's signature) is what takes the target's place.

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

    // Flushes the file and moves it over the target through its handle (replacing it, written
    // through), then closes it.
    void Commit();
    // The same, for a target that a running program may hold (its own program file): where the
    // target cannot be replaced, it is moved aside under a new name first, deleted at once if it
    // can be, else at the next restart, and the running program goes on from there. When even
    // that fails, the target is left as it was.
    void CommitMovingTargetAside();
    // Closes and removes the temporary file; the target is left alone.
    void Discard();

    const std::wstring& TargetPath() const { return target_; }
    const std::wstring& TemporaryPath() const { return temporary_; }
    // The temporary file's handle (a HANDLE with read access), for a check of what the file
    // holds; null once committed or discarded.
    void* FileHandle() const { return handle_; }

private:
    void Flush();
    void Moved();
    std::wstring target_;
    std::wstring temporary_;
    void* handle_;
    std::uint64_t size_ = 0;
};

}  // namespace vel
