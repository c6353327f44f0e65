/*
 * Builds a form's controls from one flat table of rows. Each panel, starting with the form itself,
 * picks the rows that name it as parent, creates them in sorted order, registers each with the
 * form and recurses into any that are panels. Graphic controls are created first, in row order,
 * and windowed ones after them in tabOrder. The panel's child list therefore gives both the paint
 * order and the window stacking. Floating windows are raised last.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ui/Bevel.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/PictureButton.h"

namespace vel::ui {
namespace {

std::wstring CaptionOf(const ControlRow& row) { return row.caption ? Caption(*row.caption) : std::wstring{}; }

// Makes the control that the row's kind asks for as a child of parent; a check box also takes the
// row's checked state. A kind the switch does not list throws std::logic_error.
Control& Create(Panel& parent, const ControlRow& row) {
    switch (row.kind) {
    case Kind::Panel: return parent.Add<Panel>(row.name, &parent, row.box, row.look, row.visible);
    case Kind::Image: return parent.Add<Image>(row.name, parent, row.box, row.look);
    case Kind::Label: return parent.Add<Label>(row.name, parent, row.box, CaptionOf(row), row.look);
    case Kind::Bevel: return parent.Add<Bevel>(row.name, parent, row.box, row.look);
    case Kind::Button: return parent.Add<Button>(row.name, parent, row.box, CaptionOf(row), row.look);
    case Kind::PictureButton: return parent.Add<PictureButton>(row.name, parent, row.box, row.look);
    case Kind::Edit: return parent.Add<Edit>(row.name, parent, row.box, row.look);
    case Kind::CheckBox: {
        auto& box = parent.Add<CheckBox>(row.name, parent, row.box, CaptionOf(row), row.look);
        box.SetChecked(row.checked);
        return box;
    }
    case Kind::ProgressBar: return parent.Add<ProgressBar>(row.name, parent, row.box, row.look);
    case Kind::DirectoryListBox: return parent.Add<DirectoryListBox>(row.name, parent, row.box, row.look);
    case Kind::DriveComboBox: return parent.Add<DriveComboBox>(row.name, parent, row.box, row.look);
    }
    throw std::logic_error("unknown control kind");
}

void BuildChildren(Form& form, Panel& parent, std::span<const ControlRow> rows) {
    // Every level scans all rows by parent name. A row whose parent names no panel that gets built
    // is never created, and two panels with the same name would each get the same children.
    std::vector<const ControlRow*> own;
    for (const auto& row : rows) {
        if (parent.Name() == row.parent) own.push_back(&row);
    }
    // Windowed controls are stacked (and tabbed through) in keyboard order.
    std::stable_sort(own.begin(), own.end(), [](const ControlRow* a, const ControlRow* b) {
        // Graphic rows sort before windowed ones. Two graphic rows compare equal, so stable_sort
        // keeps them in row order; windowed rows with equal tabOrder also keep row order. Example:
        // Label, Button(tab 2), Image, Edit(tab 1) become Label, Image, Edit, Button.
        if (IsWindowed(a->kind) != IsWindowed(b->kind)) return !IsWindowed(a->kind);
        return IsWindowed(a->kind) && a->tabOrder < b->tabOrder;
    });
    for (const ControlRow* row : own) {
        Control& control = Create(parent, *row);
        if (!row->visible) control.Hide();
        if (!row->enabled) control.SetEnabled(false);
        if (row->accessibleName) control.SetAccessibleName(Caption(*row->accessibleName));
        form.Register(control);
        // Depth first: a panel's whole subtree is built and registered before its next sibling.
        if (auto* panel = dynamic_cast<Panel*>(&control)) BuildChildren(form, *panel, rows);
    }
    // Run after all of this panel's children exist, so floating windows end above every sibling
    // window made here.
    for (const auto& child : parent.Children()) {
        if (child->Handle() && child->Appearance().floating) {
            SetWindowPos(child->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

}  // namespace

bool IsWindowed(Kind kind) {
    switch (kind) {
    case Kind::Image:
    case Kind::Label:
    case Kind::Bevel:
    case Kind::PictureButton: return false;
    default: return true;
    }
}

void BuildLayout(Form& form, std::span<const ControlRow> rows) {
    // The form is registered before any of its controls.
    form.Register(form);
    BuildChildren(form, form, rows);
}

}  // namespace vel::ui
