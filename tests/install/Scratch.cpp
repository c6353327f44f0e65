#include "install/Scratch.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/Folders.h"
#include "support/Places.h"
#include "system/Folders.h"
#include "system/WideText.h"

namespace vel::test {
namespace {

std::atomic<int> counter{0};

}  // namespace

ScratchFolder::ScratchFolder() {
    path_ = TempFolder() + L"vel-install-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++) + L"\\";
    RemoveTree(path_.substr(0, path_.size() - 1));
    if (!CreateDirectoryW(path_.c_str(), nullptr)) throw std::runtime_error("scratch: cannot create folder");
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_.substr(0, path_.size() - 1)); }

std::wstring ScratchFolder::Make(const std::wstring& name) const {
    std::wstring path = path_;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find(L'\\', start), name.size());
        if (end > start) {
            path += name.substr(start, end - start) + L"\\";
            CreateDirectoryW(path.c_str(), nullptr);
        }
        start = end + 1;
    }
    return path;
}

std::string ReadFileBytes(const std::wstring& path) { return ReadAll(path); }

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file");
}

std::vector<std::wstring> FolderListing(const std::wstring& folder) { return NamesIn(folder); }

std::wstring HostProgram(const char* hostPath) {
    std::wstring path = L"Z:" + Widen(hostPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

}  // namespace vel::test
