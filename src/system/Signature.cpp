#include "system/Signature.h"

#include <windows.h>
// After windows.h.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <array>
#include <cstdint>

namespace vel {
namespace {

std::string Hex(const BYTE* bytes, DWORD size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (DWORD at = 0; at < size; ++at) {
        text += kDigits[bytes[at] >> 4];
        text += kDigits[bytes[at] & 0xF];
    }
    return text;
}

// The certificate's thumbprint of the hash algorithm named, empty when the system cannot make it.
std::string Thumbprint(const CERT_CONTEXT& certificate, const wchar_t* algorithm) {
    std::array<BYTE, 64> hash{};
    DWORD size = hash.size();
    if (!CryptHashCertificate2(algorithm, 0, nullptr, certificate.pbCertEncoded, certificate.cbCertEncoded, hash.data(),
                               &size))
        return {};
    return Hex(hash.data(), size);
}

constexpr DWORD kRevocationUnknown = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

// What the signer's chain says, read again where the policy's verdict was a success: a chain
// that does not end at a trusted root, is cut short, or carries a bad signature or a revocation
// is refused whatever the policy said (some systems' policies let an untrusted root through).
long ChainFault(const CERT_CHAIN_CONTEXT* chain) {
    if (chain == nullptr) return TRUST_E_NOSIGNATURE;
    const DWORD status = chain->TrustStatus.dwErrorStatus;
    if (status & CERT_TRUST_IS_REVOKED) return CRYPT_E_REVOKED;
    if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return TRUST_E_CERT_SIGNATURE;
    if (status & CERT_TRUST_IS_UNTRUSTED_ROOT) return CERT_E_UNTRUSTEDROOT;
    if (status & CERT_TRUST_IS_PARTIAL_CHAIN) return CERT_E_CHAINING;
    return ERROR_SUCCESS;
}

// What the provider's state holds of the first signer: its certificate's thumbprints, its
// chain's fault, and whether its revocation status is unknown.
void ReadSigner(HANDLE state, SignatureCheck& check, long& chainFault, bool& revocationUnknown) {
    CRYPT_PROVIDER_DATA* data = WTHelperProvDataFromStateData(state);
    if (data == nullptr) return;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(data, 0, FALSE, 0);
    if (signer == nullptr) return;
    chainFault = ChainFault(signer->pChainContext);
    revocationUnknown = signer->pChainContext != nullptr &&
                        (signer->pChainContext->TrustStatus.dwErrorStatus & kRevocationUnknown) != 0;
    CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (certificate == nullptr || certificate->pCert == nullptr) return;
    check.sha1 = Thumbprint(*certificate->pCert, BCRYPT_SHA1_ALGORITHM);
    check.sha256 = Thumbprint(*certificate->pCert, BCRYPT_SHA256_ALGORITHM);
}

}  // namespace

SignatureCheck CheckSignature(void* file, const std::wstring& path) {
    LARGE_INTEGER start{};
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    WINTRUST_FILE_INFO fileInfo{
        .cbStruct = sizeof(WINTRUST_FILE_INFO),
        .pcwszFilePath = path.c_str(),
        .hFile = file,
        .pgKnownSubject = nullptr,
    };
    // Revocation: every certificate of the chain but the root, from the machine's cache only. A
    // clinic's workstation may have no way out but to the service, and a fetch would hang the
    // run on each package; a revocation the cache knows of still refuses the package.
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(WINTRUST_DATA);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    SignatureCheck check;
    long chainFault = TRUST_E_NOSIGNATURE;
    bool revocationUnknown = false;
    ReadSigner(data.hWVTStateData, check, chainFault, revocationUnknown);
    if (result == ERROR_SUCCESS) result = chainFault;
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    check.code = result;
    switch (result) {
    case ERROR_SUCCESS:
        check.finding = SignatureFinding::Signed;
        check.revocationUnknown = revocationUnknown;
        break;
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN: check.finding = SignatureFinding::Unsigned; break;
    case CERT_E_REVOCATION_FAILURE:
        // Signed and otherwise whole, only the revocation not known offline: taken, and said.
        if (chainFault != ERROR_SUCCESS || !revocationUnknown) {
            check.finding = SignatureFinding::Broken;
            break;
        }
        check.finding = SignatureFinding::Signed;
        check.revocationUnknown = true;
        check.code = 0;
        break;
    default: check.finding = SignatureFinding::Broken; break;
    }
    if (check.finding == SignatureFinding::Unsigned) {
        check.sha1.clear();
        check.sha256.clear();
    }
    return check;
}

}  // namespace vel
