#include "system/Processes.h"

#include <windows.h>

#include <tlhelp32.h>

#include "system/Handle.h"

namespace vel {

std::vector<RunningProcess> OtherProcessesNamed(const std::wstring& fileName) {
    std::vector<RunningProcess> found;
    const HANDLE taken = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (taken == INVALID_HANDLE_VALUE) return found;
    const Handle snapshot(taken);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId() || lstrcmpiW(entry.szExeFile, fileName.c_str()) != 0) continue;
        RunningProcess process{.id = entry.th32ProcessID, .path = entry.szExeFile};
        if (const Handle opened(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)); opened) {
            wchar_t path[MAX_PATH * 2] = {};
            DWORD size = MAX_PATH * 2;
            if (QueryFullProcessImageNameW(opened.get(), 0, path, &size)) process.path.assign(path, size);
        }
        found.push_back(std::move(process));
    }
    return found;
}

JobStanding JobStandingOf(bool inJob, unsigned long limitFlags) {
    if (!inJob) return JobStanding::None;
    if ((limitFlags & (JOB_OBJECT_LIMIT_BREAKAWAY_OK | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK)) != 0) {
        return JobStanding::BreakawayAllowed;
    }
    return (limitFlags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) != 0 ? JobStanding::KeptAndEnded
                                                                  : JobStanding::KeptButSurvives;
}

JobStanding CurrentJobStanding() {
    BOOL inJob = FALSE;
    if (!IsProcessInJob(GetCurrentProcess(), nullptr, &inJob)) return JobStanding::None;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // The job of the calling process when no handle is given.
    if (inJob &&
        !QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof(limits), nullptr)) {
        return JobStanding::KeptButSurvives;
    }
    return JobStandingOf(inJob != FALSE, limits.BasicLimitInformation.LimitFlags);
}

}  // namespace vel
