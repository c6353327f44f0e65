#pragma once
// One package of an installation run fetched from the file host into the install folder.

#include <cstdint>
#include <memory>
#include <string>

#include "system/Digest.h"
#include "system/ReplacingFile.h"
#include "web/Client.h"
#include "install/Packages.h"
#include "install/PlacedPackages.h"

namespace vel {

// The cause of a package that does not fit on the install folder's drive.
std::string NoRoomText(std::uint64_t needed, std::uint64_t free);

// One number for all download addresses of a run, drawn afresh for each run.
std::uint32_t DrawCacheBuster();

// Fetches `package` with the run's cache buster through `client` (its proxy settings as the
// login check left them) for its file name in installFolder. The body streams into a temporary
// file beside the target, which is not put in place here: committing what is returned replaces
// the target in one step, dropping it removes the temporary file. Null when the body is no
// larger than kSaveThreshold, too small to be a package. Raises vel::Error on any failure; a
// failed request or write leaves the target as it was.
std::unique_ptr<ReplacingFile> FetchPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                            const std::wstring& installFolder);

// What a package's fetch came to when it is asked for only if it changed.
struct PackageFetch {
    std::unique_ptr<ReplacingFile> file;  // the new body beside its target, not in place; null when
                                          // kept, or when it was too short to be a package
    std::unique_ptr<HeldFile> kept;       // the file in place, held for as long as the run keeps it:
                                          // the file host said it has no other
    PlacedPackage placed;                 // the record of the new body, or of the file kept
    bool differentOnDisk = false;         // a record was there, but the file in place is not the one it names
};

// FetchPackage, asked for only if the body changed (when `askIfChanged`): where the package's
// record names the file in place, digest for digest, the request carries the record's validators,
// and a 304 keeps that file. Anything else fetches the body whole, its digest taken as it streams
// to disk. Raises as FetchPackage does.
PackageFetch FetchPackageIfChanged(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                   const std::wstring& installFolder, bool askIfChanged);

}  // namespace vel
