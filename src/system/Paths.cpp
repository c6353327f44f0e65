#include "system/Paths.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwctype>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "system/Files.h"
#include "system/QuietErrorMode.h"

namespace vel {
namespace {

std::wstring WithFinalSeparator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

// The component object library for the calling thread while the object lives, where it was
// not there yet (a thread that has it in another model uses that one).
class ComLibrary {
public:
    ComLibrary() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComLibrary() {
        if (initialized_) CoUninitialize();
    }
    ComLibrary(const ComLibrary&) = delete;
    ComLibrary& operator=(const ComLibrary&) = delete;

private:
    bool initialized_;
};

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using Held = std::unique_ptr<Interface, Releaser>;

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
    const ComLibrary library;
    IKnownFolderManager* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_IKnownFolderManager,
                                reinterpret_cast<void**>(&made)))) {
        return;
    }
    const Held<IKnownFolderManager> manager(made);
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

std::wstring FullFolderPath(const std::wstring& folder) {
    return WithFinalSeparator(FullPath(folder));
}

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
    return WithFinalSeparator(WithFinalSeparator(longer) + missing);
}

bool OnDrive(const std::wstring& path) {
    return path.size() >= 3 && path[0] < 128 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool HasUnusableName(const std::wstring& path) {
    const std::size_t start = OnDrive(path) ? 3 : 0;
    for (std::size_t i = start; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*') return true;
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
    for (REFKNOWNFOLDERID id : {FOLDERID_Windows, FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramFilesX64,
                                FOLDERID_ProgramData, FOLDERID_UserProfiles, FOLDERID_Profile, FOLDERID_Public}) {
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

}  // namespace vel
