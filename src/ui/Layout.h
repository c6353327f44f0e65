#pragma once
// A window made from one description: a table of rows, one per control, naming its
// parent. A panel whose row is hidden makes its windows when it is first shown. Graphic controls are painted in the order of the rows; windowed controls lie
// above them and are stacked in their keyboard order (which is also the order that Tab
// walks), except that a floating one lies above all its siblings. Tab goes round, so a
// floating control that comes last in keyboard order is still reached last.

#include <optional>
#include <span>
#include <string>

#include "texts/Texts.h"
#include "ui/Control.h"

namespace vel::ui {

class Form;

enum class Kind {
    Panel,
    Image,
    Label,
    Bevel,
    Button,
    PictureButton,
    Edit,
    CheckBox,
    ProgressBar,
    DirectoryListBox,
    DriveComboBox
};

// One control. Rows are written with designated fields; what a row leaves out takes the
// default below.
struct ControlRow {
    Kind kind;
    const char* name;
    const char* parent;  // the form's name or a panel's
    Box box;
    std::optional<TextId> caption = std::nullopt;  // none: no text
    Look look = {};
    bool visible = true;
    bool enabled = true;
    bool checked = false;  // check boxes
    int tabOrder = -1;     // keyboard order among the parent's windowed controls
    // For screen readers, where the caption does not name it: a field gives its label's text.
    std::optional<TextId> accessibleName = std::nullopt;
};

bool IsWindowed(Kind kind);

// Creates every row's control on the form and registers it under its name.
void BuildLayout(Form& form, std::span<const ControlRow> rows);

}  // namespace vel::ui
