// An update by the unattended install cut off at any moment, as by a power cut: the machine must
// keep the earlier installation working until the new one is whole, and the next identical run
// must end with 0 and leave exactly what a run without the cut leaves, no temporary file of ours
// behind.
//
// The cut itself is made from outside Wine (tests/e2e/run-cut): it ends every program of the
// prefix at once, this driver too, and boots the machine again. So the driver's part comes in
// three steps, each a case of its own that run-cut calls: Prepare (the references, kept on disk),
// StartUpdate (the update started, the driver gone at once) and CheckAfterCut (the machine as the
// cut and the boot left it, then the same run again uncut).
//
// Two installations take turns: one fetched through the stand-in as the proxy (its packages,
// its proxy login), the other through a second stand-in that serves other package bytes and
// wants another proxy login (run-e2e starts it). Each cut run updates the one on the machine to
// the other; its re-run makes the other whole, and the next point goes back the other way.
// References: each installation as an uncut run leaves it over the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "e2e/Cut.h"
#include "e2e/Environment.h"

namespace e2e {
namespace {

constexpr auto kRunLimit = 240s;
const std::wstring kWork = L"C:\\e2e\\cut\\";
const std::wstring kFolder = L"C:\\e2e\\velserver\\";
const std::wstring kFrontDesk = L"C:\\e2e\\registratura\\";
// A file of our temporary name in the front-desk folder: not ours to remove.
const std::wstring kFrontDeskLookAlike = L"~vel_client.exe.4242-1.part";
// Kept between the steps: which installation is on the machine ("0" or "1"), each reference,
// and the figures of the uncut runs for run-cut ("<longest run in ms> <fewest log lines>").
const std::wstring kTurnFile = kWork + L"turn.txt";
const std::wstring kFiguresFile = kWork + L"figures.txt";
// The cut run's log: run-cut counts its lines from Linux.
const std::wstring kCutLog = kWork + L"cut.log";

void Say(const std::string& line) {
    std::printf("[   cut    ] %s\n", line.c_str());
    std::fflush(stdout);
}

std::wstring Argument(const std::wstring& text) {
    return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

// The switches of an installation fetched through the proxy on `port` with that login.
std::wstring Switches(const Site& setup, const std::wstring& port, const std::wstring& login,
                      const std::wstring& password) {
    const std::pair<const wchar_t*, std::wstring> answers[] = {
        {L"code", setup.code},        {L"password", setup.password},
        {L"installdir", kFolder},     {L"frontdesk", kFrontDesk},
        {L"driver", L"no"},           {L"proxy", setup.proxyAddress},
        {L"proxyport", port},         {L"proxylogin", login},
        {L"proxypassword", password},
    };
    std::wstring line = L"/silent";
    for (const auto& [name, value] : answers) line += L" " + Argument(L"/" + std::wstring(name) + L"=" + value);
    return line;
}

// The last whole line of a log ("" when none).
std::string LastLine(const std::wstring& logFile) {
    const std::string log = ReadBytes(logFile).value_or("");
    const std::size_t end = log.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    const std::size_t start = log.find_last_of('\n', end);
    return log.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1) + 1);
}

struct Installation {
    const char* name = "";
    std::wstring switches;
    std::wstring kept;  // the folder its reference is kept in
};

class Updates {
public:
    Updates() : setup_(SiteFor(L"VEL_E2E_PROXY_PORT")) {
        installations_[0] = {
            "first",
            Switches(setup_, setup_.proxyPort, Required(L"VEL_E2E_PROXY_USER"), Required(L"VEL_E2E_PROXY_PASSWORD")),
            kWork + L"reference-first\\"};
        installations_[1] = {"second",
                             Switches(setup_, Required(L"VEL_E2E_CUT_PORT"), Required(L"VEL_E2E_CUT_USER"),
                                      Required(L"VEL_E2E_CUT_PASSWORD")),
                             kWork + L"reference-second\\"};
    }

    // A clean machine, then each installation over the other: the references, kept.
    void Prepare() {
        ResetMachine(setup_, kFolder);
        RemoveTree(kWork);
        MakeFolders(kWork);
        RemoveTree(kFrontDesk);
        MakeFolders(kFrontDesk);
        WriteBytes(kFrontDesk + kFrontDeskLookAlike, "the front desk's own");
        std::chrono::milliseconds longest{};
        std::size_t fewestLines = SIZE_MAX;
        InstallationState references[2];
        for (const int turn : {0, 1, 0}) {
            const Installation& installation = installations_[turn];
            const auto started = Clock::now();
            const std::vector<std::string> problems = RunWhole(installation, L"reference.log");
            if (!problems.empty())
                throw Failure("the uncut " + std::string(installation.name) + " run: " + problems.front());
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            const std::size_t lines = LogLineCount(kWork + L"reference.log");
            Say(std::string(installation.name) + " installation, uncut over the other: " +
                std::to_string(took.count()) + " ms, " + std::to_string(lines) + " log lines");
            longest = std::max(longest, took);
            fewestLines = std::min(fewestLines, lines);
            references[turn] = ReadInstallation(kFolder);
        }
        if (Differences(references[0], references[1]).empty()) {
            throw Failure("the two installations are the same: the cuts would prove nothing");
        }
        for (const int turn : {0, 1}) SaveInstallation(references[turn], installations_[turn].kept);
        WriteBytes(kFiguresFile, std::to_string(longest.count()) + " " + std::to_string(fewestLines) + "\n");
        WriteBytes(kTurnFile, "0");
    }

    // The installation on the machine updated to the other: started, not waited for.
    void StartUpdate() {
        DeleteFileW(kCutLog.c_str());
        const Process run = Process::Start(setup_.velsetup, Newer().switches + L" /log=" + kCutLog, kWork);
        if (!run.Handle()) throw Failure("cannot start " + Utf8(setup_.velsetup));
    }

    // The machine after the cut and the boot, then the same update again uncut: what went wrong.
    std::vector<std::string> CheckAfterCut() {
        const Installation& earlier = installations_[Turn()];
        const Installation& newer = Newer();
        std::vector<std::string> problems;
        const InstallationState between = ReadInstallation(kFolder);
        std::string left;
        for (const std::wstring& name : between.otherFiles) left += " " + Utf8(name);
        Say(std::string(earlier.name) + " to " + newer.name + ": the cut run's log has " +
            std::to_string(LogLineCount(kCutLog)) + " lines, the last: " + LastLine(kCutLog) +
            (left.empty() ? "" : "; left in the install folder:" + left));
        for (const std::string& problem :
             BetweenProblems(between, LoadInstallation(earlier.kept), LoadInstallation(newer.kept))) {
            problems.push_back("after the cut: " + problem);
        }
        for (const std::string& problem : RunWhole(newer, L"rerun.log")) problems.push_back("the re-run: " + problem);
        for (const std::string& problem : Differences(ReadInstallation(kFolder), LoadInstallation(newer.kept))) {
            problems.push_back("after the re-run: " + problem);
        }
        if (FilesIn(kFrontDesk) != std::vector<std::wstring>{kFrontDeskLookAlike}) {
            problems.push_back("the front-desk folder changed");
        }
        WriteBytes(kTurnFile, Turn() == 0 ? "1" : "0");
        return problems;
    }

private:
    int Turn() const { return ReadBytes(kTurnFile).value_or("0") == "1" ? 1 : 0; }
    const Installation& Newer() const { return installations_[1 - Turn()]; }

    // The run to its end: what is wrong with how it ended.
    std::vector<std::string> RunWhole(const Installation& installation, const std::wstring& logName) {
        const std::wstring logFile = kWork + logName;
        DeleteFileW(logFile.c_str());
        Process run = Process::Start(setup_.velsetup, installation.switches + L" /log=" + logFile, kWork);
        const std::optional<DWORD> code = run.WaitForExit(kRunLimit);
        if (!code) run.Kill();
        if (code && (*code == 0 || *code == 3010)) return {};
        return {"ended with " + (code ? std::to_string(*code) : std::string("nothing (still running at the limit)")) +
                "; its log's last line: " + LastLine(logFile)};
    }

    Site setup_;
    Installation installations_[2];
};

// The steps of tests/e2e/run-cut, which runs them with --gtest_also_run_disabled_tests (the cases
// e2e.Cut.* and scripts/cut-bench); alone they prove nothing.
TEST(Cut, DISABLED_Prepare) { Updates().Prepare(); }

TEST(Cut, DISABLED_StartUpdate) { Updates().StartUpdate(); }

TEST(Cut, DISABLED_CheckAfterCut) {
    for (const std::string& problem : Updates().CheckAfterCut()) {
        Say("FAILED " + problem);
        ADD_FAILURE() << problem;
    }
}

}  // namespace
}  // namespace e2e
