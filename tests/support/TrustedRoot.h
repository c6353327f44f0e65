#pragma once
// A test certificate authority trusted for the life of the object, in the machine's root store
// of the test process's HKEY_LOCAL_MACHINE (the test prefix's own, or a registry sandbox's),
// never the host's. Added before the process first builds a certificate chain: the system reads
// the store when it first needs it.

#include <windows.h>
// After windows.h.
#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vel::test {

class TrustedRoot {
public:
    explicit TrustedRoot(const std::wstring& derFile) {
        std::ifstream in(derFile.c_str(), std::ios::binary);
        der_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Written when the store closes (Wine keeps a registry store's changes until then).
        HCERTSTORE store = OpenRoot();
        if (store == nullptr || der_.empty()) return;
        trusted_ = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, Bytes(), Size(),
                                                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
        CertCloseStore(store, 0);
    }
    ~TrustedRoot() {
        if (!trusted_) return;
        HCERTSTORE store = OpenRoot();
        if (store == nullptr) return;
        PCCERT_CONTEXT certificate = CertCreateCertificateContext(X509_ASN_ENCODING, Bytes(), Size());
        PCCERT_CONTEXT found = certificate ? CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                                        certificate, nullptr)
                                           : nullptr;
        if (found != nullptr) CertDeleteCertificateFromStore(found);  // frees `found` too
        if (certificate != nullptr) CertFreeCertificateContext(certificate);
        CertCloseStore(store, 0);
    }
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;

    bool Trusted() const { return trusted_; }

private:
    static HCERTSTORE OpenRoot() {
        return CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    }
    const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(der_.data()); }
    DWORD Size() const { return static_cast<DWORD>(der_.size()); }

    std::vector<char> der_;
    bool trusted_ = false;
};

}  // namespace vel::test
