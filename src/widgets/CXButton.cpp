/*
 * Paints a push button with the BUTTON theme when drawsThemed allows it, and otherwise with system
 * colours, a hand-made frame and the caption. Draw first records the rectangle, so that GetRect
 * answers with the last place drawn, and puts the device context's text settings back at the end.
 * The theme handle is shared by the buttons, opened on demand and dropped by each destructor.
 */
#include "widgets/CXButton.h"

#include "platform/gui/CDC.h"
#include "platform/gui/SysColor.h"
#include "widgets/FrameEdges.h"

namespace {

constexpr int kXButtonPart = 1;
constexpr int kXButtonNormal = 1;
constexpr int kXButtonHot = 2;
constexpr int kXButtonPressed = 3;
constexpr int kXButtonDisabled = 4;
// DT_VCENTER takes effect only together with DT_SINGLELINE, so the caption stays on one line.
constexpr UINT kXButtonTextFormat = DT_SINGLELINE | DT_WORDBREAK | DT_VCENTER | DT_CENTER;

// Shared by every push button; opened by the first that draws, closed
// whenever a button goes.
HTHEME g_xButtonThemeHandle = nullptr;

// The raised frame of a push button, hot or not.
void drawRaisedFrame(CDC& dc, const CRect& r)
{
    drawFrameEdges(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    CRect inner = r;
    inner.DeflateRect(1, 1);
    drawFrameEdges(dc, inner, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
}

} // namespace

CXButton::CXButton(CWnd* owner, const wchar_t* text, int width) : CXControl(owner), m_strText(text ? text : L""),
    m_nWidth(width)
{
}

CXButton::~CXButton()
{
    theme().CloseThemeData(g_xButtonThemeHandle);
    // Cleared so that the next Draw of a button that remains opens the theme again instead of
    // using a closed handle.
    g_xButtonThemeHandle = nullptr;
}

void CXButton::Draw(CDC* dc, const CRect& rect)
{
    if (!dc)
        return;
    CWnd* owner = GetOwner();
    CFont* oldFont = dc->SelectObject(owner ? owner->GetFont() : nullptr);
    setRect(rect);
    // Keeps the caller's mode from before either change; the TRANSPARENT set further down is
    // undone by the same restore.
    const int oldMode = dc->SetBkMode(OPAQUE);
    if (!g_xButtonThemeHandle && owner)
        g_xButtonThemeHandle = theme().OpenThemeData(owner->GetSafeHwnd(), L"BUTTON");
    const bool themed = drawsThemed(g_xButtonThemeHandle);
    const std::wstring text(m_strText);
    if (themed) {
        const int state = IsPressed() ? kXButtonPressed
                          : IsHot()   ? kXButtonHot
                          : IsEnabled() ? kXButtonNormal
                                        : kXButtonDisabled;
        theme().DrawThemeBackground(g_xButtonThemeHandle, dc->GetSafeHdc(), kXButtonPart, state, &rect,
                                           nullptr);
        if (!text.empty())
            theme().DrawThemeText(g_xButtonThemeHandle, dc->GetSafeHdc(), kXButtonPart,
                                         IsEnabled() ? kXButtonNormal : kXButtonDisabled, text.c_str(),
                                         kXButtonTextFormat, 0, &rect);
    } else {
        dc->FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
        if (IsPressed())
            drawFrameEdges(*dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else
            drawRaisedFrame(*dc, rect);
        if (!text.empty()) {
            dc->SetBkMode(TRANSPARENT);
            // A copy, because a pressed caption is shifted: in a button at (10, 5) its rectangle
            // starts at (11, 6).
            CRect textRect = rect;
            if (IsPressed())
                textRect.OffsetRect(1, 1);
            COLORREF oldInk;
            if (IsEnabled()) {
                oldInk = dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
            } else {
                // Embossed: a highlight copy one pixel down and right, the
                // shadow in place over it.
                oldInk = dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
                CRect raised = textRect;
                raised.OffsetRect(1, 1);
                dc->DrawText(text, raised, kXButtonTextFormat);
                // The colour this returns is the highlight set just above, so it is not kept:
                // oldInk must stay the caller's ink.
                dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
            }
            dc->DrawText(text, textRect, kXButtonTextFormat);
            dc->SetTextColor(oldInk);
        }
    }
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}
