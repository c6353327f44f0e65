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

    // --- The installation's steps (install, settings, web). ---

    // --- The system's messages (system). ---
    SystemErrorUnnamed,
    LinkedFileRefused,
    FileWithOtherNamesRefused,
    ForeignOwnedFileRefused,
    TextFileTooLarge,
    StandardInputUnreadable,
    StandardInputTooLarge,
    EventNotWritten,
    EventSourceNotOpened,
    NamespaceBoundaryNotCreated,
    NamespaceBoundaryNotSet,
    NamespaceNotCreated,
    NamespaceNotOpened,
    NamespaceNeitherCreatedNorOpened,
    SingleInstanceCheckFailed,

    // --- end of the wizard's texts ---

    // --- The unattended runs, their log, the usage text, the package and the entry point
    // (unattended, package, velsetup.cpp). ---
    HiddenMessage,
    // The switches, the answers file and the list of switches.
    UsageText,
    PlaceholderFile,
    PlaceholderFolder,
    PlaceholderMinutes,
    PlaceholderCode,
    PlaceholderPassword,
    PlaceholderYesNo,
    PlaceholderAddress,
    PlaceholderPort,
    PlaceholderLogin,
    PlaceholderAnyValue,
    LabelledProblem,
    SwitchLabel,
    ArgumentLabel,
    ConfigLineLabel,
    ConfigKeyLabel,
    SwitchWantsYesOrNo,
    SwitchPortOutOfRange,
    SwitchFolderHasQuote,
    SwitchFolderHasBadCharacters,
    SwitchFolderNotFullPath,
    SwitchDeadlineOutOfRange,
    SwitchGivenTwice,
    SwitchProxyAddressMalformed,
    SwitchNoValue,
    SwitchNoValueWanted,
    SwitchStrayArgument,
    SwitchTakesNoValue,
    SwitchUnknown,
    SwitchOnlyWithSilent,
    SwitchNotWithDriverAfter,
    SwitchNotWithUninstall,
    ConfigSectionUnclosed,
    ConfigSectionUnknown,
    ConfigSectionTwice,
    ConfigNoEqualsSign,
    ConfigKeyUnknown,
    ConfigKeyOutsideSection,
    // The run: its answers, its log and its boxes.
    ConfirmUninstall,
    AnotherCopyRuns,
    SwitchesRefusedBox,
    StandardErrorLine,
    LogRunEnded,
    LogNotOpened,
    LogFolderForeign,
    LogFolderIsLink,
    LogFolderNotMade,
    WithReason,
    LogPreviousCopyAbandoned,
    LogLockNameTaken,
    AnswersFileForeign,
    AnswersFileOwnerUnknown,
    AnswersFileFault,
    AnswersFileNotFound,
    PackageAnswersFileFault,
    PackagePropertiesFault,
    LogNone,
    LogAnswersFromFile,
    LogNoAnswersFileBesidePackage,
    LogNoAnswersFile,
    LogAnswersFromPackage,
    LogAnswersFromCommandLine,
    LogNobodyToConfirm,
    LogUninstallCancelled,
    UninstalledBox,
    UninstalledAfterRestartBox,
    UninstallIncompleteBox,
    // The install's steps.
    AnswerCodeMissing,
    AnswerPasswordMissing,
    AnswerFrontDeskMissing,
    AnswerInstallFolderAndParentMissing,
    LogAnswers,
    LogAnswersProxyLogin,
    LogYes,
    LogNo,
    LogRegistryChecked,
    OldServiceFound,
    CurrentServiceFound,
    ServiceFoundWantsSwitch,
    LogServiceRemovedLater,
    LogServiceNotFound,
    LogOwnServiceFound,
    LogAnswersStored,
    ServiceNotStopped,
    LogServiceStoppedForUpdate,
    ServiceNotRemoved,
    LogServiceRemoved,
    StepTimedOut,
    StepEnded,
    DriverNotStarted,
    LogDriverHandedOver,
    LogInstalledProgramRecorded,
    LogEntryKeptByPackage,
    EarlierEntryNotRemoved,
    LogEarlierEntryRemoved,
    LogInstallFolderMade,
    LogPackageFetched,
    LogInstallFolderProtected,
    LogInstallFolderAlreadyProtected,
    LogReplacing,
    LogPackagePlaced,
    DurationMinutes,
    DurationSeconds,
    DeadlinePassed,
    LogWriteTestKeyRemoved,
    DriverRestartNeededNote,
    DriverRestartStartedNote,
    DriverInstallerBusyNote,
    // The driver after the package.
    LogDriverWaitsForPackage,
    DriverWaitedTooLong,
    LogDriverInstalling,
    LogDriverInstallerBusyWaiting,
    // The uninstall's steps.
    LogVelServiceNotFound,
    LogServiceStays,
    LogServiceStoppedAndRemoved,
    LogFileDeleted,
    LogFileNotDeleted,
    LogRunningCopyDeletedOnRestart,
    LogRunningCopyMovedAway,
    LogRunningCopyStays,
    PackageRemovalCommand,
    LogHandedToPackage,
    LogMsiexecNotStarted,
    LogMsiexecStillRuns,
    LogMsiexecEnded,
    LogMsiexecFailed,
    LogPackageProgramStays,
    LogPackageProgramDeletedOnRestart,
    LogPackageProgramMovedAway,
    LogFolderDeleted,
    LogInstallFolderNotRecorded,
    LogInstallFolderIs,
    LogSettingsKeptForRetry,
    LogSettingsNotDeleted,
    LogSettingsDeleted,
    LogSettingsAlreadyGone,
    LogEntryNotDeleted,
    LogEntryDeleted,
    LogEntryAlreadyGone,
    LogFolderKept,
    // The run's event in the Application log.
    EventText,
    EventLogPath,
    EventNoLog,
    EventRunInstall,
    EventRunUninstall,
    EventRunRefused,
    EventDone,
    EventUnexpected,
    EventBadSwitches,
    EventNoRegistryAccess,
    EventServiceFound,
    EventNoConnection,
    EventLoginRefused,
    EventPackageFailed,
    EventScriptFailed,
    EventShortcutFailed,
    EventUninstallIncomplete,
    EventCancelled,
    EventAnotherInstallation,
    EventRestartStarted,
    EventRestartNeeded,
    EventPackageNotRemoved,
    EventDeadlinePassed,
    // The package's action, in the installer's log.
    PackagePipeFailed,
    PackageProgramNotStarted,
    PackageDataRepeated,
    PackageDataIncomplete,
    PackageReplacedByAnother,
    PackagePropertyHasLineBreak,
    PackageRestartNeeded,
    PackageInstallFailed,
    PackageUninstallFailed,
    // The entry point.
    AnotherCopyBox,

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
