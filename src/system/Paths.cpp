#include "system/Paths.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "system/ComPtr.h"
#include "system/Folders.h"
#include "system/PathText.h"
#include "system/QuietErrorMode.h"

namespace vel {
namespace {

struct TaskMemory {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

void AddPlace(std::vector<SystemPlace>& places, const std::wstring& folder, bool withBelow) {
    if (folder.size() < 3 || !OnDrive(folder)) return;  // virtual folders have no path; shares are not ours to judge
    places.push_back({ComparableFolderPath(folder), withBelow});
}

void AddKnownFolder(std::vector<SystemPlace>& places, REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::unique_ptr<wchar_t, TaskMemory> freed(path);
    if (SUCCEEDED(result) && path) AddPlace(places, path, false);
}

// Every known folder the system lists, for the system and for the account the program runs as.
void AddEveryKnownFolder(std::vector<SystemPlace>& places) {
    const ComApartment com;
    ComPtr<IKnownFolderManager> manager;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_IKnownFolderManager,
                                manager.PutVoid()))) {
        return;
    }
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(&ids, &count))) return;
    const std::unique_ptr<KNOWNFOLDERID, TaskMemory> freed(ids);
    for (UINT i = 0; i < count; ++i) AddKnownFolder(places, ids[i]);
}

// The profile of every account the system lists.
void AddProfiles(std::vector<SystemPlace>& places) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                      KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return;
    }
    const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)> closer(key, &RegCloseKey);
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(std::size(name));
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = sizeof(path);
        if (RegGetValueW(key, name, L"ProfileImagePath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, path, &size) ==
            ERROR_SUCCESS) {
            AddPlace(places, path, false);
        }
    }
}

}  // namespace

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            // Started from a share, or by a long path, the program may be given its own path in
            // another form ("\\?\UNC\server\share\...", under Wine "UNC\server\share\..."):
            // the folders beside it are looked up, and shown, in the plain one.
            path.resize(length);
            return PlainProgramPath(path);
        }
        path.resize(path.size() * 2);
    }
}

std::wstring FullFolderPath(const std::wstring& folder) { return WithFinalBackslash(FullPath(folder)); }

std::wstring ComparableFolderPath(const std::wstring& folder) {
    QuietErrorMode quiet;
    const std::wstring full = FullFolderPath(folder);
    // The deepest level that exists, in its long form, and the missing levels below it as written.
    std::wstring existing = full, missing;
    while (existing.size() > 3 && !FolderExists(existing)) {
        const std::wstring parent = ParentFolder(existing);
        if (parent.empty()) break;
        missing = existing.substr(parent.size()) + missing;
        existing = parent;
    }
    const DWORD size = GetLongPathNameW(existing.c_str(), nullptr, 0);
    if (size == 0) return full;
    std::wstring longer(size, L'\0');
    const DWORD length = GetLongPathNameW(existing.c_str(), longer.data(), size);
    if (length == 0 || length >= size) return full;
    longer.resize(length);
    return WithFinalBackslash(WithFinalBackslash(longer) + missing);
}

bool OnDrive(const std::wstring& path) { return FormOf(path) == PathForm::OnDrive; }

bool OnFixedDrive(const std::wstring& path) {
    if (!OnDrive(path)) return false;
    const std::wstring root = path.substr(0, 3);
    // A drive that is not there is told apart later, as a folder that cannot be found.
    const UINT type = GetDriveTypeW(root.c_str());
    return type == DRIVE_FIXED || type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN;
}

bool HasUnusableName(const std::wstring& path) {
    const std::size_t start = OnDrive(path) ? 3 : 0;
    for (std::size_t i = start; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
            return true;
        const bool endOfName = i + 1 == path.size() || path[i + 1] == L'\\' || path[i + 1] == L'/';
        if (endOfName && (c == L'.' || c == L' ')) return true;
    }
    return false;
}

bool SameOrBelow(const std::wstring& path, const std::wstring& folder) {
    return !folder.empty() && path.size() >= folder.size() && SamePath(path.substr(0, folder.size()), folder);
}

std::vector<SystemPlace> SystemPlaces() {
    std::vector<SystemPlace> places;
    AddPlace(places, WindowsFolder(), true);
    // The folders that matter most, asked one by one: the list of every known folder below needs
    // the component object library and its registration, which a damaged system may lack.
    for (REFKNOWNFOLDERID id :
         {FOLDERID_Windows,      FOLDERID_ProgramFiles,   FOLDERID_ProgramFilesX86, FOLDERID_ProgramFilesX64,
          FOLDERID_ProgramData,  FOLDERID_UserProfiles,   FOLDERID_Profile,         FOLDERID_Public,
          FOLDERID_Desktop,      FOLDERID_PublicDesktop,  FOLDERID_Documents,       FOLDERID_PublicDocuments,
          FOLDERID_Downloads,    FOLDERID_Music,          FOLDERID_Pictures,        FOLDERID_Videos,
          FOLDERID_LocalAppData, FOLDERID_RoamingAppData, FOLDERID_StartMenu,       FOLDERID_CommonStartMenu}) {
        AddKnownFolder(places, id);
    }
    for (const wchar_t* variable : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"ProgramData"}) {
        wchar_t value[MAX_PATH + 1] = {};
        const DWORD got = GetEnvironmentVariableW(variable, value, MAX_PATH + 1);
        if (got > 0 && got <= MAX_PATH) AddPlace(places, value, false);
    }
    AddProfiles(places);
    AddEveryKnownFolder(places);
    return places;
}

const SystemPlace* SystemPlaceOf(const std::wstring& folder, const std::vector<SystemPlace>& places) {
    for (const SystemPlace& place : places) {
        if (place.withBelow ? SameOrBelow(folder, place.folder) : SamePath(folder, place.folder)) return &place;
    }
    return nullptr;
}

std::optional<FileIdentity> IdentityOf(void* handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!handle || !GetFileInformationByHandle(handle, &information)) return std::nullopt;
    return FileIdentity{
        .volume = information.dwVolumeSerialNumber,
        .index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::optional<FileIdentity> FolderIdentity(const std::wstring& folder) {
    QuietErrorMode quiet;
    const HANDLE handle =
        CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOf(handle);
    CloseHandle(handle);
    return identity;
}

const SystemPlace* SystemPlaceReached(const std::vector<FileIdentity>& levels, bool folderExists,
                                      const std::vector<SystemPlace>& places) {
    if (levels.empty()) return nullptr;
    for (const SystemPlace& place : places) {
        const std::optional<FileIdentity> identity = FolderIdentity(place.folder);
        if (!identity) continue;
        if (folderExists && levels.back() == *identity) return &place;
        if (place.withBelow && std::find(levels.begin(), levels.end(), *identity) != levels.end()) return &place;
    }
    return nullptr;
}

}  // namespace vel
