/*
 * An owner-drawn folder list. It shows the drive of the current folder, then each folder on the
 * path one level deeper, then the subfolders of the current folder sorted by name one level below
 * that. CurrentFolder feeds ItemsFor; Update fills the list's strings and items_ together and
 * records shown_; DrawItem paints from items_ with drawn pictures. A double click or Enter opens
 * the selected item through SetDirectory, which changes the current folder, refills the list and
 * calls onChange. FollowProcess refills only when the current folder differs from what the list
 * last showed.
 */
#include "ui/DirectoryListBox.h"

#include <oleacc.h>

#include <algorithm>

#include "system/Folders.h"
#include "system/PathText.h"
#include "ui/Application.h"
#include "ui/Panel.h"

namespace vel::ui {

long DirectoryListBox::AccessibleRole() const { return ROLE_SYSTEM_LIST; }
namespace {

constexpr int kItemHeight = 16;
constexpr int kIndent = 10;

// "C:\" or "\\server\share\" from the front of a full path.
std::wstring RootOf(const std::wstring& path) {
    if (FormOf(path) == PathForm::OnShare) {
        // For a share the second backslash after the server name ends the root: "\\srv\pub\a"
        // gives "\\srv\pub\"; without a backslash after the share name, one is added.
        size_t end = path.find(L'\\', 2);
        if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
        return end == std::wstring::npos ? path + L'\\' : path.substr(0, end + 1);
    }
    // Any other path keeps its first three characters, as in "C:\".
    return path.substr(0, std::min<size_t>(3, path.size()));
}

bool NameBefore(const std::wstring& a, const std::wstring& b) {
    const int order =
        CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(), int(b.size()));
    // Names equal apart from case are ordered by their code units, so the sort order is strict and
    // the same on every run.
    if (order != CSTR_EQUAL) return order == CSTR_LESS_THAN;
    return a < b;
}

std::vector<DirectoryListBox::Item> ItemsFor(const std::wstring& directory) {
    using Kind = DirectoryListBox::ItemKind;
    std::vector<DirectoryListBox::Item> items;
    if (directory.empty()) return items;
    const std::wstring root = RootOf(directory);
    items.push_back({root, root, 0, Kind::Drive});
    std::wstring path = root;
    size_t start = root.size();
    // Each path segment becomes an open folder whose level is its index in items_. "C:\Tools\Bin"
    // gives "C:\" at 0, Tools at 1 and Bin at 2, and its subfolders at level 3. Empty segments
    // from doubled or trailing backslashes are skipped.
    while (start < directory.size()) {
        size_t end = directory.find(L'\\', start);
        if (end == std::wstring::npos) end = directory.size();
        if (end > start) {
            path = WithFinalBackslash(path) + directory.substr(start, end - start);
            items.push_back({directory.substr(start, end - start), path, int(items.size()), Kind::OpenFolder});
        }
        start = end + 1;
    }
    std::vector<std::wstring> names = SubFolders(directory);
    std::sort(names.begin(), names.end(), NameBefore);
    const int level = int(items.size());
    const std::wstring prefix = WithFinalBackslash(directory);
    for (auto& name : names) items.push_back({name, prefix + name, level, Kind::Folder});
    return items;
}

// Small folder and drive pictures, drawn rather than loaded.
void DrawGlyph(HDC dc, int x, int y, DirectoryListBox::ItemKind kind) {
    // The pen and brushes made here are selected out and deleted before returning. The cached
    // BrushOf brushes are not deleted.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 96, 16));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (kind == DirectoryListBox::ItemKind::Drive) {
        RECT body{x + 1, y + 5, x + 15, y + 12};
        FillRect(dc, &body, BrushOf(Rgb(192, 192, 192)));
        FrameRect(dc, &body, BrushOf(Rgb(64, 64, 64)));
        RECT light{x + 11, y + 8, x + 13, y + 10};
        FillRect(dc, &light, BrushOf(Rgb(0, 160, 0)));
    } else {
        HBRUSH back = CreateSolidBrush(RGB(224, 176, 48));
        HGDIOBJ oldBrush = SelectObject(dc, back);
        const POINT tab[] = {{x + 1, y + 3},  {x + 6, y + 3},   {x + 7, y + 4},
                             {x + 14, y + 4}, {x + 14, y + 13}, {x + 1, y + 13}};
        Polygon(dc, tab, 6);
        SelectObject(dc, oldBrush);
        DeleteObject(back);
        HBRUSH front = CreateSolidBrush(RGB(255, 216, 96));
        oldBrush = SelectObject(dc, front);
        if (kind == DirectoryListBox::ItemKind::OpenFolder) {
            const POINT flap[] = {{x + 3, y + 7}, {x + 15, y + 7}, {x + 13, y + 13}, {x + 1, y + 13}};
            Polygon(dc, flap, 4);
        } else {
            Rectangle(dc, x + 1, y + 6, x + 15, y + 14);
        }
        SelectObject(dc, oldBrush);
        DeleteObject(front);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

}  // namespace

DirectoryListBox::DirectoryListBox(std::string name, Panel& parent, const Box& box, const Look& look)
    : WinControl(std::move(name), &parent, box, L"", look) {
    // The window is made at once only when the panel already has one; otherwise MakeWindows makes
    // it later.
    if (parent.Handle()) DirectoryListBox::MakeWindow();
}

void DirectoryListBox::MakeWindow() {
    DWORD style = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (look_.flat) style |= WS_BORDER;
    CreateHandle(L"LISTBOX", style, look_.flat ? 0 : WS_EX_CLIENTEDGE, parent_->Handle());
    // The item height is the 16-pixel design height at the control's dpi.
    SendMessageW(window_, LB_SETITEMHEIGHT, 0, ScaleEdge(kItemHeight, dpi_));
    Subclass();
    // The folders are read when the list is first shown (ParentShown), not when it is made.
}

std::wstring DirectoryListBox::Directory() const { return CurrentFolder(); }

void DirectoryListBox::SetDirectory(const std::wstring& path) {
    ChangeCurrentFolder(path);
    Update();
    if (onChange) onChange();
}

void DirectoryListBox::Update() {
    const std::wstring directory = CurrentFolder();
    std::vector<Item> items = ItemsFor(directory);
    // Redraw is off while the list is emptied and refilled, so it is painted once at the end.
    SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(window_, LB_RESETCONTENT, 0, 0);
    for (const Item& item : items) SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    items_ = std::move(items);
    shown_ = directory;
    // The current directory is the last item of the path.
    int current = 0;
    while (current + 1 < int(items_.size()) && items_[size_t(current) + 1].kind != ItemKind::Folder) ++current;
    SendMessageW(window_, LB_SETCURSEL, WPARAM(current), 0);
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
}

int DirectoryListBox::ItemIndex() const { return int(SendMessageW(window_, LB_GETCURSEL, 0, 0)); }

void DirectoryListBox::SetItemIndex(int index) { SendMessageW(window_, LB_SETCURSEL, WPARAM(index), 0); }

void DirectoryListBox::OpenItem(int index) {
    // An index outside items_ does nothing. This includes the -1 that LB_GETCURSEL gives with no
    // selection.
    if (index < 0 || index >= int(items_.size())) return;
    SetDirectory(items_[size_t(index)].path);
}

void DirectoryListBox::OpenSelected() {
    const int index = ItemIndex();
    // The index is read before the call, and the opening runs through Application::Guard, as Click
    // runs onClick.
    Application::Current().Guard([this, index] { OpenItem(index); });
}

void DirectoryListBox::FollowProcess() {
    // Nothing is done when the folder is already shown, so neither a refill nor onChange happens.
    if (CurrentFolder() == shown_) return;
    Update();
    if (onChange) onChange();
}

void DirectoryListBox::ParentShown() { FollowProcess(); }

void DirectoryListBox::OnCommand(int code) {
    if (code == LBN_DBLCLK) OpenSelected();
}

LRESULT DirectoryListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter belongs to the list (it enters a folder), not to the window's default button.
        LRESULT code = WinControl::HandleMessage(message, wParam, lParam);
        // lParam is the message the dialog loop is about to handle. Asking for a pending Enter
        // keydown keeps it from pressing the default button.
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if (pending && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            OpenSelected();
            return 0;
        }
        break;
    case WM_CHAR:
        // The character that follows the Enter keydown is dropped, since the keydown has already
        // opened the folder.
        if (wParam == L'\r') return 0;
        break;
    // Gaining focus catches a current-folder change made elsewhere while the list was shown.
    case WM_SETFOCUS: FollowProcess(); break;
    default: break;
    }
    return WinControl::HandleMessage(message, wParam, lParam);
}

void DirectoryListBox::Rescale(int dpi) {
    WinControl::Rescale(dpi);
    // The item height follows the new dpi, and the list is repainted at its new size.
    SendMessageW(window_, LB_SETITEMHEIGHT, 0, ScaleEdge(kItemHeight, dpi_));
    InvalidateRect(window_, nullptr, TRUE);
}

void DirectoryListBox::DrawItem(const DRAWITEMSTRUCT& draw) {
    HDC dc = draw.hDC;
    RECT area = draw.rcItem;
    // The background is filled first, so an item with no entry in items_ is left blank.
    FillRect(dc, &area, BrushOf(kWindowColor));
    if (draw.itemID >= items_.size()) return;
    const Item& item = items_[draw.itemID];
    // The indent is 2 plus 10 per level in design pixels. At 96 dpi a level 2 item starts 22
    // pixels in, and its text 19 pixels after that.
    const int x = area.left + ScaleEdge(2 + item.level * kIndent, dpi_);
    if (dpi_ == kDesignDpi) {
        DrawGlyph(dc, x, area.top, item.kind);
    } else {
        // The glyph is drawn at the scale (lines and fills scaled by the device), not stretched.
        const int oldMode = SetGraphicsMode(dc, GM_ADVANCED);
        // The world transform scales by dpi/96 and moves the origin to the glyph's place. At 144
        // dpi the 16-pixel glyph is drawn 1.5 times larger, with lines widened by the device.
        const float scale = float(dpi_) / kDesignDpi;
        const XFORM transform{scale, 0, 0, scale, float(x), float(area.top)};
        SetWorldTransform(dc, &transform);
        DrawGlyph(dc, 0, 0, item.kind);
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
        SetGraphicsMode(dc, oldMode);
    }

    HGDIOBJ oldFont = SelectObject(dc, Font());
    RECT text{x + ScaleEdge(19, dpi_), area.top, area.right, area.bottom};
    // DT_CALCRECT only measures the text, so the highlight and focus rectangle cover the name (2
    // pixels wider on each side, clipped to the item) rather than the whole row.
    DrawTextW(dc, item.text.c_str(), int(item.text.size()), &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    text.left -= 2;
    text.right = std::min<LONG>(text.right + 2, area.right);
    text.top = area.top;
    text.bottom = area.bottom;
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT inner{text.left + 2, text.top, text.right, text.bottom};
    DrawTextW(dc, item.text.c_str(), int(item.text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if ((draw.itemState & ODS_FOCUS) && !(draw.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &text);
    SelectObject(dc, oldFont);
}

}  // namespace vel::ui
