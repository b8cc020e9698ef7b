#include "commonui/utilsOrvena.h"

#include "platform/gui/CComboBox.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CWnd.h"

#include <cwctype>

namespace {

struct FontSize {
    int height;
    int width;
};

FontSize measure(const CFont* font)
{
    const TEXTMETRIC tm = (font && font->IsCreated() ? *font : CFont::defaultFont()).metrics();
    return {tm.tmHeight + tm.tmExternalLeading, tm.tmAveCharWidth};
}

// A window's rectangle in its parent's client coordinates (the screen's for
// a top-level window).
CRect inParent(const CWnd& window, CRect rect)
{
    if (const CWnd* parent = window.GetParent()) {
        POINT origin{0, 0};
        parent->ClientToScreen(&origin);
        rect.OffsetRect(-origin.x, -origin.y);
    }
    return rect;
}

std::wstring upperClassName(const CWnd& window)
{
    std::wstring name = window.GetClassName().substr(0, 31);
    for (wchar_t& ch : name)
        ch = static_cast<wchar_t>(std::towupper(ch));
    return name;
}

} // namespace

void utilsOrvena::ChangeDialogFont(CWnd* dialog, CFont* font, int mode)
{
    if (!dialog || !dialog->GetSafeHwnd())
        return;
    const FontSize before = measure(dialog->GetFont());
    const FontSize after = measure(font);
    if (before.height <= 0 || before.width <= 0)
        return;

    if (mode == 0 || mode == 1) {
        CRect window;
        dialog->GetWindowRect(&window);
        CRect client;
        dialog->GetClientRect(&client);
        const int clientHeight = client.Height() * after.height / before.height;
        const int clientWidth = after.width * client.Width() / before.width;
        CRect moved = inParent(*dialog, window);
        if (mode == 0)
            moved.OffsetRect(-(clientWidth - client.Width()) / 2, -(clientHeight - client.Height()) / 2);
        // The frame around the client area keeps its size.
        moved.right = moved.left + window.Width() - client.Width() + clientWidth;
        moved.bottom = moved.top + window.Height() - client.Height() + clientHeight;
        dialog->MoveWindow(moved.left, moved.top, moved.Width(), moved.Height(), true);
    }
    dialog->SetFont(font, true);

    POINT origin{0, 0};
    dialog->ClientToScreen(&origin);
    for (CWnd* child : dialog->GetChildren()) {
        child->SetFont(font, true);
        CRect rect;
        child->GetWindowRect(&rect);
        auto* box = dynamic_cast<CComboBox*>(child);
        if (upperClassName(*child) == L"COMBOBOX" && box) {
            CRect dropped;
            box->GetDroppedControlRect(&dropped);
            rect.right = dropped.right;
            rect.bottom = dropped.bottom;
        }
        rect.OffsetRect(-origin.x, -origin.y);
        rect.left = rect.left * after.width / before.width;
        rect.right = rect.right * after.width / before.width;
        rect.top = rect.top * after.height / before.height;
        rect.bottom = rect.bottom * after.height / before.height;
        if (box)
            box->MoveDropped(rect.left, rect.top, rect.Width(), rect.Height());
        else
            child->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), true);
    }
}

void utilsOrvena::SetComboBoxDropdownHeight(CComboBox& box, int count, int maxItems)
{
    const int items = count > 0 ? count : box.GetCount();
    const int lines = items < 2 ? 1 : items;
    if (lines < maxItems)
        maxItems = lines;
    CRect rect;
    box.GetWindowRect(&rect);
    const int field = box.GetItemHeight(-1);
    const CRect placed = inParent(box, rect);
    box.MoveDropped(placed.left, placed.top, rect.Width(), rect.bottom + maxItems * field - rect.top);
}
