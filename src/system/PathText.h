#pragma once
// Paths as texts: the form of a path, the plain form of a path the system hands back, a path's
// folder, and one way to put a name into a folder. No system call, so that they work on any text
// and are tested as such.

#include <optional>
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

// The form of a path, read from its first characters the way the system reads them: whether it
// names one place whatever the current folder and drive are, and if not, what it depends on. A
// drive's letter is an ASCII letter ("1:\x" and "é:\x" are names holding a colon, which no name
// may hold). Only backslashes separate: a caller that takes "/" for "\" turns them first
// (WithBackslashes).
enum class PathForm {
    OnDrive,        // "X:\...": a drive's full path
    OnShare,        // "\\server\share\...": a share's
    LongOrDevice,   // "\\?\...", "\\.\...", "\??\...": the long form, a device, the object manager's form
    NoServer,       // "\\" with no server's name after it ("\\", "\\\x"): names nothing
    DriveRelative,  // "X:" and "X:name": against the folder last entered on drive X
    RootRelative,   // "\name": against the root of the current folder's drive
    Relative,       // anything else: against the current folder
};

// Whether a path of this form names one place whatever the current folder and drive are.
constexpr bool IsFull(PathForm form) {
    return form == PathForm::OnDrive || form == PathForm::OnShare || form == PathForm::LongOrDevice;
}

// Whether a path of this form is read against the current folder or drive.
constexpr bool IsRelative(PathForm form) {
    return form == PathForm::DriveRelative || form == PathForm::RootRelative || form == PathForm::Relative;
}

namespace path_text {
template <typename Char>
PathForm FormOf(std::basic_string_view<Char> path) {
    const auto at = [path](std::size_t i) { return i < path.size() ? path[i] : Char(0); };
    const auto isLetter = [](Char ch) {
        return (ch >= Char('A') && ch <= Char('Z')) || (ch >= Char('a') && ch <= Char('z'));
    };
    const Char backslash = Char('\\');
    if (isLetter(at(0)) && at(1) == Char(':')) return at(2) == backslash ? PathForm::OnDrive : PathForm::DriveRelative;
    if (at(0) != backslash) return PathForm::Relative;
    if (at(1) == Char('?') && at(2) == Char('?') && at(3) == backslash) return PathForm::LongOrDevice;
    if (at(1) != backslash) return PathForm::RootRelative;
    const bool longOrDeviceMark = at(2) == Char('?') || at(2) == Char('.');
    if (longOrDeviceMark && (path.size() == 3 || at(3) == backslash)) return PathForm::LongOrDevice;
    if (path.size() == 2 || at(2) == backslash) return PathForm::NoServer;
    return PathForm::OnShare;
}

template <typename Char>
std::basic_string<Char> WithBackslashes(std::basic_string_view<Char> path) {
    std::basic_string<Char> turned(path);
    for (Char& ch : turned) {
        if (ch == Char('/')) ch = Char('\\');
    }
    return turned;
}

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

// The form of `path` (PathForm), for the wide text of the system's calls and the UTF-8 text of
// the plain C++ parts alike.
inline PathForm FormOf(std::wstring_view path) { return path_text::FormOf(path); }
inline PathForm FormOf(std::string_view path) { return path_text::FormOf(path); }

// `path` with every forward slash turned into a backslash.
inline std::wstring WithBackslashes(std::wstring_view path) { return path_text::WithBackslashes(path); }
inline std::string WithBackslashes(std::string_view path) { return path_text::WithBackslashes(path); }

// `path` without its final backslashes (or slashes), which would make the system look through a
// link at its end or take it for another argument's quote; a drive's root ("X:\\") keeps its own.
std::wstring WithoutFinalBackslash(std::wstring path);

// A file's path split after its last backslash or slash: the folder, ending in that separator,
// and the file's name ("" and the whole path for a bare name; "X:" and the rest for a name in a
// drive's current folder).
struct FilePathParts {
    std::wstring folder;
    std::wstring name;
};
FilePathParts SplitFilePath(std::wstring_view path);
inline std::wstring FileNameOf(std::wstring_view path) { return SplitFilePath(path).name; }
inline std::wstring FileFolderOf(std::wstring_view path) { return SplitFilePath(path).folder; }

// The folder a path lies in, ending in a backslash ("C:\\a\\" for "C:\\a\\b" and "C:\\a\\b\\"), empty
// when there is none.
std::wstring ParentFolder(std::wstring path);

// Whether a path depends on the current folder or drive (IsRelative of its form), "/" taken
// for "\": "velserver", "\velserver", "X:velserver"; not "X:\...", "\\server\..." nor the long form.
bool IsRelativePath(const std::wstring& path);

// `name` inside `folder`, with exactly one backslash between them whether or not the folder
// ends in one (or several); `name` as it is when the folder is empty.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// A service's command line (its ImagePath) as it must be registered when its program's path holds
// a space and no quotes: that path, up to the end of its first ".exe" (any case) that ends it or
// is followed by a space, in quotes, its arguments after it kept. Unquoted, the system tries
// every prefix that ends at a space as a program ("C:\Vel.exe" for "C:\Vel serverel_service.exe")
// before the real one. Nothing when no quotes are wanted: quoted already, no space before the
// program's end, or no ".exe" to tell where it ends.
std::optional<std::wstring> QuotedServiceCommand(std::wstring_view imagePath);

// The program a service's ImagePath names when it names nothing else: the text itself, or the
// text between its quotes when it is quoted whole (""C:\Vel server\vel_service.exe""). Empty
// for anything more (arguments after the quotes, a quote within).
std::wstring ServiceProgramOnly(std::wstring_view imagePath);

}  // namespace vel
