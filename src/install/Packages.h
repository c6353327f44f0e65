#pragma once
// The packages of an installation run, in download order, and their download addresses on
// the file host. Plain C++: no window, no system call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/ProductFiles.h"
#include "texts/Texts.h"
#include "web/Hosts.h"
#include "web/Url.h"

namespace vel {

// The texts name the package's file where they have a place for it ({1}).
struct Package {
    TextId status;               // shown on the progress panel while the package is fetched
    std::string_view pathStart;  // path and query start on the file host (its own name for the
                                 // package, whatever it is called here); the cache buster follows
    std::wstring fileName;       // its name in the install folder
    TextId failure;              // shown when it cannot be fetched or saved
};

inline const Package kClientProgram{TextId::DownloadProgramStatus, "/upload/vel_client.exe?", kClientProgramFile,
                                    TextId::DownloadProgramFailed};
inline const Package kDriverPackage{TextId::DownloadDriverStatus, "/upload/VFPOLEDBSetup.msi?", kDriverPackageFile,
                                    TextId::DownloadDriverFailed};
inline const Package kServiceProgram{TextId::DownloadProgramStatus, "/upload/vel_service.exe?", kServiceProgramFile,
                                     TextId::DownloadProgramFailed};

// A text of the package (UTF-8), its file name filled in (the names are plain ASCII).
inline std::string PackageText(TextId id, const Package& package) {
    std::string name;
    for (const wchar_t c : package.fileName) name += static_cast<char>(c);
    return Text(id, {name});
}
inline std::string StatusText(const Package& package) { return PackageText(package.status, package); }
inline std::string FailureMessage(const Package& package) { return PackageText(package.failure, package); }

// A body of this size or less is not a package (an error page, a portal's notice): it is
// never saved, and the file it would have replaced stays as it was.
inline constexpr std::uint64_t kSaveThreshold = 100000;

// One number per installation run, 0 to 999999, in every address of that run.
inline constexpr std::uint32_t kCacheBusterLimit = 1000000;

// "http://<file host>/upload/<name>?<cache buster>": the bare number, no parameter name.
inline std::string PackageUrl(const Package& package, std::uint32_t cacheBuster) {
    std::string url(web::kHttpScheme);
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
