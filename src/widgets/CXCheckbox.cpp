/*
 * Draws a square box sized from the device context's font, either through the theme or as a framed
 * square with a tick. Draw measures, places and records the box, then picks the way to draw it; a
 * derived control can change the look through themePart and drawFlat. The measured size is shared,
 * and the header's hit test reads it back through BoxSize.
 */
#include "widgets/CXCheckbox.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/SysColor.h"
#include "widgets/XBoxTheme.h"

namespace {

constexpr int kXCheckPart = 3;
constexpr int kXBoxLeftInset = 3;
constexpr int kXBoxSpacing = 4;
constexpr int kXBoxNoState = 2;
constexpr COLORREF kXBoxFrame = RGB(51, 102, 153);
constexpr COLORREF kXBoxTick = RGB(51, 153, 51);

// Theme states: unchecked normal 1, hot 2, pressed 3, disabled 4; checked
// ones 4 further on.
constexpr int kXBoxNormal = 1;
constexpr int kXBoxHot = 2;
constexpr int kXBoxPressed = 3;
constexpr int kXBoxDisabled = 4;
constexpr int kXBoxCheckedOffset = 4;

int g_xBoxSize = 0;

// The tick: seven vertical strokes of three pixels, (dx, dy) from the box's
// top-left corner.
constexpr int kXTickStrokes[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
// LineTo leaves out its end point, so the stroke at (5, 7) covers rows 7 to 9. The offsets do not
// scale: a box needs a side of at least 11 pixels to keep the tick inside its frame.
constexpr int kXTickStrokeLength = 3;

} // namespace

CXCheckbox::CXCheckbox(CWnd* owner) : CXControl(owner)
{
}

CXCheckbox::~CXCheckbox()
{
    xbox_theme::close(theme());
}

int CXCheckbox::BoxSize()
{
    return g_xBoxSize;
}

int CXCheckbox::themePart() const
{
    return kXCheckPart;
}

int CXCheckbox::themeState() const
{
    const int base = !IsEnabled() ? kXBoxDisabled : IsPressed() ? kXBoxPressed : IsHot() ? kXBoxHot : kXBoxNormal;
    // A hot checked box gives 2 + 4 = 6. Disabled outranks pressed, and pressed outranks hot.
    return m_nState == 1 ? base + kXBoxCheckedOffset : base;
}

int CXCheckbox::Draw(CDC* dc, const CRect& rect)
{
    CWnd* owner = GetOwner();
    if (!dc || !owner || !owner->GetSafeHwnd() || m_nState == kXBoxNoState || rect.Width() <= 0)
        return 0;
    CRect measured(0, 0, 0, 0);
    dc->DrawText(L"W", &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    g_xBoxSize = measured.Height();
    const int top = rect.top + (rect.Height() - g_xBoxSize) / 2;
    const CRect box(rect.left + kXBoxLeftInset, top, rect.left + kXBoxLeftInset + g_xBoxSize, top + g_xBoxSize);
    setRect(box);
    const HTHEME handle = xbox_theme::handleFor(theme(), owner);
    if (drawsThemed(handle)) {
        theme().DrawThemeBackground(handle, dc->GetSafeHdc(), themePart(), themeState(), &box, nullptr);
    } else {
        const COLORREF oldBack = dc->SetBkColor(GetSysColor(COLOR_WINDOW));
        drawFlat(*dc, box);
        dc->SetBkColor(oldBack);
    }
    // Counted from rect's left, so the 4 pixels hold the inset of 3 and one free pixel: a 16 pixel
    // box covers 3 to 18 and the next content starts at 20.
    return g_xBoxSize + kXBoxSpacing;
}

void CXCheckbox::drawFlat(CDC& dc, const CRect& box) const
{
    dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
    const CBrush frame(kXBoxFrame);
    dc.FrameRect(box, &frame);
    if (m_nState != 1)
        return;
    CPen tick(PS_SOLID, 1, kXBoxTick);
    CPen* oldPen = dc.SelectObject(&tick);
    for (const auto& stroke : kXTickStrokes) {
        dc.MoveTo(box.left + stroke[0], box.top + stroke[1]);
        dc.LineTo(box.left + stroke[0], box.top + stroke[1] + kXTickStrokeLength);
    }
    // The pen must be out of the device context before it is destroyed on return.
    dc.SelectObject(oldPen);
}
