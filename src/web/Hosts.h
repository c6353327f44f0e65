#pragma once
// The two fixed endpoints of the service. Everything the wizard fetches comes from them over
// plain HTTP on port 80.

#include <string_view>

namespace vel::web {

// Web host: serves the login script.
inline constexpr std::string_view kWebHost = "online.vel-zapis.ru";
inline constexpr std::string_view kLoginPath = "/com/online/server.php";

// File host: serves the packages from its upload folder.
inline constexpr std::string_view kFileHost = "files.vel-zapis.ru";

}  // namespace vel::web
