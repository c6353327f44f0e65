// startup_bench.exe <rounds> <program>...: how long each program takes from its start to its
// first window shown and waiting for input (WaitForInputIdle), started in turns, each round
// after one warm-up start of each. Prints the median and the fastest start of each program,
// and each program's median and fastest start against the first one's (the floor) and, from
// the third program on, against the second one's too (a second floor). Asserts nothing.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Closer {
    DWORD process;
};

BOOL CALLBACK CloseWindowsOf(HWND window, LPARAM context) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == reinterpret_cast<Closer*>(context)->process && IsWindowVisible(window)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

bool HasVisibleWindow(DWORD process) {
    struct Search {
        DWORD process;
        bool found;
    } search{process, false};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            RECT r{};
            GetWindowRect(window, &r);
            if (owner == s.process && IsWindowVisible(window) && r.right - r.left > 100) s.found = true;
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

// One start: milliseconds to input idle, or a negative number when the start failed.
double StartOnce(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const auto started = Clock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        folder.c_str(), &startup, &info)) {
        return -1;
    }
    const DWORD waited = WaitForInputIdle(info.hProcess, 30000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const bool shown = HasVisibleWindow(info.dwProcessId);
    Closer closer{info.dwProcessId};
    EnumWindows(CloseWindowsOf, LPARAM(&closer));
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return waited == 0 && shown ? ms : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <rounds> <program>...\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    std::vector<std::wstring> programs(argv + 2, argv + argc);
    for (const auto& program : programs) StartOnce(program);  // warm-up: the files are in the cache
    std::vector<std::vector<double>> times(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const double ms = StartOnce(programs[i]);
            if (ms >= 0) times[i].push_back(ms);
        }
    }
    // The median and fastest start of the first program (the floor) and of the second one.
    double medians[2] = {0, 0};
    double fastest[2] = {0, 0};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::wstring name = programs[i].substr(programs[i].find_last_of(L'\\') + 1);
        auto& t = times[i];
        if (t.empty()) {
            std::printf("%-18ls no start reached input idle with a window shown\n", name.c_str());
            continue;
        }
        std::sort(t.begin(), t.end());
        const double median = t[t.size() / 2];
        if (i < 2) {
            medians[i] = median;
            fastest[i] = t.front();
        }
        std::printf("%-18ls median %7.1f ms   fastest %7.1f ms   %2zu starts", name.c_str(), median, t.front(),
                    t.size());
        for (std::size_t floor = 0; floor < 2 && floor < i; ++floor) {
            if (medians[floor] > 0 && fastest[floor] > 0) {
                std::printf("   %.2f x / %.2f x the %s floor's", median / medians[floor], t.front() / fastest[floor],
                            floor == 0 ? "first" : "second");
            }
        }
        std::printf("\n");
    }
    std::printf("(median / fastest start against the floor's median / fastest)\n");
    return 0;
}
