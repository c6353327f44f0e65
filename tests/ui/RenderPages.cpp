// Renders every page of the wizard into BMP files, one per scene, in the folder given as
// the first argument (a Windows path). Used by scripts/screenshot; needs a display.

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/RegistrySandbox.h"
#include "support/ScriptedDialogs.h"
#include "system/WideText.h"
#include "ui/Application.h"
#include "ui/PageScenes.h"
#include "ui/WindowShot.h"

int wmain(int argc, wchar_t** argv) {
    using namespace vel;
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_pages <output folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    int failures = 0;
    for (const test::Scene& scene : test::Scenes()) {
        test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
        auto dialogs = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs& boxes = *dialogs;
        ui::Application application(kApplicationIcon, std::move(dialogs));
        application.SetTitle(kApplicationTitle);
        WizardWindow form;
        form.ShowForm();
        scene.prepare(form, registry);
        SetForegroundWindow(form.Handle());  // drawn as the active window
        const test::Shot shot = test::TakeShot(form.Handle());
        const std::wstring file = folder + L"\\" + Widen(scene.name) + L".bmp";
        bool ok = !shot.bgr.empty() && test::SaveBmp(shot, file);
        for (const auto& box : boxes.shown) {
            std::fprintf(stderr, "%s: a box was shown: %s\n", scene.name, Narrow(box.text).c_str());
            ok = false;
        }
        std::printf("%s %s\n", ok ? "rendered" : "FAILED", scene.name);
        if (!ok) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
