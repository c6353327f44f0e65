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
// login check left them) for its file name in installFolder. The body streams into a temporary
// file beside the target, which is not put in place here: committing what is returned replaces
// the target in one step, dropping it removes the temporary file. Null when the body is no
// larger than kSaveThreshold, too small to be a package. Raises vel::Error on any failure; a
// failed request or write leaves the target as it was.
std::unique_ptr<ReplacingFile> FetchPackage(web::Client& client, const Package& package, std::uint32_t cacheBuster,
                                            const std::wstring& installFolder);

// Checks that the fetched package, as its still open temporary file holds it, carries a valid
// Authenticode signature (the system's check, its chain to a root the machine trusts) made by
// the certificate of `thumbprint` (SHA-1 or SHA-256, upper-case hex). Raises vel::Error saying
// what was found otherwise: no signature, another signer's thumbprint, a signature that does
// not hold. True when the system's cache could not say whether the certificate was revoked.
bool ProvePackageSigner(const ReplacingFile& file, const std::string& thumbprint);

}  // namespace vel
