#pragma once
// One copy of the setup program at a time on the whole machine: a mutex held for as long as the
// object lives. A copy that crashed or was ended leaves its mutex abandoned, which the next copy
// takes over; nothing on disk can be left behind.
//
// The mutex lives in a private namespace whose boundary holds the Administrators group: only a
// process of the system account or of an administrator can make that namespace, and its
// descriptor, like the mutex's, lets nobody else in. So no other user's program can take the
// name first and keep every run out. A system without private namespaces (Wine has only stubs)
// gets the mutex under a global name instead; there a name that some other program made
// (refused to us, of another kind of object, or not owned by SYSTEM or Administrators) is never
// taken for a copy of ours: the run goes on without the lock and is told so.

#include <memory>
#include <optional>
#include <string>

namespace vel {

// The mutex's name, the same for every session, so that a run as the system account (a
// deployment tool, the Windows Installer package) and a person's wizard see each other: inside
// the private namespace "VelSetup", or as "Global\VelSetup.Running" where there is none.
inline constexpr const wchar_t* kSingleInstanceName = L"VelSetup.Running";

class PrivateNamespace;

class SingleInstance {
public:
    // The mutex taken when no other copy holds it (also when its holder ended without letting it
    // go); nothing when another copy of ours holds it. Raises an Error with the system's text
    // when the lock cannot be made at all.
    static std::optional<SingleInstance> TryAcquire(const std::wstring& name = kSingleInstanceName);

    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&&) = delete;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Whether the previous holder ended without letting the mutex go (a crash, a killed run).
    bool TookOverAbandoned() const { return abandoned_; }

    // Whether the run goes on without the lock: on a system without private namespaces, another
    // program holds the global name. Other copies of ours are then not kept out.
    bool NameHeldByAnotherProgram() const { return mutex_ == nullptr; }

private:
    SingleInstance(std::unique_ptr<PrivateNamespace> space, void* mutex, bool abandoned);
    std::unique_ptr<PrivateNamespace> namespace_;  // kept open while the mutex is held
    void* mutex_;
    bool abandoned_;
};

}  // namespace vel
