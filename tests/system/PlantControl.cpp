// The control of the planted-library test: a program that takes no care, importing msimg32's
// TransparentBlt and loading uxtheme.dll and the libraries that the wizard loads on first use
// by their bare names. Beside the planted libraries it must load them all, or the test would
// prove nothing.

#include <windows.h>

#include <initializer_list>

int main() {
    const HDC screen = GetDC(nullptr);
    const HDC target = CreateCompatibleDC(screen);
    const HDC source = CreateCompatibleDC(screen);
    TransparentBlt(target, 0, 0, 1, 1, source, 0, 0, 1, 1, RGB(255, 255, 255));
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
    int missing = 0;
    for (const wchar_t* name : {L"uxtheme.dll", L"shell32.dll", L"ole32.dll", L"ws2_32.dll", L"msi.dll"}) {
        if (!LoadLibraryW(name)) ++missing;
    }
    return missing;
}
