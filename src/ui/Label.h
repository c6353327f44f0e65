#pragma once
// Static text painted by the parent. Without a background colour the text goes straight
// onto whatever lies under it (the page picture); with one, the box is filled first.
// Text that wraps, or that stands on a background, stays inside the box; a one-line label
// without a background shows its whole text from the box's left edge. A wrapped label with
// autoHeight keeps its width and takes the height of its text.

#include "ui/Control.h"

namespace vel::ui {

class Label : public Control {
public:
    Label(std::string name, Panel& parent, const Box& box, std::wstring text, const Look& look = {});
    void SetText(const std::wstring& text) override;
    void Paint(HDC dc) override;
    void Rescale(int dpi) override;

private:
    UINT Format() const;
    void FitHeight();
};

}  // namespace vel::ui
