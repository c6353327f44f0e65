#pragma once
// The layout table of the wizard window, and its binding table: which control of the layout
// each member of WizardControls is, and which handler a click on a control runs.

#include <span>
#include <variant>

#include "ui/Layout.h"

namespace vel::ui {
class Panel;
class Label;
class Button;
class Edit;
class CheckBox;
class ProgressBar;
class DirectoryListBox;
class DriveComboBox;
}  // namespace vel::ui

namespace vel {

class WizardWindow;
struct WizardControls;

// A member of WizardControls, of the control's own type; none for a control that only has a
// handler.
using ControlMember = std::variant<std::monostate, ui::Panel * WizardControls::*, ui::Label * WizardControls::*,
                                   ui::Button * WizardControls::*, ui::Edit * WizardControls::*,
                                   ui::CheckBox * WizardControls::*, ui::ProgressBar * WizardControls::*,
                                   ui::DirectoryListBox * WizardControls::*, ui::DriveComboBox * WizardControls::*>;

struct ControlBinding {
    const char* name;  // the control's row in the layout table
    ControlMember member = {};
    void (WizardWindow::*onClick)() = nullptr;
};

// The name of the form itself: the parent of the rows that lie on it.
inline constexpr const char* kWizardFormName = "wizard";

std::span<const ui::ControlRow> WizardLayout();
std::span<const ControlBinding> WizardBindings();

}  // namespace vel
