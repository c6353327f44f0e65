// An update by the unattended install cut off at any moment: the machine must keep the earlier
// installation working until the new one is whole, and the next identical run must end with 0
// and leave exactly what a run without the cut leaves, no temporary file of ours behind.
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

// The steps after which the run stores the answers, stops the service and waits for it, then
// for its program's file ("install", "settings", "service-stop"): under Wine 8 a program ended
// there takes the Wine server down (every program of the prefix, this driver too), so a point
// that falls there moves on to the first package put in place.
const std::vector<std::string> kWaitPast = {"install", "settings", "service-stop"};

void Say(const std::string& line) {
    std::printf("[   cut    ] %s\n", line.c_str());
    std::fflush(stdout);
}

std::wstring Argument(const std::wstring& text) {
    return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

// The switches of an installation fetched through the proxy on `port` with that login.
std::wstring Switches(const Site& setup, const std::wstring& port, const std::wstring& login, const std::wstring& password) {
    const std::pair<const wchar_t*, std::wstring> answers[] = {
        {L"code", setup.code},     {L"password", setup.password},   {L"installdir", kFolder},
        {L"frontdesk", kFrontDesk}, {L"driver", L"no"},              {L"proxy", setup.proxyAddress},
        {L"proxyport", port},       {L"proxylogin", login},          {L"proxypassword", password},
    };
    std::wstring line = L"/silent";
    for (const auto& [name, value] : answers) line += L" " + Argument(L"/" + std::wstring(name) + L"=" + value);
    return line;
}

struct Installation {
    const char* name = "";
    std::wstring switches;
    InstallationState reference;  // as an uncut run leaves it over the other installation
    std::chrono::milliseconds took{};
    std::size_t logLines = 0;
};

struct PointOutcome {
    std::string name;
    CutRun cut;
    std::vector<std::string> problems;
};

class Updates {
public:
    Updates() : setup_(SiteFor(L"VEL_E2E_PROXY_PORT")) {
        installations_[0].name = "first";
        installations_[0].switches =
            Switches(setup_, setup_.proxyPort, Required(L"VEL_E2E_PROXY_USER"), Required(L"VEL_E2E_PROXY_PASSWORD"));
        installations_[1].name = "second";
        installations_[1].switches =
            Switches(setup_, Required(L"VEL_E2E_CUT_PORT"), Required(L"VEL_E2E_CUT_USER"), Required(L"VEL_E2E_CUT_PASSWORD"));
    }

    // A clean machine, then each installation over the other: the references.
    void Prepare() {
        ResetMachine(setup_, kFolder);
        RemoveTree(kWork);
        MakeFolders(kWork);
        RemoveTree(kFrontDesk);
        MakeFolders(kFrontDesk);
        WriteBytes(kFrontDesk + kFrontDeskLookAlike, "the front desk's own");
        frontDesk_ = FilesIn(kFrontDesk);
        for (const int turn : {0, 1, 0}) {
            Installation& installation = installations_[turn];
            const auto started = Clock::now();
            const std::vector<std::string> problems = RunWhole(installation, L"reference.log");
            if (!problems.empty()) throw Failure("the uncut " + std::string(installation.name) + " run: " + problems.front());
            installation.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            installation.logLines = LogLineCount(kWork + L"reference.log");
            installation.reference = ReadInstallation(kFolder);
        }
        for (const Installation& installation : installations_) {
            Say(std::string(installation.name) + " installation, uncut over the other: " +
                std::to_string(installation.took.count()) + " ms, " + std::to_string(installation.logLines) + " log lines");
        }
        const auto problems = Differences(installations_[0].reference, installations_[1].reference);
        if (problems.empty()) throw Failure("the two installations are the same: the cuts would prove nothing");
        current_ = 0;
    }

    // The longest uncut run and its log's lines.
    std::chrono::milliseconds Took() const { return std::max(installations_[0].took, installations_[1].took); }
    std::size_t LogLines() const { return std::min(installations_[0].logLines, installations_[1].logLines); }

    // The installation on the machine updated to the other, cut at `point`; then the same run
    // again, uncut. What went wrong, if anything.
    PointOutcome CutAt(const CutPoint& point) {
        const Installation& earlier = installations_[current_];
        const Installation& newer = installations_[1 - current_];
        PointOutcome outcome;
        outcome.name = point.Name() + " (" + earlier.name + " to " + newer.name + ")";
        const std::wstring logFile = kWork + L"cut.log";
        DeleteFileW(logFile.c_str());
        outcome.cut =
            RunAndCut(setup_.velsetup, newer.switches + L" /log=" + logFile, kWork, logFile, point, kRunLimit, kWaitPast);
        const InstallationState between = ReadInstallation(kFolder);
        for (const std::string& problem : BetweenProblems(between, earlier.reference, newer.reference)) {
            outcome.problems.push_back("after the cut: " + problem);
        }
        std::string left;
        for (const std::wstring& name : between.otherFiles) left += " " + Utf8(name);
        if (!outcome.cut.cut) {
            Say(outcome.name + ": ended by itself with " +
                (outcome.cut.exitCode ? std::to_string(*outcome.cut.exitCode) : std::string("none")) + " after " +
                std::to_string(outcome.cut.at.count()) + " ms");
        } else {
            std::string ended;
            for (const std::wstring& image : outcome.cut.ended) ended += " " + Utf8(image);
            Say(outcome.name + ": cut after " + std::to_string(outcome.cut.at.count()) + " ms" +
                (outcome.cut.waited ? " (moved past the answers' store and the service's stop)" : "") + ", " +
                std::to_string(outcome.cut.logLines) + " log lines; ended:" + ended + (left.empty() ? "" : "; left:" + left));
        }
        for (const std::string& problem : RunWhole(newer, L"rerun.log")) outcome.problems.push_back("the re-run: " + problem);
        for (const std::string& problem : Differences(ReadInstallation(kFolder), newer.reference)) {
            outcome.problems.push_back("after the re-run: " + problem);
        }
        if (FilesIn(kFrontDesk) != frontDesk_) outcome.problems.push_back("the front-desk folder changed");
        for (const std::string& problem : outcome.problems) Say("  FAILED " + problem);
        current_ = 1 - current_;
        return outcome;
    }

private:
    // The run to its end: what is wrong with how it ended.
    std::vector<std::string> RunWhole(const Installation& installation, const std::wstring& logName) {
        const std::wstring logFile = kWork + logName;
        DeleteFileW(logFile.c_str());
        Process run = Process::Start(setup_.velsetup, installation.switches + L" /log=" + logFile, kWork);
        const std::optional<DWORD> code = run.WaitForExit(kRunLimit);
        if (!code) run.Kill();
        if (code && (*code == 0 || *code == 3010)) return {};
        std::string last;
        const std::string log = ReadBytes(logFile).value_or("");
        const std::size_t end = log.find_last_not_of("\r\n");
        if (end != std::string::npos) last = log.substr(log.find_last_of('\n', end) + 1, end - log.find_last_of('\n', end));
        return {"ended with " + (code ? std::to_string(*code) : std::string("nothing (still running at the limit)")) +
                "; its log's last line: " + last};
    }

    Site setup_;
    Installation installations_[2];
    std::vector<std::wstring> frontDesk_;
    int current_ = 0;
};

// The points: every `lineStep`-th line (none for 0) of the log from the first, and moments spread over the
// longest uncut run (the last one past its end).
std::vector<CutPoint> Points(const Updates& updates, std::size_t lineStep, int moments) {
    std::vector<CutPoint> points;
    for (std::size_t line = 1; lineStep > 0 && line <= updates.LogLines(); line += lineStep) {
        points.push_back({CutPoint::Kind::LogLines, long(line)});
    }
    for (int moment = 1; moment <= moments; ++moment) {
        points.push_back({CutPoint::Kind::Time, long(updates.Took().count() * moment / moments)});
    }
    return points;
}

void ExpectHeld(Updates& updates, const std::vector<CutPoint>& points) {
    int cut = 0;
    for (const CutPoint& point : points) {
        const PointOutcome outcome = updates.CutAt(point);
        cut += outcome.cut.cut;
        for (const std::string& problem : outcome.problems) ADD_FAILURE() << outcome.name << ": " << problem;
    }
    // A harness that never cuts proves nothing.
    EXPECT_GE(cut, int(points.size()) - 2) << "most points should have caught the run while it went on";
}

// About every third stretch between two log lines, each step of the run among them.
TEST(Cut, UpdateCutAtLogLines) {
    Updates updates;
    updates.Prepare();
    ExpectHeld(updates, Points(updates, 3, 0));
}

// Moments spread over the run, whatever it is doing then (a download, a service stopping).
TEST(Cut, UpdateCutAtMoments) {
    Updates updates;
    updates.Prepare();
    ExpectHeld(updates, Points(updates, 0, 6));
}

// scripts/bench cuts: every log line and a hundred moments, a figure of how many held and what
// failed; no assertion.
TEST(Cut, DISABLED_ManyPoints) {
    Updates updates;
    updates.Prepare();
    const char* given = std::getenv("VEL_CUT_MOMENTS");
    const int moments = given ? std::atoi(given) : 100;
    std::vector<CutPoint> points = Points(updates, 1, moments);
    // VEL_CUT_LINES="13,14": those lines of the log alone (with the moments asked for).
    if (const char* lines = std::getenv("VEL_CUT_LINES")) {
        std::erase_if(points, [](const CutPoint& point) { return point.kind == CutPoint::Kind::LogLines; });
        for (const char* at = lines; *at;) {
            char* end = nullptr;
            const long line = std::strtol(at, &end, 10);
            if (end == at) break;
            points.insert(points.begin(), {CutPoint::Kind::LogLines, line});
            at = *end ? end + 1 : end;
        }
    }
    int held = 0, cut = 0;
    std::vector<std::string> failed;
    const auto started = Clock::now();
    for (const CutPoint& point : points) {
        const PointOutcome outcome = updates.CutAt(point);
        cut += outcome.cut.cut;
        if (outcome.problems.empty()) {
            ++held;
        } else {
            failed.push_back(outcome.name + ": " + outcome.problems.front() +
                             (outcome.problems.size() > 1 ? " (and " + std::to_string(outcome.problems.size() - 1) + " more)" : ""));
        }
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    std::printf("cuts: %d held out of %zu points (%d caught the run while it went on), %lld s\n", held, points.size(), cut,
                static_cast<long long>(seconds));
    for (const std::string& line : failed) std::printf("cuts: failed %s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace
}  // namespace e2e
