#pragma once
// The layout table of the wizard window.

#include <span>

#include "ui/Layout.h"

namespace vel {

std::span<const ui::ControlRow> WizardLayout();

}  // namespace vel
