#include "system/InstallerLock.h"

#include <windows.h>

#include "system/Clock.h"
#include "system/Handle.h"

namespace vel {
namespace {

constexpr DWORD kMutantQueryState = 0x0001;  // MUTANT_QUERY_STATE

// ntdll's MUTANT_BASIC_INFORMATION: the count is 1 while nobody holds the mutex.
struct MutantBasicInformation {
    LONG currentCount;
    BOOLEAN ownedByCaller;
    BOOLEAN abandonedState;
};
using QueryMutant = LONG(NTAPI*)(HANDLE mutant, int informationClass, void* information, ULONG length, ULONG* returned);

// Whether the lock is held by someone, read without taking it: taking it even for an instant
// can make an installation that starts at that moment fail with 1618. A lock whose state cannot
// be read counts as held.
bool Held(HANDLE lock) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query =
        ntdll ? reinterpret_cast<QueryMutant>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryMutant")))
              : nullptr;
    MutantBasicInformation state{};
    if (!query || query(lock, 0, &state, sizeof(state), nullptr) < 0) return true;
    return state.currentCount <= 0 && !state.abandonedState;
}

}  // namespace

bool WaitUntilInstallerIdle(std::chrono::milliseconds timeout, const std::wstring& lockName) {
    return RetryFor(timeout, std::chrono::seconds(1), [&] {
        const Handle lock(OpenMutexW(kMutantQueryState, FALSE, lockName.c_str()));
        if (!lock && GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        // There and held, or not ours to look into (or no such name space): looked at again in a while.
        return lock && !Held(lock.get());
    });
}

}  // namespace vel
