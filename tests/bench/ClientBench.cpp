// Figures of the HTTP client: how fast responses are taken apart in memory, how fast a package
// comes over a loopback socket, what it costs in memory, what a screen update of the progress
// panel costs, and (with "package <port> <folder>") one package download onto disk through the
// wizard's own handlers ("package-bare": with a bare client; "package-cut": one package whose
// first response breaks off). Prints figures; asserts nothing.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/RegistrySandbox.h"
#include "support/ScriptedDialogs.h"
#include "main/WizardWindow.h"
#include "ui/Application.h"
#include "web/Response.h"
#include "web/Client.h"
#include "install/Download.h"
#include "support/LoopbackPeer.h"
#include "system/Error.h"
#include "system/ReplacingFile.h"
#include "system/WideText.h"

namespace {

using Clock = std::chrono::steady_clock;
using vel::web::test::LoopbackPeer;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Whole responses handed out from memory in pieces of up to 64 KiB, as a socket would.
class MemorySource : public vel::web::ByteSource {
public:
    explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int) override {
        const std::size_t n = std::min({into.size(), bytes_.size() - offset_, std::size_t(65536)});
        std::memcpy(into.data(), bytes_.data() + offset_, n);
        offset_ += n;
        return n;
    }

private:
    const std::string& bytes_;
    std::size_t offset_ = 0;
};

std::string Chunked(std::size_t size, std::size_t chunk) {
    std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char line[32];
    for (std::size_t done = 0; done < size; done += chunk) {
        const std::size_t n = std::min(chunk, size - done);
        std::snprintf(line, sizeof(line), "%zx\r\n", n);
        response += line;
        response.append(n, 'c');
        response += "\r\n";
    }
    return response + "0\r\n\r\n";
}

std::string WithLength(std::size_t size) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, 'p');
}

std::string ManyHeaders(int count) {
    std::string response = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < count; ++i)
        response += "X-Header-" + std::to_string(i) + ": value number " + std::to_string(i) + "\r\n";
    return response + "Content-Length: 1\r\n\r\n1";
}

void ParseInMemory(const char* what, const std::string& response, int repeat) {
    vel::web::BodyEvents events;
    long progressEvents = 0;
    events.onBodyProgress = [&](std::int32_t) { ++progressEvents; };
    vel::web::CookieJar cookies;
    std::vector<std::uint8_t> body;
    const auto start = Clock::now();
    for (int i = 0; i < repeat; ++i) {
        MemorySource source(response);
        bool reusable = false;
        vel::web::ReceiveResponse(source, {}, events, cookies, {"files.vel-zapis.ru", "/upload/"}, body, reusable);
    }
    const double seconds = Seconds(start);
    std::printf("parse  %-34s %8.1f MB/s  %9.0f responses/s  %ld work events\n", what,
                double(response.size()) * repeat / seconds / 1e6, repeat / seconds, progressEvents / repeat);
}

std::size_t PrivateBytes(bool peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return peak ? counters.PeakPagefileUsage : counters.PagefileUsage;
}

void Download(const char* what, vel::web::Client& client, const std::string& response, int repeat) {
    double best = 0;
    std::size_t extraPeak = 0;
    for (int i = 0; i < repeat; ++i) {
        LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(response).Hangup()});
        client.proxy.host = "127.0.0.1";
        client.proxy.port = peer.Port();
        std::vector<std::uint8_t> body;
        const std::size_t before = PrivateBytes(false);
        const auto start = Clock::now();
        client.Get("http://files.vel-zapis.ru/upload/vel_client.exe?1", body);
        const double seconds = Seconds(start);
        best = std::max(best, double(body.size()) / seconds / 1e6);
        extraPeak = std::max(extraPeak, PrivateBytes(true) > before ? PrivateBytes(true) - before : 0);
    }
    std::printf("fetch  %-34s %8.1f MB/s (best of %d)  peak memory above start %.1f MB\n", what, best, repeat,
                double(extraPeak) / 1e6);
}

// A package fetched beside its target and put in place as the installation's runs do it.
void FetchAndPlace(vel::web::Client& client, const vel::Package& package, const std::wstring& folder) {
    const std::unique_ptr<vel::ReplacingFile> file = vel::FetchPackage(client, package, 1, folder);
    if (file) file->CommitMovingTargetAside();
}

// The wizard on its install page with the progress panel shown, as during a run.
void ShowProgressPanel(vel::WizardWindow& form) {
    form.ShowForm();
    form.welcomePage->Hide();
    form.installPage->Show();
    form.progressPanel->Show();
}

// One package download through the wizard's own handlers and its page's display of downloads,
// as "Установить" runs it: the body streamed to a file in the install folder, the progress panel
// drawn at its screen rate.
// Prints one line: bytes, seconds, MB/s, peak private memory above the start of the download.
int DownloadThroughWizard(int port, const std::wstring& folder) {
    vel::test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
    vel::ui::Application application(vel::kApplicationIcon, std::make_unique<vel::test::ScriptedDialogs>());
    vel::WizardWindow form;
    ShowProgressPanel(form);
    form.driverCheckBox->SetChecked(false);
    form.installFolderEdit->SetText(folder);
    form.client.proxy.host = "127.0.0.1";
    form.client.proxy.port = port;
    // The window has been on screen a while when the user clicks "Установить": its first paints
    // are done by then, and do not count against the download.
    for (const auto shown = Clock::now(); Seconds(shown) < 0.3;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    std::uint64_t bytes = 0;
    auto begin = form.client.onBodyStart;
    form.client.onBodyStart = [&](std::int32_t total) {
        bytes += std::uint64_t(total);
        begin(total);
    };
    auto progress = form.client.onBodyProgress;
    double handlerSeconds = 0;
    form.client.onBodyProgress = [&](std::int32_t received) {
        const auto at = Clock::now();
        progress(received);
        handlerSeconds += Seconds(at);
    };
    const std::size_t before = PrivateBytes(false);
    const auto start = Clock::now();
    // The client and the service program, through the page's own display of its downloads:
    // each package announced on the panel, the bar held to the screen rate, the window pumped.
    try {
        vel::WizardWindow::DownloadDisplay downloads(form);
        for (const vel::Package* package : {&vel::kClientProgram, &vel::kServiceProgram}) {
            downloads.PackageStarts(*package);
            FetchAndPlace(form.client, *package, folder);
            downloads.PackageEnds(*package);
        }
    } catch (const vel::Error& error) {
        std::printf("failed: %s\n", error.Message().c_str());
        return 1;
    }
    const double seconds = Seconds(start);
    std::printf("%llu bytes %.3f s %.1f MB/s peak %.1f MB progress %.1f %%\n", static_cast<unsigned long long>(bytes),
                seconds, double(bytes) / seconds / 1e6, double(PrivateBytes(true) - before) / 1e6,
                handlerSeconds / seconds * 100);
    return 0;
}

// The same two packages with a bare client, no window and no body events: the floor that the
// progress display's cost is measured against.
int DownloadBare(int port, const std::wstring& folder) {
    vel::web::Client client;
    client.proxy.host = "127.0.0.1";
    client.proxy.port = port;
    std::uint64_t bytes = 0;
    client.onBodyStart = [&](std::int32_t total) { bytes += std::uint64_t(total); };
    const std::size_t before = PrivateBytes(false);
    const auto start = Clock::now();
    for (const vel::Package* package : {&vel::kClientProgram, &vel::kServiceProgram}) {
        FetchAndPlace(client, *package, folder);
    }
    const double seconds = Seconds(start);
    std::printf("%llu bytes %.3f s %.1f MB/s peak %.1f MB\n", static_cast<unsigned long long>(bytes), seconds,
                double(bytes) / seconds / 1e6, double(PrivateBytes(true) - before) / 1e6);
    return 0;
}

// One package with a bare client from a peer whose first response breaks off (bench_peer's "cut"):
// how long the download takes in all, the pause before the second request included.
int DownloadAfterACut(int port, const std::wstring& folder) {
    vel::web::Client client;
    client.proxy.host = "127.0.0.1";
    client.proxy.port = port;
    std::uint64_t bytes = 0;
    client.onBodyStart = [&](std::int32_t total) { bytes = std::uint64_t(total); };
    const auto start = Clock::now();
    try {
        FetchAndPlace(client, vel::kClientProgram, folder);
    } catch (const vel::Error& error) {
        std::printf("failed: %s\n", error.Message().c_str());
        return 1;
    }
    std::printf("%llu bytes %.3f s (a pause of %d ms included)\n", static_cast<unsigned long long>(bytes),
                Seconds(start), client.limits.retryPauseMs);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"package") return DownloadThroughWizard(_wtoi(argv[2]), argv[3]);
    if (argc == 4 && std::wstring(argv[1]) == L"package-cut") return DownloadAfterACut(_wtoi(argv[2]), argv[3]);
    if (argc == 4 && std::wstring(argv[1]) == L"package-bare") return DownloadBare(_wtoi(argv[2]), argv[3]);

    std::printf("HTTP client figures (Wine, loopback)\n");
    ParseInMemory("32 MB body by Content-Length", WithLength(32u << 20), 5);
    ParseInMemory("32 MB body in 32 KiB chunks", Chunked(32u << 20, 32768), 5);
    ParseInMemory("32 MB body in 100-byte chunks", Chunked(32u << 20, 100), 2);
    ParseInMemory("login response, 1000 header lines", ManyHeaders(1000), 200);
    ParseInMemory("login response, 3 header lines", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1", 100000);

    const std::string package = WithLength(64u << 20);
    {
        vel::web::Client client;
        Download("64 MB package into memory, bare client", client, package, 3);
    }
    {
        // The bar and the panel themselves: what one screen update costs.
        vel::test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
        vel::ui::Application application(vel::kApplicationIcon, std::make_unique<vel::test::ScriptedDialogs>());
        vel::WizardWindow form;
        ShowProgressPanel(form);
        form.progressBar->SetMax(1000);
        auto start = Clock::now();
        for (int i = 0; i < 1000; ++i) form.progressBar->SetPosition(i);
        const double setSeconds = Seconds(start);
        start = Clock::now();
        for (int i = 0; i < 100; ++i) form.progressPanel->Repaint();
        const double panelSeconds = Seconds(start) / 100;
        start = Clock::now();
        for (int i = 0; i < 100; ++i) form.progressBar->Repaint();
        std::printf("       bar position handed to the control %.3f ms; panel repaint %.3f ms; bar repaint %.3f ms\n",
                    setSeconds, panelSeconds * 1000, Seconds(start) * 10);
    }
    return 0;
}
