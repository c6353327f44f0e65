// The processes of the machine: the other copies of a program, and where this process stands
// towards a job object (decided on the job's limits, which Wine never sets).

#include "system/Processes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "support/Places.h"

namespace vel {
namespace {

TEST(JobStanding, DecidedOnTheJobsLimits) {
    const struct {
        bool inJob;
        unsigned long flags;
        JobStanding standing;
    } cases[] = {
        {false, 0, JobStanding::None},
        {false, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, JobStanding::None},
        {true, 0, JobStanding::KeptButSurvives},
        {true, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, JobStanding::KeptAndEnded},
        {true, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK, JobStanding::BreakawayAllowed},
        {true, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK,
         JobStanding::BreakawayAllowed},
        {true, JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, JobStanding::KeptAndEnded},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobStandingOf(c.inJob, c.flags), c.standing) << c.inJob << " " << std::hex << c.flags;
    }
    // The test runs in no job here.
    EXPECT_EQ(CurrentJobStanding(), JobStanding::None);
}

// The other copies of a program are found by its file name, with their full paths; never this one.
TEST(OtherProcesses, FoundByNameButNotThisOne) {
    const std::wstring self = test::ProgramPath();
    const std::wstring name = self.substr(self.find_last_of(L'\\') + 1);
    STARTUPINFOW startup{.cb = sizeof(startup)};
    PROCESS_INFORMATION started{};
    std::wstring commandLine = L"\"" + self + L"\" --gtest_filter=NoSuchTest.Ever --gtest_repeat=-1";
    ASSERT_TRUE(CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &started));
    const std::vector<RunningProcess> found = OtherProcessesNamed(name);
    TerminateProcess(started.hProcess, 0);
    WaitForSingleObject(started.hProcess, 5000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // Other tests of this program may run beside it: the one started here is among those found.
    bool startedFound = false;
    for (const RunningProcess& process : found) {
        EXPECT_NE(process.id, GetCurrentProcessId()) << "this process among the others";
        if (process.id != started.dwProcessId) continue;
        startedFound = true;
        EXPECT_EQ(lstrcmpiW(process.path.c_str(), self.c_str()), 0);
    }
    EXPECT_TRUE(startedFound);
}

}  // namespace
}  // namespace vel
