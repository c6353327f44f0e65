#pragma once
// A file that is only ever added to: opened for appending (made when missing), each write
// going to its end and through to the disk, readable by others meanwhile.

#include <string>
#include <string_view>

namespace vel {

class AppendingFile {
public:
    // Raises an Error with the system's text when the file cannot be opened.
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
