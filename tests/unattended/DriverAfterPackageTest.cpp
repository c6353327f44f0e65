// The driver's installation after the Windows Installer package, in the test process on a
// sandboxed registry: the package pinned when it is handed over, the installation checked again
// once Windows Installer's lock (one of the test's own here) is free, and the installer given
// the pinned copy, held against writes, by its full path.

#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "install/ProductFiles.h"
#include "settings/Settings.h"
#include "support/Folders.h"
#include "support/Places.h"
#include "support/RegistrySandbox.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/DriverAfterPackage.h"
#include "unattended/RunLog.h"

namespace vel::unattended {
namespace {

using namespace std::chrono_literals;
using test::ReadAll;

void Write(const std::wstring& path, const std::string& bytes) {
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
}

// What the installer was given, as the step's stand-in saw it while it ran.
struct Started {
    std::string arguments;
    std::string packageRead;     // the pinned copy's bytes, read then
    bool pinnedWritable = true;  // whether the pinned copy could be opened for writing then
};

// The cases hold the installer's lock, change the installation (or not) while the driver
// waits, then let the lock go: only the installation as it was handed over gets its driver.
TEST(DriverAfterPackage, InstallsOnlyTheInstallationHandedOverAndItsPinnedPackage) {
    const std::wstring folder =
        test::TempFolder() + L"velsetup-driver-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring planted =
        test::TempFolder() + L"velsetup-planted-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring lockName = L"Local\\VelTestInstallerLock-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring log = folder.substr(0, folder.size() - 1) + L".log";
    const std::string package = Narrow(folder + kDriverPackageFile);
    const struct {
        const char* name;
        std::function<void(test::RegistrySandbox&)> whileWaiting;
        std::string refusal;  // the log's reason; empty when the driver is installed
    } cases[] = {
        {"unchanged", [](test::RegistrySandbox&) {}, ""},
        {"the folder removed and another package put in its place",
         [&](test::RegistrySandbox&) {
             test::RemoveTree(folder);
             CreateDirectoryW(folder.c_str(), nullptr);
             Write(folder + kDriverPackageFile, "planted package");
         },
         Text(TextId::DriverPackageChanged, {package})},
        {"the folder renamed away and a folder of the same name made",
         [&](test::RegistrySandbox&) {
             MoveFileW(folder.substr(0, folder.size() - 1).c_str(), planted.substr(0, planted.size() - 1).c_str());
             CreateDirectoryW(folder.c_str(), nullptr);
         },
         Text(TextId::DriverPackageChanged, {package})},
        {"the installation removed",
         [](test::RegistrySandbox&) {
             Settings settings;
             settings.Open(false);
             settings.DeleteAll();
         },
         std::string(Text(TextId::DriverInstallationGone))},
        {"another install folder recorded",
         [](test::RegistrySandbox& registry) {
             registry.SetString(test::kSettingsKey, setting::kInstallFolder, L"C:\\elsewhere\\");
         },
         Text(TextId::DriverInstallFolderChanged, {"C:\\elsewhere\\", Narrow(folder)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
        test::RemoveTree(folder);
        test::RemoveTree(planted);
        DeleteFileW(log.c_str());
        CreateDirectoryW(folder.c_str(), nullptr);
        Write(folder + kDriverPackageFile, "the driver's package");
        registry.SetString(test::kSettingsKey, setting::kInstallFolder, folder);
        registry.SetString(test::kSettingsKey, setting::kDriverInstall, setting::kDriverPending);
        PinDriverPackage(folder);
        const std::wstring pinned = PinnedDriverPackage();
        ASSERT_EQ(ReadAll(pinned), "the driver's package");

        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr),
               release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread installation([&] {
            const HANDLE lock = CreateMutexW(nullptr, TRUE, lockName.c_str());
            SetEvent(held);
            WaitForSingleObject(release, INFINITE);
            ReleaseMutex(lock);
            CloseHandle(lock);
        });
        WaitForSingleObject(held, INFINITE);

        std::vector<Started> started;
        DriverAfterPackageRun run{
            .installFolder = folder,
            .waitLimit = 60s,
            .stepTimeout = 10s,
            .installerLock = lockName,
            .runStep = [&](const ServiceStep& step, const std::wstring&,
                           std::chrono::milliseconds) -> std::optional<unsigned long> {
                const HANDLE writer =
                    CreateFileW(pinned.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                started.push_back({step.arguments, ReadAll(pinned), writer != INVALID_HANDLE_VALUE});
                if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
                return 0ul;
            }};
        std::optional<ExitCode> code;
        std::thread driver([&] {
            RunLog runLog(log);
            code = run.Run(runLog);
        });
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(started.empty()) << "the driver installed while the installer's lock was held";
        c.whileWaiting(registry);
        SetEvent(release);
        installation.join();
        driver.join();
        CloseHandle(held);
        CloseHandle(release);

        const std::string lines = ReadAll(log);
        if (!c.refusal.empty()) {
            EXPECT_EQ(code, ExitCode::ScriptFailed) << lines;
            EXPECT_TRUE(started.empty()) << "installed: " << (started.empty() ? "" : started[0].arguments);
            EXPECT_NE(lines.find("\tdriver\tfailed\t" + c.refusal + "\r\n"), std::string::npos) << lines;
        } else {
            EXPECT_EQ(code, ExitCode::Done) << lines;
            ASSERT_EQ(started.size(), 1u);
            EXPECT_NE(started[0].arguments.find("/i \"" + Narrow(pinned) + "\""), std::string::npos)
                << started[0].arguments;
            EXPECT_EQ(started[0].packageRead, "the driver's package");
            EXPECT_FALSE(started[0].pinnedWritable) << "the pinned package could be written while it was installed";
        }
        if (registry.KeyExists(test::kSettingsKey)) {
            EXPECT_EQ(registry.GetString(test::kSettingsKey, setting::kDriverInstall),
                      c.refusal.empty() ? L"0" : setting::kDriverFailed);
        }
        // Kept as the driver's installation source once installed from; else gone.
        EXPECT_EQ(GetFileAttributesW(pinned.c_str()) != INVALID_FILE_ATTRIBUTES, c.refusal.empty());
        DeleteFileW(pinned.c_str());
    }
    test::RemoveTree(folder);
    test::RemoveTree(planted);
    DeleteFileW(log.c_str());
}

}  // namespace
}  // namespace vel::unattended
