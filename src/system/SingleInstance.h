#pragma once
// One copy of the setup program at a time on the whole machine: a named mutex in the global
// namespace, held for as long as the object lives. A copy that crashed or was ended leaves its
// mutex abandoned, which the next copy takes over; nothing on disk can be left behind.

#include <optional>
#include <string>

namespace vel {

// The mutex's name, the same for every session ("Global\..."), so that a run as the system
// account (a deployment tool, the Windows Installer package) and a person's wizard see each other.
inline constexpr const wchar_t* kSingleInstanceName = L"Global\\VelSetup.Running";

class SingleInstance {
public:
    // The mutex taken when no other copy holds it (also when its holder ended without letting it
    // go); nothing when another copy holds it, or made it and keeps it from this account.
    // Raises an Error with the system's text when the mutex cannot be made at all.
    static std::optional<SingleInstance> TryAcquire(const std::wstring& name = kSingleInstanceName);

    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&&) = delete;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Whether the previous holder ended without letting the mutex go (a crash, a killed run).
    bool TookOverAbandoned() const { return abandoned_; }

private:
    SingleInstance(void* mutex, bool abandoned) : mutex_(mutex), abandoned_(abandoned) {}
    void* mutex_;
    bool abandoned_;
};

}  // namespace vel
