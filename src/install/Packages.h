#pragma once
// The packages of an installation run, in download order, and their download addresses on
// the file host. Plain C++: no window, no system call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/ProductFiles.h"
#include "web/Hosts.h"

namespace vel {

struct Package {
    std::wstring statusText;      // shown on the progress panel while the package is fetched
    std::string_view pathStart;   // path and query start on the file host (its own name for the
                                  // package, whatever it is called here); the cache buster follows
    std::wstring fileName;        // its name in the install folder
    std::wstring failureMessage;  // shown when it cannot be fetched or saved
};

inline const Package kClientProgram{
    L"Загрузка программы " + kClientProgramFile, "/upload/vel_client.exe?", kClientProgramFile,
    L"Ошибка загрузки программы " + kClientProgramFile + L", попробуйте установить еще раз"};
inline const Package kDriverPackage{
    L"Загрузка FoxPRO ODBC драйвера", "/upload/VFPOLEDBSetup.msi?", kDriverPackageFile,
    L"Ошибка загрузки ODBC драйвера, попробуйте установить еще раз"};
inline const Package kServiceProgram{
    L"Загрузка программы " + kServiceProgramFile, "/upload/vel_service.exe?", kServiceProgramFile,
    L"Ошибка загрузки программы " + kServiceProgramFile + L", попробуйте установить еще раз"};

// A body of this size or less is not a package (an error page, a portal's notice): it is
// never saved, and the file it would have replaced stays as it was.
inline constexpr std::uint64_t kSaveThreshold = 100000;

// One number per installation run, 0 to 999999, in every address of that run.
inline constexpr std::uint32_t kCacheBusterLimit = 1000000;

// "http://<file host>/upload/<name>?<cache buster>": the bare number, no parameter name.
inline std::string PackageUrl(const Package& package, std::uint32_t cacheBuster) {
    std::string url = "http://";
    url += web::kFileHost;
    url += package.pathStart;
    url += std::to_string(cacheBuster);
    return url;
}

// The packages of a run in download order: the client program, the driver package when it is
// to be installed, the service program.
inline std::vector<const Package*> PackagesOfRun(bool withDriver) {
    std::vector<const Package*> packages{&kClientProgram};
    if (withDriver) packages.push_back(&kDriverPackage);
    packages.push_back(&kServiceProgram);
    return packages;
}

}  // namespace vel
