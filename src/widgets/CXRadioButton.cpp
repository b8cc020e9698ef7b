/*
 * Draws the flat look of a radio button and supplies the part number for its themed look, leaving
 * state and everything else to the check box it derives from.
 */
#include "widgets/CXRadioButton.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/SysColor.h"
#include "widgets/XBoxTheme.h"

namespace {

constexpr int kXRadioPart = 2;
constexpr int kXRadioInset = 3;
constexpr COLORREF kXRadioRing = RGB(51, 102, 153);
constexpr COLORREF kXRadioDot = RGB(51, 153, 51);

// An ellipse in box, filled and outlined in one colour.
void fillEllipse(CDC& dc, const CRect& box, COLORREF color)
{
    CBrush fill(color);
    CPen edge(PS_SOLID, 1, color);
    CBrush* oldBrush = dc.SelectObject(&fill);
    CPen* oldPen = dc.SelectObject(&edge);
    dc.Ellipse(box);
    // The old objects go back before fill and edge are destroyed, as a GDI object must not be
    // deleted while selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

} // namespace

CXRadioButton::CXRadioButton(CWnd* owner) : CXCheckbox(owner)
{
}

CXRadioButton::~CXRadioButton()
{
    xbox_theme::close(theme());
}

int CXRadioButton::themePart() const
{
    return kXRadioPart;
}

void CXRadioButton::drawFlat(CDC& dc, const CRect& box) const
{
    dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
    fillEllipse(dc, box, kXRadioRing);
    if (GetCheck() != 1)
        return;
    // Only state 1 gets the dot: a 13-pixel box leaves one of 7.
    CRect dot = box;
    dot.DeflateRect(kXRadioInset, kXRadioInset);
    fillEllipse(dc, dot, kXRadioDot);
}
