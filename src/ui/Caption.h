#pragma once
// A text of the table (texts/Texts.h) as the widgets take it: wide, its parts filled in.

#include <initializer_list>
#include <string>
#include <string_view>

#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel::ui {

inline std::wstring Caption(TextId id) { return Widen(Text(id)); }

inline std::wstring Caption(TextId id, std::initializer_list<std::string_view> parts) { return Widen(Text(id, parts)); }

}  // namespace vel::ui
