#include "install/InstalledPrograms.h"

#include <windows.h>

#include <cwchar>

#include "Version.h"
#include "install/ProductFiles.h"
#include "system/Clock.h"
#include "system/Error.h"
#include "system/FileAccess.h"
#include "system/PathText.h"
#include "system/Paths.h"
#include "system/Registry.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

// What an installation run leaves in the install folder, for the entry's size.
const std::wstring* const kOurFiles[] = {&kClientProgramFile, &kDriverPackageFile, &kServiceProgramFile,
                                         &kSetupCopyFile};

Registry OpenEntry(bool create) {
    Registry key(RegistryView::Shared32Bit);
    key.root = HKEY_LOCAL_MACHINE;
    key.OpenKey(kInstalledProgramsKey, create);
    return key;
}

// "YYYYMMDD", as the installed programs keep their dates.
std::wstring Today() {
    const LocalDateTime now = LocalNow();
    wchar_t date[16];
    swprintf(date, 16, L"%04d%02d%02d", now.year, now.month, now.day);
    return date;
}

}  // namespace

void RecordInstallation(const std::wstring& installFolder) {
    const std::wstring copy = JoinPath(installFolder, kSetupCopyFile);
    const std::wstring program = ProgramPath();
    if (!SamePath(program, copy)) {
        try {
            CopyFileReplacing(program, copy);
        } catch (const Error& error) {
            throw Error(Text(TextId::CannotSaveUninstaller, {error.Message()}));
        }
    }

    unsigned long long bytes = 0;
    for (const std::wstring* name : kOurFiles) bytes += FileSize(JoinPath(installFolder, *name));

    Registry entry = OpenEntry(true);
    if (!entry.HasKey()) throw Error(std::string(Text(TextId::CannotRecordInstalledProgram)));
    entry.WriteString(L"DisplayName", kDisplayName);
    entry.WriteString(L"Publisher", kPublisher);
    entry.WriteString(L"DisplayVersion", Widen(VEL_VERSION_TEXT));
    entry.WriteString(L"DisplayIcon", copy);
    entry.WriteString(L"InstallLocation", installFolder);
    entry.WriteString(L"InstallDate", Today());
    entry.WriteString(L"UninstallString", L"\"" + copy + L"\" /uninstall");
    entry.WriteString(L"QuietUninstallString", L"\"" + copy + L"\" /uninstall /silent");
    entry.WriteNumber(L"EstimatedSize", static_cast<unsigned long>((bytes + 1023) / 1024));  // in KiB
    entry.WriteNumber(L"NoModify", 1);
    entry.WriteNumber(L"NoRepair", 1);
}

std::wstring RecordedInstallFolder() { return OpenEntry(false).ReadString(L"InstallLocation"); }

bool InstallationRecorded() { return OpenEntry(false).HasKey(); }

bool ForgetInstallation() {
    Registry key(RegistryView::Shared32Bit);
    key.root = HKEY_LOCAL_MACHINE;
    key.DeleteKey(kInstalledProgramsKey);
    return !OpenEntry(false).HasKey();
}

}  // namespace vel
