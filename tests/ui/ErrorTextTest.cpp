// The error box's full stop rule.

#include "ui/ErrorText.h"

#include <gtest/gtest.h>

namespace vel::ui {
namespace {

TEST(ErrorTextTest, FullStopOnlyAfterCharactersThatSortAfterIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"HTTP/1.1 404 Not Found", "HTTP/1.1 404 Not Found."},
        {"Read Timeout", "Read Timeout."},
        {"Socket Error # 11001\r\nHost not found.", "Socket Error # 11001\r\nHost not found."},
        {"Connection Closed Gracefully.", "Connection Closed Gracefully."},
        {"Failed to set data for 'test'", "Failed to set data for 'test'"},
        {"'80a' is not a valid integer value", "'80a' is not a valid integer value."},
        {"Подключение прошло успешно!", "Подключение прошло успешно!"},
        {"(код 5)", "(код 5)"},
        {"ошибка", "ошибка."},  // Cyrillic letters sort after "."
        {"HTTP/1.1 500 ", "HTTP/1.1 500 "},
        {"строка\r", "строка\r"},
        {"path/", "path/."},
        {"value 9", "value 9."},
        {"a-", "a-"},
        {"a,", "a,"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace vel::ui
