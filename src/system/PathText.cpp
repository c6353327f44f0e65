#include "system/PathText.h"

#include <array>

namespace vel {
namespace {

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? wchar_t(ch - L'A' + L'a') : ch; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// A drive's path, or the drive alone ("X:").
bool IsDriveStart(std::wstring_view rest) {
    const PathForm form = FormOf(rest);
    return form == PathForm::OnDrive || (form == PathForm::DriveRelative && rest.size() == 2);
}

}  // namespace

std::wstring PlainPath(const std::wstring& path) {
    // The long form, the object manager's form and the device form: each then names a drive's
    // path or a share through "UNC\".
    constexpr std::array<std::wstring_view, 3> kPrefixes{L"\\\\?\\", L"\\??\\", L"\\\\.\\"};
    for (const std::wstring_view prefix : kPrefixes) {
        if (!path.starts_with(prefix)) continue;
        const std::wstring_view rest = std::wstring_view(path).substr(prefix.size());
        if (StartsWithIgnoringCase(rest, L"UNC\\") && rest.size() > 4 && rest[4] != L'\\') {
            return L"\\\\" + std::wstring(rest.substr(4));
        }
        if (IsDriveStart(rest)) return std::wstring(rest);
        return path;
    }
    return path;
}

std::wstring PlainProgramPath(const std::wstring& path) {
    if (StartsWithIgnoringCase(path, L"UNC\\") && path.size() > 4 && path[4] != L'\\') return L"\\\\" + path.substr(4);
    return PlainPath(path);
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    while (!name.empty() && name.front() == L'\\') name.remove_prefix(1);
    if (folder.empty()) return std::wstring(name);
    return WithFinalBackslash(folder) + std::wstring(name);
}

std::wstring WithoutFinalBackslash(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

FilePathParts SplitFilePath(std::wstring_view path) {
    std::size_t end = path.find_last_of(L"\\/");
    if (end == std::wstring_view::npos && path.size() >= 2 && path[1] == L':') end = 1;
    end = end == std::wstring_view::npos ? 0 : end + 1;
    return {.folder = std::wstring(path.substr(0, end)), .name = std::wstring(path.substr(end))};
}

std::wstring ParentFolder(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring{} : path.substr(0, slash + 1);
}

bool IsRelativePath(const std::wstring& path) { return IsRelative(FormOf(WithBackslashes(path))); }

std::optional<std::wstring> QuotedServiceCommand(std::wstring_view imagePath) {
    if (imagePath.empty() || imagePath.front() == L'"') return std::nullopt;
    const auto lower = [](wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? wchar_t(ch - L'A' + L'a') : ch; };
    constexpr std::wstring_view kEnd = L".exe";
    for (std::size_t at = 0; at + kEnd.size() <= imagePath.size(); ++at) {
        bool matches = true;
        for (std::size_t i = 0; i < kEnd.size() && matches; ++i) matches = lower(imagePath[at + i]) == kEnd[i];
        const std::size_t end = at + kEnd.size();
        if (!matches || (end < imagePath.size() && imagePath[end] != L' ')) continue;
        const std::wstring_view program = imagePath.substr(0, end);
        if (program.find(L' ') == std::wstring_view::npos) return std::nullopt;
        return L"\"" + std::wstring(program) + L"\"" + std::wstring(imagePath.substr(end));
    }
    return std::nullopt;
}

std::wstring ServiceProgramOnly(std::wstring_view imagePath) {
    if (imagePath.empty() || imagePath.front() != L'"') {
        return imagePath.find(L'"') == std::wstring_view::npos ? std::wstring(imagePath) : std::wstring{};
    }
    if (imagePath.size() < 2 || imagePath.back() != L'"') return {};
    const std::wstring_view inside = imagePath.substr(1, imagePath.size() - 2);
    return inside.find(L'"') == std::wstring_view::npos ? std::wstring(inside) : std::wstring{};
}

}  // namespace vel
