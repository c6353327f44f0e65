#pragma once
// A form: the top-level window that holds the pages. Closing it ends the program when
// it is the main window.

#include <map>
#include <stdexcept>
#include <string>

#include "ui/Panel.h"

namespace vel::ui {

// What the form's own window is given by the program: its caption, its outer size (frame
// included) and the icon resource of its caption bar (0: none).
struct FormFrame {
    std::wstring caption;
    int width = 0;
    int height = 0;
    int icon = 0;
};

// Where a window of width x height goes to stand centred on the area that spans all monitors
// (`area`: its origin as the system gives it, negative with a monitor left of or above the
// primary one): halved toward zero, and never left of or above the area's own origin.
constexpr Box CentredOn(const Box& area, int width, int height) {
    const auto offset = [](int room, int size) { return room > size ? (room - size) / 2 : 0; };
    return {area.left + offset(area.width, width), area.top + offset(area.height, height), width, height};
}

class Form : public Panel {
public:
    Form(std::string name, const FormFrame& frame);
    ~Form() override;

    // Runs onShow, then (unless it closed the form) centres and displays the form.
    void ShowForm();
    void Close();
    bool Closed() const { return closed_; }

    // The outer size at 96 dpi (frame included); at another scale the client area is scaled
    // and the frame is the system's at that scale.
    void SetOuterSize(int width, int height);
    Box ClientBox() const;
    // The form and every control on it laid out for another scale, its outer size with them;
    // the window keeps its place.
    void Rescale(int dpi) override;
    // The outer box of a form whose outer size at 96 dpi is width x height, at dpi.
    static Box OuterBoxAt(int width, int height, int dpi);

    // Every control of the form by name, for the window class's bindings and for tests.
    void Register(Control& control) { byName_[control.Name()] = &control; }
    template <typename T>
    T* Find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    // The control of that name and kind; a missing one is a fault of the layout.
    template <typename T>
    T& Get(const std::string& name) const {
        T* control = Find<T>(name);
        if (!control) throw std::logic_error("the layout has no " + name + " of that kind");
        return *control;
    }
    const std::map<std::string, Control*>& Controls() const { return byName_; }

    std::function<void()> onShow;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The window class of forms with that icon resource in their caption bar, its icons at
    // the design scale.
    static const wchar_t* FormClass(int icon);
    static HICON Icon(int icon, int size, int dpi);
    void ForgetHandles();
    void SetScaledIcons();
    void SetScaledFont();

    std::map<std::string, Control*> byName_;
    bool closed_ = false;
    // The control that had the keyboard focus when the form last lost the activation (to a box,
    // or to another program): it gets the focus back when the form is active again.
    HWND focusWhenInactive_ = nullptr;
    int icon_ = 0;
};

}  // namespace vel::ui
