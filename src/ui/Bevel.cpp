/*
 * A windowless control whose Paint draws an etched edge around its box on the parent's device
 * context.
 */
#include "ui/Bevel.h"

#include "ui/Panel.h"

namespace vel::ui {

Bevel::Bevel(std::string name, Panel& parent, const Box& box, const Look& look)
    : Control(std::move(name), &parent, box, L"", look) {}

void Bevel::Paint(HDC dc) {
    RECT area = box_.Rect();
    DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
}

}  // namespace vel::ui
