// Vel Setup: connects a clinic workstation to the online doctor-appointment service.

#include <windows.h>

#include <objbase.h>

#include "main/WizardWindow.h"
#include "ui/Application.h"

namespace {

// The component object library, for the user-interface thread (the desktop shortcut needs it).
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ComApartment com;
    vel::ui::Application application;
    application.SetTitle(vel::kApplicationTitle);
    vel::WizardWindow form;
    form.ShowForm();
    if (!form.Closed()) application.Run();
    return 0;
}
