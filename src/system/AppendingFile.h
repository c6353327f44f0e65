#pragma once
// A file that is only ever added to: opened for appending (made when missing), each write
// going to its end and through to the disk, readable by others meanwhile. A file that someone
// else could have prepared is refused: a link (never followed), a file with more than one name
// (a hard link to a file elsewhere), or a file owned by anyone but SYSTEM, Administrators or
// the account the program runs as.

#include <string>
#include <string_view>

namespace vel {

class AppendingFile {
public:
    // Raises an Error with the system's text, or the reason of a refusal, and the path.
    explicit AppendingFile(const std::wstring& path);
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Whether the file held nothing when it was opened.
    bool WasEmpty() const { return wasEmpty_; }
    // A write that fails is lost; the caller goes on.
    void Write(std::string_view bytes);

private:
    void* handle_;
    bool wasEmpty_ = false;
};

}  // namespace vel
