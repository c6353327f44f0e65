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
