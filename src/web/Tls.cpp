#include "web/Tls.h"

#include <windows.h>
// After windows.h.
#include <wincrypt.h>
// The newer credentials (SCH_CREDENTIALS) are declared only with this, and need UNICODE_STRING.
#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>
#include <schannel.h>
// SSPI's declarations come in the user-mode flavour.
#define SECURITY_WIN32
#include <security.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel::web {
namespace {

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_EXTENDED_ERROR |
                                ISC_REQ_MANUAL_CRED_VALIDATION;
// SSL_EXTRA_CERT_CHAIN_POLICY_PARA's check flag (wininet.h's value): revocation left to the
// chain's own status below, where only a certificate known to be revoked fails.
constexpr DWORD kIgnoreRevocationUnknown = 0x00000080;
constexpr DWORD kProtocolsAccepted = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
// Largest TLS record with its header, and a little to spare: what the input buffer grows to.
constexpr std::size_t kRecordRoom = 16384 + 2048 + 5;

std::string CodeText(long code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    const std::string system = SystemErrorText(static_cast<unsigned long>(code), false);
    return system.empty() ? std::string(hex) : std::string(hex) + ": " + system;
}

[[noreturn]] void Fail(const std::string& host, const std::string& reason) {
    throw Error(Text(TextId::TlsFailed, {host, reason}));
}

struct Credentials {
    CredHandle handle{};
    bool valid = false;
    ~Credentials() {
        if (valid) FreeCredentialsHandle(&handle);
    }
};

// The client's credentials: no certificate of ours, the server's checked by us (below) rather than
// silently by Schannel, which would not say why it refused. Windows 10 1809 and newer take the
// newer structure, with TLS 1.3; older systems (and Wine) the older one, TLS 1.2 alone.
void Acquire(Credentials& credentials, const std::string& host) {
    constexpr DWORD kFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
    wchar_t package[] = UNISP_NAME_W;
    TimeStamp expiry{};
    TLS_PARAMETERS parameters{};
    parameters.grbitDisabledProtocols = ~kProtocolsAccepted;
    SCH_CREDENTIALS newer{};
    newer.dwVersion = SCH_CREDENTIALS_VERSION;
    newer.dwFlags = kFlags;
    newer.cTlsParameters = 1;
    newer.pTlsParameters = &parameters;
    SECURITY_STATUS status = AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &newer, nullptr,
                                                       nullptr, &credentials.handle, &expiry);
    if (status != SEC_E_OK) {
        SCHANNEL_CRED older{};
        older.dwVersion = SCHANNEL_CRED_VERSION;
        older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
        older.dwFlags = kFlags;
        status = AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &older, nullptr, nullptr,
                                           &credentials.handle, &expiry);
    }
    if (status != SEC_E_OK) Fail(host, Text(TextId::TlsNotAvailable, {CodeText(status)}));
    credentials.valid = true;
}

// A buffer SSPI allocated (ISC_REQ_ALLOCATE_MEMORY).
struct ContextBuffer {
    SecBuffer buffer{0, SECBUFFER_TOKEN, nullptr};
    ~ContextBuffer() {
        if (buffer.pvBuffer != nullptr) FreeContextBuffer(buffer.pvBuffer);
    }
    std::string_view Bytes() const { return {static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer}; }
};

struct Certificate {
    PCCERT_CONTEXT context = nullptr;
    ~Certificate() {
        if (context != nullptr) CertFreeCertificateContext(context);
    }
};

struct Chain {
    PCCERT_CHAIN_CONTEXT context = nullptr;
    ~Chain() {
        if (context != nullptr) CertFreeCertificateChain(context);
    }
};

// Why the system does not take the server's certificate for `host`, in words.
std::string PolicyFaultText(long fault) {
    switch (fault) {
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case TRUST_E_CERT_SIGNATURE: return std::string(Text(TextId::TlsUntrustedRoot));
    case CERT_E_CN_NO_MATCH: return std::string(Text(TextId::TlsOtherHost));
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING: return std::string(Text(TextId::TlsCertificateExpired));
    case CRYPT_E_REVOKED: return std::string(Text(TextId::TlsCertificateRevoked));
    case CERT_E_WRONG_USAGE: return std::string(Text(TextId::TlsCertificateNotForServers));
    default: break;
    }
    return std::string(Text(TextId::TlsCertificateRefused, {CodeText(fault)}));
}

}  // namespace

struct TlsSession::State {
    RawChannel& raw;
    std::string host;
    std::wstring target;  // the host name the certificate must name
    Credentials credentials;
    CtxtHandle context{};
    bool hasContext = false;
    SecPkgContext_StreamSizes sizes{};
    std::string_view protocol;
    std::vector<std::uint8_t> incoming;  // received, not yet decrypted
    std::size_t incomingUsed = 0;
    std::vector<std::uint8_t> plain;  // decrypted, not yet handed out
    std::size_t plainAt = 0;
    bool ended = false;

    State(RawChannel& channel, std::string name) : raw(channel), host(std::move(name)), target(Widen(host)) {
        incoming.resize(kRecordRoom);
    }
    ~State() {
        if (hasContext) DeleteSecurityContext(&context);
    }

    std::span<std::uint8_t> Incoming() { return {incoming.data(), incomingUsed}; }

    // Keeps the last `extra` bytes of the input: what a call left unread.
    void KeepExtra(std::size_t extra) {
        extra = std::min(extra, incomingUsed);
        std::memmove(incoming.data(), incoming.data() + incomingUsed - extra, extra);
        incomingUsed = extra;
    }

    enum class Read { Came, TimedOut, Closed };

    // Reads more of the server's bytes.
    Read ReadMore(int waitMs) {
        if (incomingUsed == incoming.size()) incoming.resize(incoming.size() * 2);
        const std::optional<std::size_t> got = raw.ReceiveRaw(std::span(incoming).subspan(incomingUsed), waitMs);
        if (!got) return Read::TimedOut;
        if (*got == 0) return Read::Closed;
        incomingUsed += *got;
        return Read::Came;
    }

    // One step of the handshake with what has come so far (none at its start).
    SECURITY_STATUS Step(bool first, int waitMs) {
        SecBuffer in[2] = {{static_cast<unsigned long>(incomingUsed), SECBUFFER_TOKEN, incoming.data()},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
        ContextBuffer out;
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out.buffer};
        unsigned long attributes = 0;
        TimeStamp expiry{};
        const SECURITY_STATUS status = InitializeSecurityContextW(
            &credentials.handle, first ? nullptr : &context, target.data(), kContextFlags, 0, 0,
            first ? nullptr : &inDesc, 0, first ? &context : nullptr, &outDesc, &attributes, &expiry);
        if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK)) hasContext = true;
        // What goes back to the server, an alert on failure included.
        if (out.buffer.cbBuffer != 0 && out.buffer.pvBuffer != nullptr) raw.SendRaw(out.Bytes(), waitMs);
        // The input is used up but what the server sent beyond this message; a call that fails
        // or asks for more of it leaves it as it was.
        if (!first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)) {
            KeepExtra(in[1].BufferType == SECBUFFER_EXTRA ? in[1].cbBuffer : 0);
        }
        return status;
    }

    // The handshake from its first message (or from the server's message that asks for another,
    // when `first` is false and the input holds it) until the context is made.
    void Handshake(bool first, int waitMs) {
        SECURITY_STATUS status = first ? Step(true, waitMs) : SEC_I_CONTINUE_NEEDED;
        bool needInput = first;
        bool withoutCertificate = false;
        for (;;) {
            if (status == SEC_E_OK) return;
            if (status == SEC_I_INCOMPLETE_CREDENTIALS && !withoutCertificate) {
                // The server asks for a client certificate: we have none, and go on without.
                withoutCertificate = true;
                status = Step(false, waitMs);
                continue;
            }
            if (status != SEC_I_CONTINUE_NEEDED && status != SEC_E_INCOMPLETE_MESSAGE) {
                Fail(host, Text(TextId::TlsHandshakeFailed, {CodeText(status)}));
            }
            if (status == SEC_E_INCOMPLETE_MESSAGE || needInput || incomingUsed == 0) {
                switch (ReadMore(waitMs)) {
                case Read::Came: break;
                case Read::TimedOut: Fail(host, std::string(Text(TextId::TlsTimedOut)));
                case Read::Closed: Fail(host, std::string(Text(TextId::TlsClosedInHandshake)));
                }
            }
            needInput = false;
            status = Step(false, waitMs);
            if (status == SEC_I_CONTINUE_NEEDED && incomingUsed == 0) needInput = true;
        }
    }

    // What the system says of the server's certificate: the chain to one of the machine's own
    // trusted roots, its use for servers, the host name. Revocation from what the machine has
    // cached only (a clinic may be offline); a certificate known to be revoked is refused.
    void CheckCertificate() {
        Certificate remote;
        if (QueryContextAttributesW(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &remote.context) != SEC_E_OK ||
            remote.context == nullptr) {
            Fail(host, std::string(Text(TextId::TlsNoCertificate)));
        }
        char serverUse[] = szOID_PKIX_KP_SERVER_AUTH;
        char* uses[] = {serverUse};
        CERT_CHAIN_PARA para{};
        para.cbSize = sizeof para;
        para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
        para.RequestedUsage.Usage.cUsageIdentifier = 1;
        para.RequestedUsage.Usage.rgpszUsageIdentifier = uses;
        Chain chain;
        if (!CertGetCertificateChain(
                HCCE_LOCAL_MACHINE, remote.context, nullptr, remote.context->hCertStore, &para,
                CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_REVOCATION_CHECK_CACHE_ONLY, nullptr,
                &chain.context)) {
            Fail(host, PolicyFaultText(static_cast<long>(GetLastError())));
        }
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
        extra.cbSize = sizeof extra;
        extra.dwAuthType = AUTHTYPE_SERVER;
        extra.pwszServerName = target.data();
        extra.fdwChecks = kIgnoreRevocationUnknown;
        CERT_CHAIN_POLICY_PARA policy{};
        policy.cbSize = sizeof policy;
        policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
        policy.pvExtraPolicyPara = &extra;
        CERT_CHAIN_POLICY_STATUS verdict{};
        verdict.cbSize = sizeof verdict;
        if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.context, &policy, &verdict)) {
            Fail(host, PolicyFaultText(static_cast<long>(GetLastError())));
        }
        if (verdict.dwError != 0) Fail(host, PolicyFaultText(static_cast<long>(verdict.dwError)));
        // The chain's own verdict too, for what the SSL policy leaves to it.
        constexpr DWORD kFatal = CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_REVOKED |
                                 CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_UNTRUSTED_ROOT |
                                 CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
        const DWORD status = chain.context->TrustStatus.dwErrorStatus;
        if ((status & CERT_TRUST_IS_REVOKED) != 0) Fail(host, PolicyFaultText(CRYPT_E_REVOKED));
        if ((status & CERT_TRUST_IS_NOT_TIME_VALID) != 0) Fail(host, PolicyFaultText(CERT_E_EXPIRED));
        if ((status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) != 0) Fail(host, PolicyFaultText(CERT_E_WRONG_USAGE));
        if ((status & kFatal) != 0) Fail(host, PolicyFaultText(CERT_E_UNTRUSTEDROOT));
    }

    void CheckProtocol() {
        SecPkgContext_ConnectionInfo info{};
        if (QueryContextAttributesW(&context, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK) {
            Fail(host, std::string(Text(TextId::TlsOldProtocol)));
        }
        if ((info.dwProtocol & SP_PROT_TLS1_3_CLIENT) != 0) {
            protocol = "TLS 1.3";
        } else if ((info.dwProtocol & SP_PROT_TLS1_2_CLIENT) != 0) {
            protocol = "TLS 1.2";
        } else {
            Fail(host, std::string(Text(TextId::TlsOldProtocol)));
        }
    }

    // Decrypts the records that have come whole into `plain`. SEC_E_INCOMPLETE_MESSAGE when a
    // record is still partly on its way.
    SECURITY_STATUS DecryptWhatCame(int waitMs) {
        while (incomingUsed != 0) {
            SecBuffer buffers[4] = {{static_cast<unsigned long>(incomingUsed), SECBUFFER_DATA, incoming.data()},
                                    {0, SECBUFFER_EMPTY, nullptr},
                                    {0, SECBUFFER_EMPTY, nullptr},
                                    {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
            const SECURITY_STATUS status = DecryptMessage(&context, &desc, 0, nullptr);
            if (status == SEC_E_INCOMPLETE_MESSAGE) return status;
            if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED) {
                throw Error(Text(TextId::TlsBrokenRecord, {host, CodeText(status)}));
            }
            std::size_t extra = 0;
            for (const SecBuffer& buffer : buffers) {
                if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer != 0) {
                    const auto* bytes = static_cast<const std::uint8_t*>(buffer.pvBuffer);
                    plain.insert(plain.end(), bytes, bytes + buffer.cbBuffer);
                }
                if (buffer.BufferType == SECBUFFER_EXTRA) extra = buffer.cbBuffer;
            }
            KeepExtra(extra);
            if (status == SEC_I_CONTEXT_EXPIRED) {
                ended = true;
                incomingUsed = 0;
                return status;
            }
            // A message of the handshake after it (a new session ticket, a key update): the
            // context takes it, and what follows it is data again.
            if (status == SEC_I_RENEGOTIATE) Handshake(false, waitMs);
        }
        return SEC_E_OK;
    }
};

TlsSession::TlsSession(RawChannel& raw, const std::string& host, int waitMs)
    : state_(std::make_unique<State>(raw, host)) {
    State& state = *state_;
    Acquire(state.credentials, host);
    state.Handshake(true, waitMs);
    state.CheckProtocol();
    state.CheckCertificate();
    if (QueryContextAttributesW(&state.context, SECPKG_ATTR_STREAM_SIZES, &state.sizes) != SEC_E_OK) {
        Fail(host, std::string(Text(TextId::TlsOldProtocol)));
    }
}

TlsSession::~TlsSession() = default;

void TlsSession::Send(std::string_view plain, int waitMs) {
    State& state = *state_;
    const std::size_t most = state.sizes.cbMaximumMessage;
    std::vector<char> record;
    while (!plain.empty()) {
        const std::size_t piece = std::min(plain.size(), most);
        record.resize(state.sizes.cbHeader + piece + state.sizes.cbTrailer);
        std::memcpy(record.data() + state.sizes.cbHeader, plain.data(), piece);
        SecBuffer buffers[4] = {
            {state.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
            {static_cast<unsigned long>(piece), SECBUFFER_DATA, record.data() + state.sizes.cbHeader},
            {state.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + state.sizes.cbHeader + piece},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        if (const SECURITY_STATUS status = EncryptMessage(&state.context, 0, &desc, 0); status != SEC_E_OK) {
            throw Error(Text(TextId::TlsBrokenRecord, {state.host, CodeText(status)}));
        }
        state.raw.SendRaw(
            std::string_view(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer), waitMs);
        plain.remove_prefix(piece);
    }
}

std::optional<std::size_t> TlsSession::Receive(std::span<std::uint8_t> into, int timeoutMs) {
    State& state = *state_;
    for (;;) {
        if (state.plainAt < state.plain.size()) {
            const std::size_t n = std::min(into.size(), state.plain.size() - state.plainAt);
            std::memcpy(into.data(), state.plain.data() + state.plainAt, n);
            state.plainAt += n;
            if (state.plainAt == state.plain.size()) {
                state.plain.clear();
                state.plainAt = 0;
            }
            return n;
        }
        if (state.ended) return 0;
        if (state.incomingUsed != 0 && state.DecryptWhatCame(timeoutMs) != SEC_E_INCOMPLETE_MESSAGE) continue;
        switch (state.ReadMore(timeoutMs)) {
        case State::Read::Came: continue;
        case State::Read::TimedOut: return std::nullopt;
        case State::Read::Closed: break;
        }
        // Closed between records: the end of the session, as the HTTP framing then judges it.
        // Closed in the middle of a record: the bytes were cut, which the framing may not see.
        if (state.incomingUsed != 0) {
            throw Error(Text(TextId::TlsBrokenRecord, {state.host, std::string(Text(TextId::ConnectionClosed))}));
        }
        state.ended = true;
        return 0;
    }
}

bool TlsSession::HasPending() const { return state_->plainAt < state_->plain.size() || state_->incomingUsed != 0; }

std::string_view TlsSession::Protocol() const { return state_->protocol; }

}  // namespace vel::web
