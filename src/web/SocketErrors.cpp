#include "web/SocketErrors.h"

#include <array>
#include <utility>

#include "texts/Texts.h"

namespace vel::web {
namespace {

constexpr std::array<std::pair<int, TextId>, 48> kTexts = {{
    {10004, TextId::WsaInterruptedSystemCall},
    {10009, TextId::WsaBadFileNumber},
    {10013, TextId::WsaPermissionDenied},
    {10014, TextId::WsaBadAddress},
    {10022, TextId::WsaInvalidArgument},
    {10024, TextId::WsaTooManyOpenFiles},
    {10035, TextId::WsaOperationWouldBlock},
    {10036, TextId::WsaOperationNowInProgress},
    {10037, TextId::WsaOperationAlreadyInProgress},
    {10038, TextId::WsaSocketOperationOnNonSocket},
    {10039, TextId::WsaDestinationAddressRequired},
    {10040, TextId::WsaMessageTooLong},
    {10041, TextId::WsaProtocolWrongTypeForSocket},
    {10042, TextId::WsaBadProtocolOption},
    {10043, TextId::WsaProtocolNotSupported},
    {10044, TextId::WsaSocketTypeNotSupported},
    {10045, TextId::WsaOperationNotSupportedOnSocket},
    {10046, TextId::WsaProtocolFamilyNotSupported},
    {10047, TextId::WsaAddressFamilyNotSupported},
    {10048, TextId::WsaAddressAlreadyInUse},
    {10049, TextId::WsaCannotAssignRequestedAddress},
    {10050, TextId::WsaNetworkIsDown},
    {10051, TextId::WsaNetworkIsUnreachable},
    {10052, TextId::WsaNetDroppedConnectionOrReset},
    {10053, TextId::WsaSoftwareCausedConnectionAbort},
    {10054, TextId::WsaConnectionResetByPeer},
    {10055, TextId::WsaNoBufferSpaceAvailable},
    {10056, TextId::WsaSocketIsAlreadyConnected},
    {10057, TextId::WsaSocketIsNotConnected},
    {10058, TextId::WsaSocketShutDown},
    {10059, TextId::WsaTooManyReferences},
    {10060, TextId::WsaConnectionTimedOut},
    {10061, TextId::WsaConnectionRefused},
    {10062, TextId::WsaTooManyLevelsOfSymbolicLinks},
    {10063, TextId::WsaFileNameTooLong},
    {10064, TextId::WsaHostIsDown},
    {10065, TextId::WsaNoRouteToHost},
    {10066, TextId::WsaDirectoryNotEmpty},
    {10067, TextId::WsaTooManyProcesses},
    {10091, TextId::WsaNetworkSubsystemIsUnavailable},
    {10092, TextId::WsaWindowsSocketsVersionOutOfRange},
    {10093, TextId::WsaWindowsSocketsNotInitialised},
    {10101, TextId::WsaGracefulShutdownInProgress},
    {10109, TextId::WsaClassTypeNotFound},
    {11001, TextId::WsaHostNotFound},
    {11002, TextId::WsaNonAuthoritativeHostNotFound},
    {11003, TextId::WsaNonRecoverableError},
    {11004, TextId::WsaNoDataRecord},
}};

}  // namespace

std::optional<std::string_view> WsaCodeText(int code) {
    for (const auto& [known, text] : kTexts) {
        if (known == code) return Text(text);
    }
    return std::nullopt;
}

std::string SocketErrorText(int code, std::string_view text) {
    if (const auto known = WsaCodeText(code)) {
        text = *known;
    }
    if (text.empty()) return Text(TextId::SocketError, {std::to_string(code)});
    return Text(TextId::SocketErrorWithText, {std::to_string(code), text});
}

}  // namespace vel::web
