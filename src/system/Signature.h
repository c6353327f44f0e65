#pragma once
// A file's Authenticode signature as the system judges it: WinVerifyTrust over the whole file,
// the chain up to a root the machine trusts, and the signer certificate's thumbprints.

#include <string>

namespace vel {

enum class SignatureFinding {
    Signed,    // a signature the system accepts, its chain ending at a root the machine trusts
    Unsigned,  // no signature at all, or a kind of file that carries none
    Broken,    // a signature that does not hold: the file changed after signing, an untrusted
               // root, an expired or revoked certificate...
};

struct SignatureCheck {
    SignatureFinding finding = SignatureFinding::Unsigned;
    long code = 0;  // WinVerifyTrust's result, 0 when signed
    // The signer certificate's SHA-1 and SHA-256 thumbprints in upper-case hex, wherever the
    // signature named one (a broken signature may).
    std::string sha1, sha256;
    // Signed, but whether the signer's certificate was revoked is not known: revocation is
    // checked against what the machine has in its cache only, never fetched from the network.
    bool revocationUnknown = false;
};

// Checks the signature of the file open as `file` (a HANDLE with read access, its position
// free to move) at `path`; the system reads the file through that handle, so what it judges is
// what the handle holds. Never raises: a failure of the check itself is a broken signature.
SignatureCheck CheckSignature(void* file, const std::wstring& path);

}  // namespace vel
