#pragma once
// Every text a person reads: the pages' captions and labels, the boxes, the steps' messages,
// the unattended run's log lines and its usage text. One id per text, one table for the
// language we ship (Texts.cpp), in UTF-8. Plain C++ without windows.h; this layer uses nothing
// else of ours, and every other layer may use it.
//
// A text with parts to fill says where they go with {1} ... {9}; Text(id, {parts}) fills them.
// The texts are the ones users, the clinic's staff and deployment scripts know: kept exactly,
// spacing and spelling included.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vel {

enum class TextId : std::uint16_t {
    // --- The wizard's pages and boxes (main, ui). ---
    WelcomeTitle,
    ApplicationTitle,
    WindowCaption,
    AdminWarning,
    Copyright,
    StartButton,
    CheckTitle,
    OldServiceSearchLabel,
    CurrentServiceSearchLabel,
    OldServiceFoundLabel,
    CurrentServiceFoundLabel,
    OldServiceNotFoundLabel,
    CurrentServiceNotFoundLabel,
    NextButton,
    BackButton,
    RemoveServiceButton,
    RecheckButton,
    ConnectionTitle,
    ClientCodeLabel,
    PasswordLabel,
    ProxyAddressLabel,
    ProxyLoginLabel,
    ProxyPasswordLabel,
    ProxyPortLabel,
    ProxyHint,
    SupportHint,
    CheckConnectionButton,
    InstallTitle,
    ChooseInstallFolderButtonName,
    InstallFolderLabel,
    ChooseFrontDeskFolderButtonName,
    FrontDeskFolderLabel,
    DriverLabel,
    InstallButton,
    ProgressLabel,
    ProgressStatusBlank,
    OpenControlPanelButton,
    ChooserTitle,
    ChooserCloseButton,
    ChooserCloseButtonName,
    DriveListName,
    ChooserSelectButton,
    NewFolderMenuItem,
    NewFolderTitle,
    CannotCreateFolderBox,
    PressAction,
    InputBoxOkButton,
    InputBoxCancelButton,
    InvalidPicture,
    NoMemoryForPicture,

    // --- The installation's steps (install, settings, web). ---
    NoRegistryAccessBox,
    LoginAccepted,
    LoginNoAnswer,
    LoginRefused,
    InstallFolderNotFound,
    FrontDeskFolderNotFound,
    InstallFolderNotOnDrive,
    InstallFolderUnusableName,
    InstallFolderIsSystemFolder,
    InstallFolderHoldsFrontDesk,
    InstallFolderNotOurs,
    InstallFolderIsLink,
    InstallFolderLevelIsLink,
    InstallFolderForeignOwner,
    UnknownAccount,
    CannotMakeInstallFolder,
    CannotProtectInstallFolder,
    DownloadProgramStatus,
    DownloadDriverStatus,
    DownloadProgramFailed,
    DownloadDriverFailed,
    NoRoomOnDisk,
    AnswerTooShortForProgram,
    ProgramFileBusy,
    CannotReplaceProgramFile,
    ShortcutNotMade,
    CannotSaveUninstaller,
    CannotRecordInstalledProgram,
    LeftoverRemoved,
    LeftoverBusy,
    ServiceScriptPathNotInCodePage,
    DesktopFolderNotFound,
    ShortcutComment,
    OleError,
    InterfaceNotSupported,
    ShellLinkNotCreated,
    PackageOverCeiling,
    SizeInGigabytes,
    SizeInMegabytes,
    SizeInBytes,
    ConnectionClosed,
    ReadTimeout,
    MaxLineExceeded,
    RestMismatch,
    BodyOverLimit,
    HeaderOverLimit,
    InvalidChunkSize,
    UnsupportedTransferEncoding,
    InvalidContentLength,
    InvalidChunkedFraming,
    InvalidAnswer,
    NotAnInteger,
    NotAProxyPort,
    UnsupportedUrl,
    InvalidUrlPort,
    NoUrlHost,
    InvalidUrlHost,
    SocketError,
    SocketErrorWithText,
    // The Windows Sockets codes' texts, in the order of their codes.
    WsaInterruptedSystemCall,
    WsaBadFileNumber,
    WsaPermissionDenied,
    WsaBadAddress,
    WsaInvalidArgument,
    WsaTooManyOpenFiles,
    WsaOperationWouldBlock,
    WsaOperationNowInProgress,
    WsaOperationAlreadyInProgress,
    WsaSocketOperationOnNonSocket,
    WsaDestinationAddressRequired,
    WsaMessageTooLong,
    WsaProtocolWrongTypeForSocket,
    WsaBadProtocolOption,
    WsaProtocolNotSupported,
    WsaSocketTypeNotSupported,
    WsaOperationNotSupportedOnSocket,
    WsaProtocolFamilyNotSupported,
    WsaAddressFamilyNotSupported,
    WsaAddressAlreadyInUse,
    WsaCannotAssignRequestedAddress,
    WsaNetworkIsDown,
    WsaNetworkIsUnreachable,
    WsaNetDroppedConnectionOrReset,
    WsaSoftwareCausedConnectionAbort,
    WsaConnectionResetByPeer,
    WsaNoBufferSpaceAvailable,
    WsaSocketIsAlreadyConnected,
    WsaSocketIsNotConnected,
    WsaSocketShutDown,
    WsaTooManyReferences,
    WsaConnectionTimedOut,
    WsaConnectionRefused,
    WsaTooManyLevelsOfSymbolicLinks,
    WsaFileNameTooLong,
    WsaHostIsDown,
    WsaNoRouteToHost,
    WsaDirectoryNotEmpty,
    WsaTooManyProcesses,
    WsaNetworkSubsystemIsUnavailable,
    WsaWindowsSocketsVersionOutOfRange,
    WsaWindowsSocketsNotInitialised,
    WsaGracefulShutdownInProgress,
    WsaClassTypeNotFound,
    WsaHostNotFound,
    WsaNonAuthoritativeHostNotFound,
    WsaNonRecoverableError,
    WsaNoDataRecord,

    // --- The system's messages (system). ---

    // --- end of the wizard's texts ---

    // --- The unattended runs, their log, the usage text, the package and the entry point
    // (unattended, package, velsetup.cpp). ---
    HiddenMessage,

    // --- end of the unattended runs' texts ---

    Count
};

// The text as it is shown.
std::string_view Text(TextId id);

// The text with {1} ... {9} replaced by the parts given, in order: FillParts(Text(id), parts).
std::string Text(TextId id, std::initializer_list<std::string_view> parts);

// {1} ... {9} of a text replaced by the parts given. A place with no part given stays as
// written; a part is put in as it is, never read for places of its own.
std::string FillParts(std::string_view text, std::initializer_list<std::string_view> parts);

}  // namespace vel
