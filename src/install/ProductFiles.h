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

// A name above as the system's wide text (the names are plain ASCII).
inline std::wstring WideName(std::string_view name) { return std::wstring(name.begin(), name.end()); }

inline const std::wstring kClientProgramFile = WideName(kClientProgramName);
inline const std::wstring kServiceProgramFile = WideName(kServiceProgramName);
inline const std::wstring kDriverPackageFile = WideName(kDriverPackageName);
inline const std::wstring kServiceScriptFile = WideName(kServiceScriptName);
inline const std::wstring kSetupCopyFile = WideName(kSetupCopyName);

}  // namespace vel
