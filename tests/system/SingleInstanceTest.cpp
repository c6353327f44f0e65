// One copy at a time: the lock's namespace, made or opened as the copies race for it, and the
// global name that a system without private namespaces falls back to, which any program can
// take first and which must then never read as a copy of ours running.

#include "system/SingleInstance.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/Error.h"
#include "system/PrivateNamespace.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// --- The namespace's steps, against scripted system calls --------------------------------

// What one scripted call answers: a handle (or none) and the error it leaves.
struct Answer {
    bool succeeds;
    DWORD error;
};

struct Script {
    Answer boundary{true, ERROR_SUCCESS};
    std::deque<Answer> creates, opens;
    // What the calls saw.
    std::vector<std::string> calls;
    bool administratorsInBoundary = false;
    PSECURITY_DESCRIPTOR security = nullptr;
    int boundariesDeleted = 0;
    std::vector<ULONG> closeFlags;
    std::vector<DWORD> pauses;
};
Script* script = nullptr;

HANDLE Fake(int value) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value)); }

// Answers the next scripted call of its kind; an unscripted one fails loudly.
HANDLE Next(std::deque<Answer>& answers, const char* name, int handle) {
    script->calls.push_back(name);
    if (answers.empty()) {
        ADD_FAILURE() << "an unscripted call: " << name;
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    SetLastError(answer.error);
    return answer.succeeds ? Fake(handle) : nullptr;
}

const PrivateNamespace::Calls kScripted{
    [](LPCWSTR, ULONG) -> HANDLE {
        script->calls.push_back("boundary");
        SetLastError(script->boundary.error);
        return script->boundary.succeeds ? Fake(1) : nullptr;
    },
    [](HANDLE* boundary, PSID sid) -> BOOL {
        script->calls.push_back("sid");
        script->administratorsInBoundary = *boundary == Fake(1) && IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
        return TRUE;
    },
    [](HANDLE boundary) {
        EXPECT_EQ(boundary, Fake(1));
        ++script->boundariesDeleted;
    },
    [](LPSECURITY_ATTRIBUTES attributes, LPVOID, LPCWSTR alias) -> HANDLE {
        EXPECT_STREQ(alias, L"VelTest");
        script->security = attributes ? attributes->lpSecurityDescriptor : nullptr;
        return Next(script->creates, "create", 2);
    },
    [](LPVOID, LPCWSTR alias) -> HANDLE {
        EXPECT_STREQ(alias, L"VelTest");
        return Next(script->opens, "open", 3);
    },
    [](HANDLE space, ULONG flags) -> BOOLEAN {
        EXPECT_TRUE(space == Fake(2) || space == Fake(3));
        script->closeFlags.push_back(flags);
        return TRUE;
    },
    [](DWORD milliseconds) {
        script->calls.push_back("pause");
        script->pauses.push_back(milliseconds);
    },
};

// Whether a message is one of the namespace's failures, which all say what they were checking.
bool IsNamespaceFailure(const std::string& message) {
    for (const TextId failure :
         {TextId::NamespaceBoundaryNotCreated, TextId::NamespaceBoundaryNotSet, TextId::NamespaceNotCreated,
          TextId::NamespaceNotOpened, TextId::NamespaceNeitherCreatedNorOpened}) {
        if (message.starts_with(Text(failure, {""}))) return true;
    }
    return false;
}

const Answer kDone{true, ERROR_SUCCESS};
const Answer kExists{false, ERROR_ALREADY_EXISTS};

struct NamespaceCase {
    const char* name;
    Answer boundary;
    std::deque<Answer> creates, opens;
    enum { Made, Opened, None, Raises } outcome;
    std::vector<std::string> calls;
};

void PrintTo(const NamespaceCase& c, std::ostream* out) { *out << c.name; }

class PrivateNamespaceSteps : public testing::TestWithParam<NamespaceCase> {};

TEST_P(PrivateNamespaceSteps, MakeOrOpenAsTheCopiesRace) {
    const NamespaceCase& c = GetParam();
    Script steps{c.boundary, c.creates, c.opens};
    script = &steps;
    int security = 0;
    std::unique_ptr<PrivateNamespace> space;
    bool raised = false;
    try {
        space = PrivateNamespace::OpenOrCreate(L"VelTest", &security, kScripted);
    } catch (const Error& error) {
        raised = true;
        EXPECT_TRUE(IsNamespaceFailure(error.Message())) << error.Message();
    }
    EXPECT_EQ(steps.calls, c.calls);
    EXPECT_EQ(raised, c.outcome == NamespaceCase::Raises);
    EXPECT_EQ(space != nullptr, c.outcome == NamespaceCase::Made || c.outcome == NamespaceCase::Opened);
    if (space) {
        EXPECT_EQ(space->Made(), c.outcome == NamespaceCase::Made);
        EXPECT_TRUE(steps.administratorsInBoundary) << "the boundary lacks the Administrators group";
        EXPECT_EQ(steps.security, &security) << "made without the lock's descriptor";
        EXPECT_TRUE(steps.closeFlags.empty());
        space.reset();
        // Closed once, and never destroyed under the other copies that have it open.
        EXPECT_EQ(steps.closeFlags, std::vector<ULONG>{0});
    }
    // The boundary is the caller's memory: freed however it went, once it was made.
    EXPECT_EQ(steps.boundariesDeleted, c.boundary.succeeds ? 1 : 0);
    script = nullptr;
}

std::vector<std::string> Calls(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateNamespaceSteps,
    testing::Values(
        NamespaceCase{"MadeFirst", kDone, {kDone}, {}, NamespaceCase::Made, Calls({"boundary", "sid", "create"})},
        NamespaceCase{"MadeByAnotherCopy",
                      kDone,
                      {kExists},
                      {kDone},
                      NamespaceCase::Opened,
                      Calls({"boundary", "sid", "create", "open"})},
        NamespaceCase{"DuplicateName",
                      kDone,
                      {{false, ERROR_DUP_NAME}},
                      {kDone},
                      NamespaceCase::Opened,
                      Calls({"boundary", "sid", "create", "open"})},
        // Its last holder closed it between our two calls: made again, not given up.
        NamespaceCase{"GoneBeforeOpened",
                      kDone,
                      {kExists, kDone},
                      {{false, ERROR_FILE_NOT_FOUND}},
                      NamespaceCase::Made,
                      Calls({"boundary", "sid", "create", "open", "pause", "create"})},
        NamespaceCase{"GoneTwice",
                      kDone,
                      {kExists, kExists, kDone},
                      {{false, ERROR_PATH_NOT_FOUND}, {false, ERROR_FILE_NOT_FOUND}},
                      NamespaceCase::Made,
                      Calls({"boundary", "sid", "create", "open", "pause", "create", "open", "pause", "create"})},
        // Wine: the boundary call is a stub that says nothing; the namespace calls, which would
        // end the process there, are never made.
        NamespaceCase{
            "NoNamespacesOnThisSystem", {false, ERROR_SUCCESS}, {}, {}, NamespaceCase::None, Calls({"boundary"})},
        NamespaceCase{"NamespaceCallsNotImplemented",
                      {false, ERROR_CALL_NOT_IMPLEMENTED},
                      {},
                      {},
                      NamespaceCase::None,
                      Calls({"boundary"})},
        NamespaceCase{
            "BoundaryNotMade", {false, ERROR_NOT_ENOUGH_MEMORY}, {}, {}, NamespaceCase::Raises, Calls({"boundary"})},
        // Not within the boundary (no administrator) or not let in: an error, never "another copy".
        NamespaceCase{"CreateRefused",
                      kDone,
                      {{false, ERROR_ACCESS_DENIED}},
                      {},
                      NamespaceCase::Raises,
                      Calls({"boundary", "sid", "create"})},
        NamespaceCase{"OpenRefused",
                      kDone,
                      {kExists},
                      {{false, ERROR_ACCESS_DENIED}},
                      NamespaceCase::Raises,
                      Calls({"boundary", "sid", "create", "open"})}),
    [](const testing::TestParamInfo<NamespaceCase>& info) { return std::string(info.param.name); });

TEST(PrivateNamespaceRace, ThatNeverSettlesEndsInAnError) {
    Script steps;
    for (int i = 0; i < 100; ++i) {
        steps.creates.push_back(kExists);
        steps.opens.push_back({false, ERROR_FILE_NOT_FOUND});
    }
    script = &steps;
    int security = 0;
    try {
        PrivateNamespace::OpenOrCreate(L"VelTest", &security, kScripted);
        ADD_FAILURE() << "a race that never settles did not end";
    } catch (const Error& error) {
        // The system's own answer, for the log and the box.
        EXPECT_EQ(error.Message(),
                  Text(TextId::NamespaceNeitherCreatedNorOpened, {SystemErrorText(ERROR_FILE_NOT_FOUND, false)}));
    }
    EXPECT_LT(steps.creates.size(), 100u);
    EXPECT_EQ(steps.boundariesDeleted, 1);
    // A pause before every round but the first, each longer than the one before, bounded in all.
    ASSERT_EQ(steps.pauses.size(), 100u - steps.creates.size() - 1);
    for (std::size_t i = 1; i < steps.pauses.size(); ++i) EXPECT_GT(steps.pauses[i], steps.pauses[i - 1]);
    DWORD total = 0;
    for (const DWORD pause : steps.pauses) total += pause;
    EXPECT_GE(total, 500u);
    EXPECT_LE(total, 5000u);
    script = nullptr;
}

// --- The lock itself, as this system gives it ---------------------------------------------

std::wstring UniqueName(const wchar_t* what) {
    return std::wstring(L"VelTest.") + what + L"." + std::to_wstring(GetCurrentProcessId());
}

struct LocalMemory {
    void* memory = nullptr;
    ~LocalMemory() { LocalFree(memory); }
};

struct OwnedHandle {
    HANDLE handle;
    ~OwnedHandle() {
        if (handle) CloseHandle(handle);
    }
};

// This account's SID as text.
std::wstring OwnSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    const OwnedHandle owned{token};
    BYTE buffer[256] = {};
    DWORD size = 0;
    LocalMemory text;
    if (!GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size) ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid,
                                reinterpret_cast<LPWSTR*>(&text.memory))) {
        return {};
    }
    return static_cast<const wchar_t*>(text.memory);
}

// Taken on a thread that then ends, as by another copy (a mutex lets its own holder in again);
// one that it got is left abandoned, as by a copy that crashed.
std::optional<SingleInstance> OnAnotherThread(const std::wstring& name) {
    std::optional<SingleInstance> result;
    std::exception_ptr failure;
    std::thread([&] {
        try {
            if (auto got = SingleInstance::TryAcquire(name)) result.emplace(std::move(*got));
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure) std::rethrow_exception(failure);
    return result;
}

bool HasPrivateNamespaces() {
    const HANDLE boundary = CreateBoundaryDescriptorW(L"VelTest", 0);
    if (boundary) DeleteBoundaryDescriptor(boundary);
    return boundary != nullptr;
}

// What another user's program leaves under the global name, held for the test's length.
struct Squatter {
    const char* name;
    enum { Mutex, Event } kind;
    const wchar_t* security;  // %OWN% stands for this account's SID
};

HANDLE Squat(const Squatter& squatter, const std::wstring& globalName) {
    std::wstring sddl = squatter.security;
    if (const std::size_t own = sddl.find(L"%OWN%"); own != std::wstring::npos) sddl.replace(own, 5, OwnSid());
    LocalMemory descriptor;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor.memory,
                                                                     nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.memory, FALSE};
    return squatter.kind == Squatter::Mutex ? CreateMutexW(&attributes, TRUE, globalName.c_str())
                                            : CreateEventW(&attributes, TRUE, FALSE, globalName.c_str());
}

void PrintTo(const Squatter& squatter, std::ostream* out) { *out << squatter.name; }

class GlobalNameSquatted : public testing::TestWithParam<Squatter> {};

// On this system (Wine) the lock falls back to the global name; a program that took it first,
// whichever way, never makes a run stop as if a copy of ours ran.
TEST_P(GlobalNameSquatted, NeverReadsAsAnotherCopyRunning) {
    if (HasPrivateNamespaces())
        GTEST_SKIP() << "the lock lives in its private namespace here, out of the squatter's reach";
    const std::wstring name = UniqueName(L"Squatted");
    const OwnedHandle squatted{Squat(GetParam(), L"Global\\" + name)};
    ASSERT_NE(squatted.handle, nullptr) << GetLastError();
    try {
        const std::optional<SingleInstance> instance = OnAnotherThread(name);
        ASSERT_TRUE(instance.has_value()) << "the squatter's name read as another copy running";
        EXPECT_TRUE(instance->NameHeldByAnotherProgram());
        EXPECT_FALSE(instance->TookOverAbandoned());
    } catch (const Error& error) {
        FAIL() << "the squatter's name stopped the run: " << error.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(Squatters, GlobalNameSquatted,
                         testing::Values(
                             // Held, and nobody let in (the system answers "access denied").
                             Squatter{"MutexWithAnEmptyAccessList", Squatter::Mutex, L"D:P"},
                             // Held, open to everyone, but owned by the squatter's account.
                             Squatter{"MutexOfAnotherOwner", Squatter::Mutex, L"O:%OWN%D:P(A;;GA;;;WD)"},
                             // Another kind of object under the name.
                             Squatter{"Event", Squatter::Event, L"D:P(A;;GA;;;WD)"}),
                         [](const testing::TestParamInfo<Squatter>& info) { return std::string(info.param.name); });

// Copies of ours still keep each other out, and one that ended holding the lock leaves it to the
// next; the mutex they share is owned by Administrators and open to SYSTEM and them only.
TEST(SingleInstanceLock, CopiesExcludeEachOtherAndTakeOverAnAbandonedOne) {
    const std::wstring name = UniqueName(L"Ours");
    {
        const std::optional<SingleInstance> first = OnAnotherThread(name);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(first->NameHeldByAnotherProgram());
        // The thread that took it is gone: the mutex is abandoned, as by a crashed copy.
        const std::optional<SingleInstance> second = SingleInstance::TryAcquire(name);
        ASSERT_TRUE(second.has_value());
        EXPECT_TRUE(second->TookOverAbandoned());
        EXPECT_FALSE(second->NameHeldByAnotherProgram());

        // Held by this thread now: another one is kept out.
        EXPECT_FALSE(OnAnotherThread(name).has_value()) << "two copies ran at once";

        if (!HasPrivateNamespaces()) {
            const OwnedHandle mutex{OpenMutexW(READ_CONTROL, FALSE, (L"Global\\" + name).c_str())};
            ASSERT_NE(mutex.handle, nullptr) << GetLastError();
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            ASSERT_EQ(
                GetSecurityInfo(mutex.handle, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &descriptor),
                ERROR_SUCCESS);
            LocalMemory held{descriptor}, text;
            ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
                descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                reinterpret_cast<LPWSTR*>(&text.memory), nullptr));
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(text.memory)), L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)");
        }
    }
    // Let go: the next copy takes it afresh.
    const std::optional<SingleInstance> next = SingleInstance::TryAcquire(name);
    ASSERT_TRUE(next.has_value());
    EXPECT_FALSE(next->TookOverAbandoned());
}

}  // namespace
}  // namespace vel
