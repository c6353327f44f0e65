#pragma once
// Each package as the last run placed it: the SHA-256 of the file put in the install folder and
// the validators the file host named its body by, kept in the settings (setting::kPlacedPackagesKey).
// The next unattended run asks for a package only if it changed, and keeps the file in place only
// once it has checked that the file is still, byte for byte, the one placed.
//
// A record never vouches for another file than the one placed: it goes before a new file takes
// the place of the old one and is written again only once the new file is in place, its digest
// last; a run cut off in between leaves no record, or one the file in place does not match.

#include <optional>
#include <string>

#include "web/Conditional.h"

namespace vel {

struct PlacedPackage {
    std::string digest;  // SHA-256 of the file, 64 lowercase hexadecimal digits
    web::Validators validators;
};

// The record of the package named `fileName`; nullopt when there is none, or no whole one (no
// digest of the right form, or neither validator).
std::optional<PlacedPackage> ReadPlacedPackage(const std::wstring& fileName);

// Forgets the package's record (before its file is replaced); raises an Error when it stays.
void ForgetPlacedPackage(const std::wstring& fileName);

// The record of the file just placed; nothing is stored for a body without validators. False when
// it could not be written: the next run then fetches the package whole (a record half written is
// never whole, its digest going last).
bool StorePlacedPackage(const std::wstring& fileName, const PlacedPackage& placed);

}  // namespace vel
