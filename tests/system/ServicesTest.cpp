// Services through Wine's real service manager: a service stopped and deleted, one that other
// running services depend on, one that a program holds open, and a command line put in quotes.
// Each case registers services of its own, named for the test process, and removes them.

#include "system/Services.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "support/Places.h"
#include "system/Handle.h"
#include "system/WideText.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

using Service = ServiceHandle;

class ServicesTest : public testing::Test {
protected:
    ServicesTest() : manager_(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {
        program_ = Widen("Z:" SLOW_SERVICE_PATH);
        for (auto& ch : program_) ch = ch == L'/' ? L'\\' : ch;
    }
    ~ServicesTest() override {
        for (const std::wstring& name : made_) {
            if (const Service service{OpenServiceW(manager_.get(), name.c_str(), SERVICE_ALL_ACCESS)}) {
                SERVICE_STATUS status{};
                ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
                DeleteService(service.get());
            }
        }
    }

    std::wstring Name(const wchar_t* what) const {
        return std::wstring(L"VelTest") + what + std::to_wstring(GetCurrentProcessId());
    }

    // A service of the slow test program that stops at once when asked; started when `start`.
    Service Make(const std::wstring& name, const std::wstring& commandLine, bool start,
                 const wchar_t* dependsOn = nullptr) {
        std::wstring dependencies = dependsOn != nullptr ? std::wstring(dependsOn) + L'\0' : std::wstring();
        Service made(CreateServiceW(manager_.get(), name.c_str(), (name + L" display").c_str(), SERVICE_ALL_ACCESS,
                                    SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                    commandLine.c_str(), nullptr, nullptr,
                                    dependsOn != nullptr ? dependencies.c_str() : nullptr, nullptr, nullptr));
        EXPECT_TRUE(made) << GetLastError();
        made_.push_back(name);
        if (made && start) {
            EXPECT_TRUE(StartServiceW(made.get(), 0, nullptr)) << GetLastError();
            EXPECT_TRUE(WaitFor(name, SERVICE_RUNNING));
        }
        return made;
    }
    std::wstring SlowServiceCommand(const std::wstring& name) const { return L"\"" + program_ + L"\" " + name + L" 0"; }

    DWORD State(const std::wstring& name) const {
        const Service service(OpenServiceW(manager_.get(), name.c_str(), SERVICE_QUERY_STATUS));
        SERVICE_STATUS status{};
        if (!service || !QueryServiceStatus(service.get(), &status)) return 0;
        return status.dwCurrentState;
    }
    bool WaitFor(const std::wstring& name, DWORD state) const {
        for (const auto end = std::chrono::steady_clock::now() + 20s; State(name) != state;) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    bool Registered(const std::wstring& name) const {
        return Service(OpenServiceW(manager_.get(), name.c_str(), SERVICE_QUERY_STATUS)) != nullptr;
    }
    // The command line as the registry keeps it, where the system starts the service from.
    static std::wstring ImagePath(const std::wstring& name) {
        wchar_t value[1024] = {};
        DWORD size = sizeof value;
        const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\" + name;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"ImagePath",
                         RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value, &size) != ERROR_SUCCESS) {
            return L"<none>";
        }
        return value;
    }

    Service manager_;
    std::wstring program_;
    std::vector<std::wstring> made_;
};

TEST_F(ServicesTest, ARunningServiceIsStoppedAndDeleted) {
    const std::wstring name = Name(L"Plain");
    Make(name, SlowServiceCommand(name), true);
    EXPECT_EQ(StopServiceNamed(name, 20s).kind, ServiceOutcome::Kind::Done);
    EXPECT_EQ(State(name), DWORD(SERVICE_STOPPED));
    EXPECT_EQ(DeleteServiceNamed(name, 3s).kind, ServiceOutcome::Kind::Done);
    EXPECT_FALSE(Registered(name));
    // Not there at all: nothing to do.
    EXPECT_EQ(StopServiceNamed(name, 1s).kind, ServiceOutcome::Kind::Done);
    EXPECT_EQ(DeleteServiceNamed(name, 1s).kind, ServiceOutcome::Kind::Done);
}

// A service that someone holds open (the services console, a monitoring agent) stays in the
// manager's database once deleted: said as such at once, and gone once that handle closes.
TEST_F(ServicesTest, AServiceHeldOpenIsMarkedForDeletion) {
    const std::wstring name = Name(L"Held");
    Make(name, SlowServiceCommand(name), false);
    Service held(OpenServiceW(manager_.get(), name.c_str(), SERVICE_QUERY_STATUS));
    ASSERT_TRUE(held);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(DeleteServiceNamed(name, 1s).kind, ServiceOutcome::Kind::MarkedForDeletion);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    // Asked again while still held: the manager's own answer says the same.
    EXPECT_EQ(DeleteServiceNamed(name, 0s).kind, ServiceOutcome::Kind::MarkedForDeletion);
    held.reset();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(Registered(name)) << "the deletion did not complete once the last handle closed";
}

// A service that running services depend on is not stopped from under them: they are named.
TEST_F(ServicesTest, AServiceThatOthersDependOnIsNotStoppedAndTheyAreNamed) {
    const std::wstring base = Name(L"Base"), dependent = Name(L"Dependent");
    Make(base, SlowServiceCommand(base), true);
    Make(dependent, SlowServiceCommand(dependent), true, base.c_str());
    {
        const Service service(OpenServiceW(manager_.get(), base.c_str(), SERVICE_ENUMERATE_DEPENDENTS));
        DWORD needed = 0, count = 0;
        EnumDependentServicesW(service.get(), SERVICE_ACTIVE, nullptr, 0, &needed, &count);
        if (needed == 0) GTEST_SKIP() << "this service manager lists no dependent services (Wine's does not)";
    }
    const ServiceOutcome outcome = StopServiceNamed(base, 5s);
    EXPECT_EQ(outcome.kind, ServiceOutcome::Kind::DependentsRunning);
    EXPECT_EQ(outcome.dependents, std::vector<std::wstring>{dependent + L" display"});
    EXPECT_EQ(State(base), DWORD(SERVICE_RUNNING));
}

// The command line a service program registered for itself, put in quotes where its path holds a
// space: read back from the registry value the system starts the service from.
TEST_F(ServicesTest, AnUnquotedCommandWithASpaceIsRegisteredQuoted) {
    const std::wstring spaced = L"C:\\Vel server\\vel_service.exe";
    const struct {
        const char* note;
        std::wstring registered, expected;
        ServiceQuoting::Kind kind;
    } cases[] = {
        {"unquoted with a space", spaced, L"\"" + spaced + L"\"", ServiceQuoting::Kind::Quoted},
        {"with arguments", spaced + L" -service", L"\"" + spaced + L"\" -service", ServiceQuoting::Kind::Quoted},
        {"quoted already", L"\"" + spaced + L"\"", L"\"" + spaced + L"\"", ServiceQuoting::Kind::AlreadySafe},
        {"no space", L"C:\\velserver\\vel_service.exe", L"C:\\velserver\\vel_service.exe",
         ServiceQuoting::Kind::AlreadySafe},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const std::wstring name = Name(L"Quoted") + std::to_wstring(++index);
        Make(name, c.registered, false);
        const ServiceQuoting quoting = QuoteServiceCommand(name);
        EXPECT_EQ(quoting.kind, c.kind);
        EXPECT_EQ(quoting.before, c.registered);
        EXPECT_EQ(ImagePath(name), c.expected);
    }
    EXPECT_EQ(QuoteServiceCommand(Name(L"Missing")).kind, ServiceQuoting::Kind::NotRegistered);
}

}  // namespace
}  // namespace vel
