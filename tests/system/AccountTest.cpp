// Whose desktop the person at the desk sees: the desktop shell's account against the program's.

#include "system/Account.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

TEST(Account, TheShellRunsAsAnotherAccountOnlyWhenBothAreKnownAndDiffer) {
    const std::wstring user = L"S-1-5-21-1004336348-1177238915-682003330-1001";
    const std::wstring admin = L"S-1-5-21-1004336348-1177238915-682003330-500";
    const struct {
        const char* note;
        std::wstring shell, own;
        bool another;
    } cases[] = {
        {"a standard user at the desk, the wizard elevated as an administrator", user, admin, true},
        {"the person at the desk elevated their own account", user, user, false},
        {"no shell on this desktop", L"", admin, false},
        {"the program's own account unread", user, L"", false},
        {"the shell as the system account (a kiosk shell)", L"S-1-5-18", admin, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(ShellRunsAsAnotherAccount(c.shell, c.own), c.another);
    }
}

}  // namespace
}  // namespace vel
