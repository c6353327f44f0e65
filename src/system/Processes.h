#pragma once
// The processes running on the machine, as far as the running account may see them.

#include <string>
#include <vector>

namespace vel {

struct RunningProcess {
    unsigned long id = 0;
    std::wstring path;  // the program's full path; its file name alone when the system does not tell
};

// Every process but this one whose program's file name is `fileName` (case aside).
std::vector<RunningProcess> OtherProcessesNamed(const std::wstring& fileName);

// Where this process stands towards a job object (Windows Installer may run a package's actions
// in one), for a process it starts that must outlive it.
enum class JobStanding {
    None,              // in no job
    BreakawayAllowed,  // in one that lets a process be started outside it
    KeptButSurvives,   // started inside it, which does not end its processes when it is closed
    KeptAndEnded,      // started inside it, and ended with it when it is closed
};

// The standing of a process in a job (`inJob`) with these limit flags (JOBOBJECT_BASIC_LIMIT_
// INFORMATION's LimitFlags). Plain logic, for tests.
JobStanding JobStandingOf(bool inJob, unsigned long limitFlags);

// This process's standing; None when the system cannot tell whether it is in a job, and
// KeptButSurvives when it is in one whose limits cannot be read (started as before, and said).
JobStanding CurrentJobStanding();

}  // namespace vel
