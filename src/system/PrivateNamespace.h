#pragma once
// A private namespace of kernel objects: a folder of names that only the processes within its
// boundary may make, and only those its descriptor lets in may open.

#include <windows.h>

#include <memory>
#include <string>

namespace vel {

class PrivateNamespace {
public:
    // The system's calls that make and open a namespace; a test puts its own in their place.
    struct Calls {
        HANDLE(WINAPI* createBoundary)(LPCWSTR name, ULONG flags);
        BOOL(WINAPI* addSid)(HANDLE* boundary, PSID sid);
        void(WINAPI* deleteBoundary)(HANDLE boundary);
        HANDLE(WINAPI* create)(LPSECURITY_ATTRIBUTES security, LPVOID boundary, LPCWSTR alias);
        HANDLE(WINAPI* open)(LPVOID boundary, LPCWSTR alias);
        BOOLEAN(WINAPI* close)(HANDLE space, ULONG flags);
        void(WINAPI* pause)(DWORD milliseconds);  // between rounds of making and opening
    };
    static const Calls& SystemCalls();

    // The namespace `alias` whose boundary (also named `alias`) holds the Administrators group:
    // made with `security` (the caller's token must hold that group), or opened when a copy
    // made it first; one found gone when opened (its maker closed it) is made again, after a
    // pause, for a bounded number of rounds. Nothing when the system has no private namespaces
    // (its calls are stubs). Raises an Error with the system's text of the last refusal when it
    // can be neither made nor opened.
    static std::unique_ptr<PrivateNamespace> OpenOrCreate(const std::wstring& alias, PSECURITY_DESCRIPTOR security,
                                                          const Calls& calls = SystemCalls());

    // Closed without destroying it: other copies may have it open, and names made in it stay
    // found for them.
    ~PrivateNamespace() { calls_->close(handle_, 0); }
    PrivateNamespace(const PrivateNamespace&) = delete;
    PrivateNamespace& operator=(const PrivateNamespace&) = delete;

    // Whether this process made it (rather than opened one that another copy made).
    bool Made() const { return made_; }

    PrivateNamespace(const Calls& calls, HANDLE handle, bool made) : calls_(&calls), handle_(handle), made_(made) {}

private:
    const Calls* calls_;
    HANDLE handle_;
    bool made_;
};

}  // namespace vel
