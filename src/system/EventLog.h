#pragma once
// Events in the system's Application log, which consoles and event collectors read from each
// workstation without a file share. The header needs no windows.h.

#include <functional>
#include <string>
#include <vector>

namespace vel {

enum class EventLevel { Information, Warning, Error };

// Writes one event into the Application log under the source `source` (RegisterEventSourceW,
// ReportEventW): of `level`, with event id `id`, no category and no user, `text` as its one
// insertion string. No message file is registered for the source: the event viewer shows its
// note that the description was not found, followed by the text itself. Raises vel::Error with
// the system's text when the log cannot be opened or the event is not written.
void WriteApplicationEvent(const std::wstring& source, EventLevel level, unsigned long id, const std::wstring& text);

// What ReportEventW is asked, for tests: the source as registered, the event type
// (EVENTLOG_SUCCESS, EVENTLOG_WARNING_TYPE, ...), category, id, the insertion strings, whether a
// user's SID went along, and the size of the raw data.
struct EventLogCall {
    std::wstring source;
    unsigned short type = 0;
    unsigned short category = 0;
    unsigned long id = 0;
    std::vector<std::wstring> strings;
    bool withUser = false;
    unsigned long dataSize = 0;
};

// For tests: every later event goes to `writing` instead of the system, which returns the
// system error code that the write would have ended with (0: written). An empty function
// gives the events back to the system.
using EventLogWriting = std::function<unsigned long(const EventLogCall& call)>;
void WriteEventsThrough(EventLogWriting writing);

}  // namespace vel
