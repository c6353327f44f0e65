#pragma once
// One package of an installation run fetched from the file host into the install folder.

#include <cstdint>
#include <memory>
#include <string>

#include "system/ReplacingFile.h"
#include "web/Client.h"
#include "install/Packages.h"

namespace vel {

// The cause of a package that does not fit on the install folder's drive.
std::string NoRoomText(std::uint64_t needed, std::uint64_t free);

// One number for all download addresses of a run, drawn afresh for each run.
std::uint32_t DrawCacheBuster();

// Fetches `package` with the run's cache buster through `client` (its proxy settings as the
// login check left them) and saves it under its file name in installFolder when the body is
// larger than kSaveThreshold. The body streams into a temporary file beside the target, which
// replaces the target in one step only once the body is whole; a smaller body, a failed
// request or a failed write leave the target as it was. Raises vel::Error on any failure.
// True when the package was saved; false when the body was too small to be one.
// Fetches `package` into its temporary file beside the target without putting it in place:
// Commit on what is returned replaces the target, dropping it removes the temporary file. Null
// when the body was too small to be a package. Raises vel::Error on any failure.
std::unique_ptr<ReplacingFile> FetchPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                            const std::wstring& installFolder);

bool DownloadPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                     const std::wstring& installFolder);

}  // namespace vel
