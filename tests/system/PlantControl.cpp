// The control of the planted-library test: a program that takes no care, importing msimg32's
// TransparentBlt and loading uxtheme.dll by its bare name. Beside the planted libraries it
// must load both, or the test would prove nothing.

#include <windows.h>

int main() {
    const HDC screen = GetDC(nullptr);
    const HDC target = CreateCompatibleDC(screen);
    const HDC source = CreateCompatibleDC(screen);
    TransparentBlt(target, 0, 0, 1, 1, source, 0, 0, 1, 1, RGB(255, 255, 255));
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
    return LoadLibraryW(L"uxtheme.dll") != nullptr ? 0 : 1;
}
