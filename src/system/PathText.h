#pragma once
// Paths as texts: the plain form of a path the system hands back, and one way to put a name
// into a folder. No system call, so that they work on any text and are tested as such.

#include <string>
#include <string_view>

namespace vel {

// A path in the form people and the rest of the program use: "\\?\UNC\server\share\x" (and
// "\??\UNC\...", "\\.\UNC\...") as "\\server\share\x", "\\?\C:\x" (and "\??\C:\x", "\\.\C:\x")
// as "C:\x"; the prefixes in any case. A share ("\\server\share\x"), a drive's path (a mapped
// drive's included) and a path that has no plain form ("\\?\Volume{...}\x", a device) unchanged.
std::wstring PlainPath(const std::wstring& path);

// A module's own path (GetModuleFileNameW's, always a full one) in its plain form: PlainPath's,
// and "UNC\server\share\x", which is the object manager's form of a share with its "\??\" cut
// off (Wine hands a program started from a share its path so), as "\\server\share\x".
std::wstring PlainProgramPath(const std::wstring& path);

namespace path_text {
template <typename Char>
std::basic_string<Char> WithFinalBackslash(std::basic_string_view<Char> path) {
    const Char backslash = Char('\\');
    const std::size_t first = path.find_first_not_of(backslash);
    if (first == std::basic_string_view<Char>::npos) return std::basic_string<Char>(path);
    std::size_t end = path.size();
    while (end > first && path[end - 1] == backslash) --end;
    std::basic_string<Char> ended(path.substr(0, end));
    ended += backslash;
    return ended;
}
}  // namespace path_text

// `path` ending in exactly one backslash: several at its end become one, and a share's or the
// long form's leading backslashes are never taken for them; an empty path stays empty. The same
// for UTF-8 text, which the plain C++ parts (the switches) hold.
inline std::wstring WithFinalBackslash(std::wstring_view path) { return path_text::WithFinalBackslash(path); }
inline std::string WithFinalBackslash(std::string_view path) { return path_text::WithFinalBackslash(path); }

// `name` inside `folder`, with exactly one backslash between them whether or not the folder
// ends in one (or several); `name` as it is when the folder is empty.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

}  // namespace vel
