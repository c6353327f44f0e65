// Starting other programs: a recording stand-in writes the command line it was started with.

#include "system/Launch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/Places.h"
#include "system/Error.h"
#include "system/WideText.h"

namespace vel {
namespace {

std::wstring Unique(const std::wstring& name) { return name + L" " + std::to_wstring(GetCurrentProcessId()); }

std::wstring Recorder() {
    std::wstring path = Widen("Z:" RECORDER_PATH);
    for (auto& ch : path) ch = ch == L'/' ? L'\\' : ch;
    return path;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// What appears in the file within `ms`; empty when nothing does.
std::string WaitForFile(const std::wstring& path, int ms) {
    std::string content;
    for (int waited = 0; waited < ms && content.empty(); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        content = ReadAll(path);
    }
    return content;
}

// A folder of the temporary folder with the recorder in it under `program`; removed at the end.
class PlantedProgram {
public:
    // An empty folderName: the program lies in the temporary folder itself.
    PlantedProgram(const std::wstring& folderName, const std::wstring& program)
        : folder_(folderName.empty() ? test::TempFolder() : test::TempFolder() + folderName + L"\\"),
          program_(folder_ + program),
          ownFolder_(!folderName.empty()) {
        if (ownFolder_) CreateDirectoryW(folder_.c_str(), nullptr);
        copied_ = CopyFileW(Recorder().c_str(), program_.c_str(), FALSE) != FALSE;
    }
    ~PlantedProgram() {
        DeleteFileW(program_.c_str());
        DeleteFileW((program_ + L".record").c_str());
        if (ownFolder_) RemoveDirectoryW(folder_.c_str());
    }
    bool Copied() const { return copied_; }
    const std::wstring& Folder() const { return folder_; }
    const std::wstring& Path() const { return program_; }

private:
    std::wstring folder_;
    std::wstring program_;
    bool ownFolder_;
    bool copied_ = false;
};

class LaunchTest : public testing::Test {
protected:
    LaunchTest() : record_(test::TempFolder() + Unique(L"launch-record") + L".txt") {
        DeleteFileW(record_.c_str());
        SetEnvironmentVariableW(L"VEL_RECORD_FILE", record_.c_str());
    }
    ~LaunchTest() override {
        DeleteFileW(record_.c_str());
        SetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr);
    }
    std::wstring record_;
};

// What a recorder started without the test's environment (by the desktop's shell) wrote
// beside itself: its command line, its current directory and the program that started it.
struct Started {
    std::wstring commandLine, folder, parent;
};
std::optional<Started> StartedRecord(const std::wstring& program, int ms) {
    const std::wstring text = Widen(WaitForFile(program + L".record", ms));
    const std::size_t first = text.find(L'\n'), second = text.find(L'\n', first + 1);
    if (second == std::wstring::npos) return std::nullopt;
    return Started{text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
}

// Where the desktop's shell runs (Wine's explorer shows the desktop of the test's session), our
// program is started by the shell, as the person signed in: it is the shell's child, not ours.
TEST_F(LaunchTest, OurProgramsStartThroughTheDesktopShellByTheirFullQuotedPathInTheirOwnFolder) {
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr);  // the shell's child has the shell's environment
    // Code page 1251 has the Cyrillic letters but neither "ë" nor Japanese. "Vel Client": a
    // "Vel.exe" waits at the first blank, where an unquoted command line would be cut.
    for (const std::wstring name : {L"Вел клиент", L"Zoë", L"日本語 フォルダ", L"Vel Client"}) {
        SCOPED_TRACE(Narrow(name));
        const PlantedProgram program(Unique(name), L"vel_client.exe");
        const PlantedProgram atTheBlank(L"", name.substr(0, name.find(L' ')) + L".exe");
        ASSERT_TRUE(program.Copied() && atTheBlank.Copied());
        EXPECT_EQ(StartProgram(program.Path()), StartRoute::DesktopShell);
        const std::optional<Started> started = StartedRecord(program.Path(), 10000);
        ASSERT_TRUE(started.has_value()) << "the program did not start";
        EXPECT_EQ(started->commandLine, L"\"" + program.Path() + L"\"");
        EXPECT_EQ(started->folder + L"\\", program.Folder());
        EXPECT_EQ(_wcsicmp(started->parent.c_str(), L"explorer.exe"), 0) << Narrow(started->parent);
        EXPECT_EQ(ReadAll(atTheBlank.Path() + L".record"), "") << "another program was started";
    }
}

// A program that is not there is not asked of the shell, which would answer with a box of its own.
TEST_F(LaunchTest, AMissingProgramIsNotStarted) {
    for (const std::wstring path :
         {test::TempFolder() + Unique(L"no such folder") + L"\\vel_client.exe", test::TempFolder()}) {
        EXPECT_EQ(StartProgram(path), StartRoute::NotStarted) << Narrow(path);
    }
}

// Keeps the process's current directory in a folder for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder) {
        wchar_t previous[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, previous);
        previous_ = previous;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentDirectory() { SetCurrentDirectoryW(previous_.c_str()); }

private:
    std::wstring previous_;
};

TEST_F(LaunchTest, SystemProgramsComeFromTheSystemFolderOnly) {
    // Programs of the system's names planted in the current directory, as an attacker would.
    const PlantedProgram net(Unique(L"planted"), L"net.exe");
    const PlantedProgram cmd(Unique(L"planted"), L"cmd.exe");
    ASSERT_TRUE(net.Copied() && cmd.Copied());
    const CurrentDirectory inside(net.Folder());

    // Started by its bare name, a command line runs the planted program: the danger itself.
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION started{};
    std::wstring bare = L"net stop velservice";
    ASSERT_TRUE(CreateProcessW(nullptr, bare.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    EXPECT_EQ(WaitForFile(record_, 10000), "net stop velservice");
    DeleteFileW(record_.c_str());

    // The system's own programs run with the command line given; the planted ones never do.
    const std::wstring output = test::TempFolder() + Unique(L"system-cmd") + L".txt";
    DeleteFileW(output.c_str());
    RunSystemCommand(L"net", L"stop velservice");
    RunSystemCommand(L"cmd", L"/c echo started by the system>\"" + output + L"\"");
    EXPECT_EQ(WaitForFile(output, 10000).substr(0, 21), "started by the system");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadAll(record_), "") << "a planted program ran";
    DeleteFileW(output.c_str());

    // One that is not there is said, never passed over: the pages tell the user.
    EXPECT_THROW(RunSystemCommand(L"no-such-program", L"/c exit"), Error);
}

// A process that must outlive its starter (the driver's installation after the package's): our
// program by its full path, quoted as the first word of its command line (its folder has a
// blank), its process id given back; a program that is not there raises an Error.
TEST_F(LaunchTest, DetachedProgramsStartByTheirFullQuotedPath) {
    const PlantedProgram ours(Unique(L"Vel Setup"), L"velsetup.exe");
    ASSERT_TRUE(ours.Copied());
    const unsigned long process = StartDetached(ours.Path(), L"/silent \"/driverafter=C:\\Vel server\"", {});
    EXPECT_NE(process, 0u);
    EXPECT_EQ(Widen(WaitForFile(record_, 10000)), L"\"" + ours.Path() + L"\" /silent \"/driverafter=C:\\Vel server\"");
    EXPECT_THROW(StartDetached(ours.Folder() + L"missing.exe", L"", {}), Error);
}

}  // namespace
}  // namespace vel
