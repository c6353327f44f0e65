#pragma once
// The names of the files the installation puts into the install folder, each spelled here and
// nowhere else. Plain C++ without windows.h: the service script's text uses them too.

#include <string>
#include <string_view>

namespace vel {

inline constexpr std::string_view kClientProgramName = "vel_client.exe";
inline constexpr std::string_view kServiceProgramName = "vel_service.exe";
inline constexpr std::string_view kDriverPackageName = "odbc.msi";
inline constexpr std::string_view kServiceScriptName = "serv.bat";
inline constexpr std::string_view kSetupCopyName = "velsetup.exe";
// Not ours to write: the service program's own log, which it keeps beside itself and which an
// uninstall therefore leaves in the install folder.
inline constexpr std::string_view kServiceLogName = "vel_service.log";

// A name above as the system's wide text (the names are plain ASCII).
inline std::wstring WideName(std::string_view name) { return std::wstring(name.begin(), name.end()); }

inline const std::wstring kClientProgramFile = WideName(kClientProgramName);
inline const std::wstring kServiceProgramFile = WideName(kServiceProgramName);
inline const std::wstring kDriverPackageFile = WideName(kDriverPackageName);
inline const std::wstring kServiceScriptFile = WideName(kServiceScriptName);
inline const std::wstring kSetupCopyFile = WideName(kSetupCopyName);
inline const std::wstring kServiceLogFile = WideName(kServiceLogName);

// Every file an installation may leave in the install folder.
inline const std::wstring* const kProductFiles[] = {&kClientProgramFile, &kServiceProgramFile, &kDriverPackageFile,
                                                    &kServiceScriptFile, &kSetupCopyFile};

// Whether a name in the install folder is one of our files, or the temporary file a download or
// a copy of one of them writes first ("~<name>.<process>-<number>.part"); case does not matter.
inline bool IsProductFileName(std::wstring_view name) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    const auto same = [&](std::wstring_view a, std::wstring_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (lower(a[i]) != lower(b[i])) return false;
        }
        return true;
    };
    const bool temporary = name.starts_with(L'~') && name.size() > 6 && same(name.substr(name.size() - 5), L".part");
    if (temporary) name.remove_prefix(1);
    for (const std::wstring* file : kProductFiles) {
        if (temporary
                ? name.size() > file->size() && same(name.substr(0, file->size()), *file) && name[file->size()] == L'.'
                : same(name, *file)) {
            return true;
        }
    }
    return false;
}

}  // namespace vel
