// The system check page's removal buttons: each removes only its own service's program
// file, exactly as registered, and checks again.

#include <windows.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <type_traits>

#include "support/WizardFixture.h"
#include "support/Places.h"
#include "system/Handle.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

const std::wstring& kKorService = test::kLegacyServiceKey;
const std::wstring& kVelService = test::kServiceKey;

std::wstring MakeFile(const std::wstring& name) {
    const std::wstring path = test::TempFolder() + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    std::ofstream(path.c_str()) << "program";
    return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using Service = ServiceHandle;

// The service manager is the machine's own: the cases that make, stop and delete its services
// take turns, even when CTest runs them side by side in processes of their own.
class ServiceManagerTurn {
public:
    ServiceManagerTurn() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\VelSetupTest.ServiceManager")) {
        if (mutex_) WaitForSingleObject(mutex_.get(), INFINITE);  // an abandoned turn is taken too
    }
    ~ServiceManagerTurn() {
        if (mutex_) ReleaseMutex(mutex_.get());
    }
    ServiceManagerTurn(const ServiceManagerTurn&) = delete;
    ServiceManagerTurn& operator=(const ServiceManagerTurn&) = delete;

private:
    Handle mutex_;
};

class CheckPageTest : public test::WizardFixture {
protected:
    ServiceManagerTurn turn_;
    void Register(const std::wstring& key, const std::wstring& imagePath) {
        registry.SetString(key, L"DisplayName", L"Служба", 0);
        registry.SetString(key, L"ImagePath", imagePath, 0);
    }
    void Unregister(const std::wstring& key) { registry.SetString(key, L"DisplayName", L"", 0); }
};

TEST_F(CheckPageTest, EachRemovalDeletesOnlyItsOwnProgramAndChecksAgain) {
    const std::wstring korProgram = MakeFile(L"kor_service.exe");
    const std::wstring velProgram = MakeFile(L"vel service.exe");
    Register(kKorService, korProgram);
    Register(kVelService, velProgram);
    Start();
    Click("startButton");
    EXPECT_TRUE(Control("removeOldServiceButton").Visible());
    EXPECT_TRUE(Control("removeCurrentServiceButton").Visible());
    EXPECT_FALSE(Control("checkNextButton").Enabled());

    Click("removeOldServiceButton");  // the service is still registered when the check runs again
    EXPECT_FALSE(Exists(korProgram));
    EXPECT_TRUE(Exists(velProgram));
    EXPECT_TRUE(Control("oldServiceFoundLabel").Visible());
    EXPECT_FALSE(Control("checkNextButton").Enabled());

    Unregister(kKorService);
    Unregister(kVelService);  // gone by the time the removal's own check runs
    Click("removeCurrentServiceButton");
    EXPECT_FALSE(Exists(velProgram));
    EXPECT_TRUE(Control("oldServiceNotFoundLabel").Visible());
    EXPECT_TRUE(Control("currentServiceNotFoundLabel").Visible());
    EXPECT_FALSE(Control("removeCurrentServiceButton").Visible());
    EXPECT_TRUE(Control("checkNextButton").Enabled());
    EXPECT_TRUE(boxes->shown.empty());
}

// The program file is deleted only when the registered text is an absolute path; taken as
// stored, never resolved against the process's current directory, which is wherever the
// folder chooser left it.
TEST_F(CheckPageTest, ImagePathIsTakenExactlyAsRegistered) {
    const std::wstring program = MakeFile(L"velservice.exe");
    const std::wstring temp = test::TempFolder();
    const std::wstring relative = program.substr(temp.size());
    ASSERT_EQ(program.substr(0, 3), L"C:\\");
    SetEnvironmentVariableW(L"VEL_TEST_TEMP", temp.c_str());
    const std::wstring previous = [] {
        wchar_t buffer[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, buffer);
        return std::wstring(buffer);
    }();
    SetCurrentDirectoryW(temp.c_str());  // as if the folder chooser had been there
    const struct {
        std::wstring imagePath;
        bool deleted;
    } cases[] = {
        {L"\"" + program + L"\"", true},            // in quotes, as the service's path is registered
        {L"\"" + program + L"\" -service", false},  // in quotes, with arguments
        {L"\"" + program, false},                   // a quote not closed
        {program + L" -service", false},            // with arguments
        {L"%VEL_TEST_TEMP%" + relative, false},     // with an environment reference
        {L"", false},                               // nothing registered: nothing to delete
        {relative, false},                          // relative to the current directory
        {L"C:" + relative, false},                  // relative to the current directory of drive C:
        {L"c" + program.substr(1), true},           // absolute, the drive letter in either case
        {L"\\\\?\\" + program, true},               // a path that starts with two backslashes
        {program, true},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.imagePath));
        MakeFile(L"velservice.exe");
        Register(kVelService, c.imagePath);
        Click("startButton");
        Click("removeCurrentServiceButton");
        EXPECT_EQ(Exists(program), !c.deleted);
        Click("checkBackButton");
    }
    SetCurrentDirectoryW(previous.c_str());
    DeleteFileW(program.c_str());
}

// "Удалить" runs with administrator rights: a net.exe or sc.exe planted in the folder that the
// folder chooser last showed (the process's current directory) must never be the one started.
TEST_F(CheckPageTest, RemovalNeverStartsAProgramPlantedInTheCurrentDirectory) {
    const std::wstring folder = test::TempFolder() + L"planted-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring record = folder + L"record.txt";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring recorder = Widen("Z:" RECORDER_PATH);
    for (auto& ch : recorder) ch = ch == L'/' ? L'\\' : ch;
    for (const wchar_t* name : {L"net.exe", L"sc.exe"})
        ASSERT_TRUE(CopyFileW(recorder.c_str(), (folder + name).c_str(), FALSE));
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", record.c_str());
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    SetCurrentDirectoryW(folder.c_str());  // as if the folder chooser had been there

    Register(kVelService, L"");
    Start();
    Click("startButton");
    Click("removeCurrentServiceButton");
    Sleep(2000);  // the commands run beside the wizard; a planted one would have written by now

    SetCurrentDirectoryW(previous);
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr);
    EXPECT_FALSE(Exists(record)) << "a planted program ran";
    for (const wchar_t* name : {L"net.exe", L"sc.exe", L"record.txt"}) DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// "Удалить" deletes the program file once the service manager reports the service stopped, and
// only then: a service that takes a while gets that while; one that outlasts the limit keeps
// its file, and the removal goes on (the service is marked for deletion all the same).
TEST_F(CheckPageTest, RemovalDeletesTheProgramOnceTheServiceHasStopped) {
    using namespace std::chrono_literals;
    const auto waitFor = [](const std::function<bool()>& done, std::chrono::milliseconds limit) {
        for (const auto end = std::chrono::steady_clock::now() + limit; !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    };
    const Service manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    ASSERT_TRUE(manager);
    const auto state = [&] {
        const Service service(OpenServiceW(manager.get(), L"KorService", SERVICE_QUERY_STATUS));
        SERVICE_STATUS status{};
        if (!service || !QueryServiceStatus(service.get(), &status)) return DWORD(0);  // gone
        return status.dwCurrentState;
    };
    struct Case {
        const char* note;
        int stopMs;  // how long the service takes to stop
        std::chrono::milliseconds limit;
        bool deleted;
    } const cases[] = {
        {"stops within the limit", 2500, 30000ms, true},
        {"outlasts the limit", 6000, 1500ms, false},
    };
    std::wstring service = Widen("Z:" SLOW_SERVICE_PATH);
    for (auto& ch : service) ch = ch == L'/' ? L'\\' : ch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const std::wstring program = MakeFile(L"kor_service.exe");
        ASSERT_TRUE(CopyFileW(service.c_str(), program.c_str(), FALSE));
        const std::wstring commandLine = L"\"" + program + L"\" KorService " + std::to_wstring(c.stopMs);
        {
            const Service created(CreateServiceW(manager.get(), L"KorService", L"Служба", SERVICE_ALL_ACCESS,
                                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                                 commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
            ASSERT_TRUE(created) << GetLastError();
            ASSERT_TRUE(StartServiceW(created.get(), 0, nullptr));
        }
        ASSERT_TRUE(waitFor([&] { return state() == SERVICE_RUNNING; }, 20s));
        Register(kKorService, program);  // as the wizard reads it

        WizardWindow& wizard = Start();
        wizard.serviceStopLimit = c.limit;
        Click("startButton");
        const auto clicked = std::chrono::steady_clock::now();
        Click("removeOldServiceButton");
        const auto took = std::chrono::steady_clock::now() - clicked;
        EXPECT_EQ(Exists(program), !c.deleted);
        EXPECT_LT(took, c.limit + 6s);
        if (!c.deleted) EXPECT_NE(state(), DWORD(SERVICE_STOPPED)) << "still stopping when the removal gave up";

        // The service's own end, then the deletion that "sc delete" asked for.
        EXPECT_TRUE(waitFor([&] { return state() == 0; }, 30s)) << "the service was not deleted";
        Unregister(kKorService);
        DeleteFileW(program.c_str());
    }
}

// A service that another program holds open stays after its deletion until that program lets
// go: "Удалить" says so at once, and the check still finds it.
TEST_F(CheckPageTest, AServiceHeldOpenIsSaidToBeMarkedForDeletion) {
    const Service manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    ASSERT_TRUE(manager);
    const std::wstring program = MakeFile(L"kor_service.exe");
    Service held(CreateServiceW(manager.get(), L"KorService", L"Служба", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, program.c_str(), nullptr, nullptr, nullptr,
                                nullptr, nullptr));
    ASSERT_TRUE(held) << GetLastError();
    Register(kKorService, program);

    Start();
    Click("startButton");
    const auto clicked = std::chrono::steady_clock::now();
    Click("removeOldServiceButton");
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(10)) << "waited out, not said";
    EXPECT_EQ(boxes->Messages(),
              std::vector<std::wstring>{Widen(Text(TextId::ServiceMarkedForDeletion, {"korservice"}))});
    EXPECT_TRUE(Control("oldServiceFoundLabel").Visible());
    EXPECT_FALSE(Control("checkNextButton").Enabled());

    held.reset();  // the holder lets go: the manager finishes the deletion
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Service again(OpenServiceW(manager.get(), L"KorService", SERVICE_QUERY_STATUS));
    EXPECT_FALSE(again) << "still registered once nobody held it";
    Unregister(kKorService);
    DeleteFileW(program.c_str());
}

}  // namespace
}  // namespace vel
