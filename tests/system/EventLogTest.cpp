// Events in the Application log: what ReportEventW is asked (through the seam), and the real
// call, which Wine takes without keeping the event.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <windows.h>

#include "support/MessageOf.h"
#include "system/EventLog.h"
#include "texts/Texts.h"

namespace vel {
namespace {

TEST(EventLog, OneEventWithItsTextAsTheOneInsertionString) {
    const struct {
        EventLevel level;
        unsigned short type;
    } cases[] = {{EventLevel::Information, EVENTLOG_INFORMATION_TYPE},
                 {EventLevel::Warning, EVENTLOG_WARNING_TYPE},
                 {EventLevel::Error, EVENTLOG_ERROR_TYPE}};
    for (const auto& c : cases) {
        std::optional<EventLogCall> recorded;
        WriteEventsThrough([&](const EventLogCall& call) {
            EXPECT_FALSE(recorded) << "more than one event";
            recorded = call;
            return 0ul;
        });
        WriteApplicationEvent(L"Vel Setup", c.level, 1005, L"текст; журнал: C:\\x.log");
        WriteEventsThrough(nullptr);
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->source, L"Vel Setup");
        EXPECT_EQ(recorded->type, c.type);
        EXPECT_EQ(recorded->category, 0);
        EXPECT_EQ(recorded->id, 1005ul);
        EXPECT_EQ(recorded->strings, std::vector<std::wstring>{L"текст; журнал: C:\\x.log"});
        EXPECT_FALSE(recorded->withUser);
        EXPECT_EQ(recorded->dataSize, 0ul);
    }
}

TEST(EventLog, AWriteTheSystemRefusesIsAnError) {
    WriteEventsThrough([](const EventLogCall&) { return static_cast<unsigned long>(ERROR_LOG_FILE_FULL); });
    const std::string message =
        test::MessageOf([] { WriteApplicationEvent(L"Vel Setup", EventLevel::Error, 1001, L"x"); }, "(written)");
    WriteEventsThrough(nullptr);
    EXPECT_TRUE(message.starts_with(Text(TextId::EventNotWritten, {""}))) << message;
}

// The system's own call. Wine registers any source (a handle of its own making) and takes the
// event without keeping it: ReportEventW succeeds and the text goes only to Wine's debug channel
// "eventlog". On Windows the event is in the Application log.
TEST(EventLog, TheSystemTakesTheEvent) {
    EXPECT_NO_THROW(
        WriteApplicationEvent(L"Vel Setup", EventLevel::Information, 1000, L"Vel Setup: проверка журнала событий"));
}

}  // namespace
}  // namespace vel
