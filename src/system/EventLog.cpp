#include "system/EventLog.h"

#include <windows.h>

#include <memory>
#include <type_traits>

#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

EventLogWriting& Writing() {
    static EventLogWriting writing;
    return writing;
}

WORD TypeOf(EventLevel level) {
    switch (level) {
    case EventLevel::Information: return EVENTLOG_INFORMATION_TYPE;
    case EventLevel::Warning: return EVENTLOG_WARNING_TYPE;
    case EventLevel::Error: return EVENTLOG_ERROR_TYPE;
    }
    return EVENTLOG_ERROR_TYPE;
}

struct EventSourceCloser {
    void operator()(HANDLE source) const { DeregisterEventSource(source); }
};
using EventSource = std::unique_ptr<std::remove_pointer_t<HANDLE>, EventSourceCloser>;

[[noreturn]] void RaiseNotWritten(DWORD error) {
    throw Error(Text(TextId::EventNotWritten, {SystemErrorText(error, false)}));
}

}  // namespace

void WriteApplicationEvent(const std::wstring& source, EventLevel level, unsigned long id, const std::wstring& text) {
    const EventLogCall call{source, TypeOf(level), 0, id, {text}, false, 0};
    if (Writing()) {
        if (const unsigned long error = Writing()(call)) RaiseNotWritten(error);
        return;
    }
    const EventSource handle(RegisterEventSourceW(nullptr, call.source.c_str()));
    if (!handle) {
        const DWORD error = GetLastError();
        throw Error(Text(TextId::EventSourceNotOpened, {Narrow(source), SystemErrorText(error, false)}));
    }
    const wchar_t* strings[] = {text.c_str()};
    if (!ReportEventW(handle.get(), call.type, call.category, call.id, nullptr, 1, 0, strings, nullptr)) {
        RaiseNotWritten(GetLastError());
    }
}

void WriteEventsThrough(EventLogWriting writing) { Writing() = std::move(writing); }

}  // namespace vel
