#include "ui/Edit.h"

#include <oleacc.h>

#include "ui/Panel.h"

namespace vel::ui {

long Edit::AccessibleRole() const { return ROLE_SYSTEM_TEXT; }

Edit::Edit(std::string name, Panel& parent, const Box& box, const Look& look)
    : WinControl(std::move(name), &parent, box, L"", look) {
    if (parent.Handle()) Edit::MakeWindow();
}

void Edit::MakeWindow() {
    DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
    if (look_.readOnly) style |= ES_READONLY;
    // A flat field has a thin single-line border instead of a sunken one.
    if (look_.flat) style |= WS_BORDER;
    CreateHandle(L"EDIT", style, look_.flat ? 0 : WS_EX_CLIENTEDGE, parent_->Handle());
    SendMessageW(window_, EM_LIMITTEXT, 0, 0);  // no limit but the system's own
}

}  // namespace vel::ui
