/*
 * Keeps the caption in a docked bar's gripper up to date and draws it. OnUpdateCmdUI works out
 * whether the focus lies inside the bar and sends WM_NCPAINT when that answer or the window text
 * differs from what was last recorded. NcPaintGripper then picks the text colour from m_bActive
 * and stores the text it used in m_paintedTitle, which the next update compares against.
 */
#include "widgets/CSizingControlBarCF.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/SysColor.h"

#include <QFontDatabase>

#include <algorithm>
#include <utility>

CSizingControlBarCF::CSizingControlBarCF()
    : m_sFontFace(QFontDatabase().families().contains(QStringLiteral("Tahoma")) ? L"Tahoma" : L"Arial")
{
}

CSizingControlBarCF::~CSizingControlBarCF() = default;

void CSizingControlBarCF::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CSizingControlBarG::OnUpdateCmdUI(target, disableIfNoHandler);
    bool active = false;
    // The focus normally sits in a child control, so the walk climbs the parent chain until it
    // meets this bar or runs out of parents.
    for (CWnd* focus = GetFocus(); focus; focus = focus->GetParent())
        if (focus == this) {
            active = true;
            break;
        }
    const bool changed = std::exchange(m_bActive, active) != active;
    if (changed || GetWindowText() != m_paintedTitle)
        SendMessage(WM_NCPAINT);
}

void CSizingControlBarCF::NcPaintGripper(CDC* dc, const CRect& rcClient)
{
    if (!HasGripper())
        return;
    const bool horz = IsHorzDocked();
    const CRect button = m_biHide.GetRect();
    // The strip the title may use.
    CRect strip = rcClient;
    if (horz) {
        strip.top += 1;
        strip.bottom -= 1;
        // With m_cyGripper at 12 the strip begins 13 pixels left of the client area and is 11
        // wide; the inflation below makes it 13.
        strip.left -= m_cyGripper + 1;
        strip.right = strip.left + 11;
        strip.top = button.bottom + 3;
    } else {
        strip.left += 1;
        strip.right -= 1;
        strip.top -= m_cyGripper + 1;
        strip.bottom = strip.top + 11;
        strip.right = button.left - 3;
    }
    strip.InflateRect(horz ? 1 : 0, horz ? 0 : 1);
    m_paintedTitle = GetWindowText();
    int titleLength = 0;
    if (!strip.IsRectEmpty() && !m_paintedTitle.empty()) {
        CFont font;
        const int dpi = dc->GetDeviceCaps(LOGPIXELSY);
        // The size is in tenths of a point and shrinks as the resolution grows: 85 at 96 dpi, 68
        // at 120 dpi. Both come to about 11 pixels, which suits a strip of fixed pixel width.
        font.CreatePointFont(85 * 96 / (dpi > 0 ? dpi : 96), m_sFontFace.c_str());
        if (horz) {
            // Read upwards along a gripper at the left.
            LOGFONTW description;
            font.GetLogFont(&description);
            description.lfEscapement = 900;
            font.DeleteObject();
            font.CreateFontIndirect(&description);
        }
        titleLength = font.textExtent(m_paintedTitle).cx;
        // Drawn into a copy of the strip, so that nothing reaches beyond it.
        CDC stripDc;
        stripDc.CreateCompatibleDC(dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(dc, strip.Width(), strip.Height());
        CBitmap* oldBitmap = stripDc.SelectObject(&bitmap);
        stripDc.BitBlt(0, 0, strip.Width(), strip.Height(), dc, strip.left, strip.top, SRCCOPY);
        CFont* oldFont = stripDc.SelectObject(&font);
        stripDc.SetBkMode(TRANSPARENT);
        stripDc.SetTextColor(GetSysColor(m_bActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        if (horz)
            stripDc.TextOut(-1, strip.Height() - 3, m_paintedTitle);
        else
            stripDc.TextOut(3, -1, m_paintedTitle);
        stripDc.SelectObject(oldFont);
        dc->BitBlt(strip.left, strip.top, strip.Width(), strip.Height(), &stripDc, 0, 0, SRCCOPY);
        // The bitmap must leave the DC before it is destroyed at the end of this block.
        stripDc.SelectObject(oldBitmap);
    }
    // The lines fill what the title leaves of the gripper.
    const int gap = titleLength > 0 ? titleLength + 6 : 0;
    // In a vertically docked bar a 40-pixel title gives a gap of 46, so the lines start at
    // strip.left + 46. A title too long for the strip puts start past end, and PaintGripperLines
    // then draws nothing.
    if (horz)
        PaintGripperLines(dc, rcClient, button.top + 17, std::min(rcClient.bottom - 1, strip.bottom - gap));
    else
        PaintGripperLines(dc, rcClient, std::max(rcClient.left + 1, strip.left + gap), button.left - 3);
    m_biHide.Paint(dc);
}
