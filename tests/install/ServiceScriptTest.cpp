// The service script on disk: written into the install folder in the OEM code page, and run
// by the command interpreter with stand-ins for the programs it starts.

#include "install/ServiceScript.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "install/Scratch.h"
#include "install/ServiceScriptText.h"
#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The lines after the first, as the script always has them.
std::string OtherLines(bool withDriver) {
    const std::string script = ComposeServiceScript("", withDriver);
    return script.substr(script.find('\n') + 1);
}

class ServiceScriptTest : public testing::Test {
protected:
    void SetUp() override {
        // The byte expectations below are those of the Russian locale that tests run with.
        ASSERT_EQ(GetOEMCP(), 866u) << "tests expect the OEM code page 866 (scripts/wine-env)";
        ASSERT_EQ(ToOemCodePage(scratch.Path()), Narrow(scratch.Path())) << "the temporary folder must be plain ASCII";
    }

    test::ScratchFolder scratch;
};

TEST_F(ServiceScriptTest, WrittenIntoTheInstallFolderInTheOemCodePage) {
    struct Case {
        const wchar_t* folder;
        bool withDriver;
        std::string firstLineFolder;  // the bytes of the folder's name in line 1
    };
    const Case cases[] = {
        {L"velserver", false, "velserver"},
        {L"velserver", true, "velserver"},
        {L"Клиника 7", true, "\x8a\xab\xa8\xad\xa8\xaa\xa0 7"},
        {L"100% готово", false, "100%% \xa3\xae\xe2\xae\xa2\xae"},
        {L"A & B (x86)", true, "A & B (x86)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.folder));
        const std::wstring folder = scratch.Make(c.folder);
        const std::wstring path = WriteServiceScript(folder, c.withDriver);
        EXPECT_EQ(path, folder + L"serv.bat");
        EXPECT_EQ(test::ReadFileBytes(path),
                  "cd /D \"" + Narrow(scratch.Path()) + c.firstLineFolder + "\\\"\r\n" + OtherLines(c.withDriver));
        EXPECT_THAT(test::FolderListing(folder), ElementsAre(L"serv.bat")) << "nothing left beside it";
    }
}

TEST_F(ServiceScriptTest, FolderTheOemCodePageCannotHoldRaisesBeforeWriting) {
    for (const wchar_t* name : {L"Zoë", L"日本語", L"Клиника Zoë"}) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring folder = scratch.Make(name);
        try {
            WriteServiceScript(folder, true);
            ADD_FAILURE() << "no error raised";
        } catch (const Error& error) {
            EXPECT_THAT(error.Message(), HasSubstr("(" + Narrow(folder) + ")"));
            EXPECT_THAT(error.Message(), HasSubstr("866"));
        }
        EXPECT_THAT(test::FolderListing(folder), ElementsAre()) << "nothing written";
    }
}

TEST_F(ServiceScriptTest, ExistingScriptIsReplacedWhole) {
    const std::wstring folder = scratch.Make(L"velserver");
    const std::string old = "old script that is longer than the new one" + std::string(4096, 'x') + "\r\n";
    test::WriteFileBytes(folder + L"serv.bat", old);
    WriteServiceScript(folder, false);
    EXPECT_EQ(test::ReadFileBytes(folder + L"serv.bat"), "cd /D \"" + Narrow(folder) + "\"\r\n" + OtherLines(false));
    EXPECT_THAT(test::FolderListing(folder), ElementsAre(L"serv.bat"));
}

TEST_F(ServiceScriptTest, MissingInstallFolderRaisesTheIoErrorText) {
    try {
        WriteServiceScript(scratch.Path() + L"absent\\", false);
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::InvalidFileName));
    }
}

// Runs the script in the command interpreter from another folder, with no key to wait for
// at "pause" (input from NUL), and a time limit. Returns the interpreter's output.
std::string RunScript(const std::wstring& script, const std::wstring& startFolder, const std::wstring& outputFile) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(input, INVALID_HANDLE_VALUE);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring interpreter = std::wstring(system) + L"\\cmd.exe";
    std::wstring commandLine = L"cmd.exe /d /s /c \"\"" + script + L"\"\"";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, startFolder.c_str(), &startup, &process);
    CloseHandle(input);
    CloseHandle(output);
    if (!started) {
        ADD_FAILURE() << "the command interpreter did not start: " << GetLastError();
        return {};
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        ADD_FAILURE() << "the script did not end within a minute";
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return test::ReadFileBytes(outputFile);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(ServiceScriptTest, InterpreterEntersTheFolderStartsTheProgramsAndDeletesTheScript) {
    struct Case {
        const wchar_t* folder;
        bool withDriver;
    };
    const Case cases[] = {
        {L"velserver", false},
        {L"Клиника 100% готово", true},
        {L"A & B (x86)", false},
        // Undoubled, the name would read as an (empty) variable inside the script. (A variable
        // that exists would already be expanded on the interpreter's command line.)
        {L"%vel_no_such_variable% & ^x", true},
    };
    const std::wstring recorder = test::HostProgram(RECORD_START_PATH);
    const std::wstring elsewhere = scratch.Make(L"elsewhere");
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.folder));
        const std::wstring folder = scratch.Make(c.folder);
        const std::wstring record = scratch.Path() + L"record-" + std::to_wstring(++run) + L".txt";
        ASSERT_TRUE(CopyFileW(recorder.c_str(), (folder + L"vel_service.exe").c_str(), FALSE));
        // Planted beside the script, as anyone who could write there would: never run.
        ASSERT_TRUE(CopyFileW(recorder.c_str(), (folder + L"msiexec.exe").c_str(), FALSE));
        test::WriteFileBytes(folder + L"msiexec.bat", "@echo planted>>\"%VEL_RECORD_FILE%\"\r\n");
        SetEnvironmentVariableW(L"VEL_RECORD_FILE", record.c_str());

        const std::wstring script = WriteServiceScript(folder, c.withDriver);
        const std::string output = RunScript(script, elsewhere, scratch.Path() + L"output.txt");

        // The folder as the started programs see their current folder: without the final backslash.
        const std::string where = Narrow(folder.substr(0, folder.size() - 1));
        // The driver's installer is the system's own (which fails here without a package), never
        // one of the same name beside the script.
        const std::vector<std::string> expected{where + "|vel_service.exe /install"};
        EXPECT_EQ(Lines(test::ReadFileBytes(record)), expected) << "interpreter's output:\n" << output;
        EXPECT_THAT(test::FolderListing(folder), testing::Not(testing::Contains(L"serv.bat")))
            << "the script deletes itself; interpreter's output:\n"
            << output;
    }
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr);
}

// Started without waiting, from its own folder, whatever that folder is called: a "%name%" of
// an existing variable or an "&" in the folder's name must not reach the interpreter's command line.
TEST_F(ServiceScriptTest, StartedFromItsFolderWithoutWaiting) {
    for (const wchar_t* name : {L"Старт & 50% x", L"%systemroot% & ^x"}) {
        SCOPED_TRACE(Narrow(name));
        // A script of our own that ends by itself (the service script would wait at "pause").
        const std::wstring folder = scratch.Make(name);
        const std::wstring record = scratch.Path() + L"record.txt";
        DeleteFileW(record.c_str());
        ASSERT_TRUE(
            CopyFileW(test::HostProgram(RECORD_START_PATH).c_str(), (folder + L"vel_service.exe").c_str(), FALSE));
        const std::wstring script = folder + L"serv.bat";
        std::string cd = ComposeServiceScript(*ToOemCodePage(folder), false);
        cd.resize(cd.find('\n') + 1);
        test::WriteFileBytes(script, "@" + cd + "@vel_service.exe /started\r\n");
        SetEnvironmentVariableW(L"VEL_RECORD_FILE", record.c_str());

        StartServiceScript(script);
        std::string recorded = test::ReadFileBytes(record);
        for (int wait = 0; wait < 600 && recorded.find("\r\n") == std::string::npos; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            recorded = test::ReadFileBytes(record);
        }
        SetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr);
        EXPECT_EQ(recorded, Narrow(folder.substr(0, folder.size() - 1)) + "|vel_service.exe /started\r\n");
    }
}

}  // namespace
}  // namespace vel
