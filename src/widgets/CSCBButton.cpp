#include "widgets/CSCBButton.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/SysColor.h"

#include <QFontDatabase>

namespace {

bool scbButtonHasMarlett()
{
    static const bool present = QFontDatabase().families().contains(QStringLiteral("Marlett"));
    return present;
}

} // namespace

void CSCBButton::Paint(CDC* dc) const
{
    const CRect rc = GetRect();
    if (bPushed)
        dc->Draw3dRect(rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (bRaised)
        dc->Draw3dRect(rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    if (scbButtonHasMarlett()) {
        CFont font;
        const int dpi = dc->GetDeviceCaps(LOGPIXELSY);
        font.CreatePointFont(60 * 96 / (dpi > 0 ? dpi : 96), L"Marlett");
        CFont* oldFont = dc->SelectObject(&font);
        const COLORREF oldText = dc->SetTextColor(text);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->TextOut(ptOrg.x + 2, ptOrg.y + 2, L"r");
        dc->SetBkMode(oldMode);
        dc->SetTextColor(oldText);
        dc->SelectObject(oldFont);
        return;
    }
    // Without the symbol font the close glyph (a cross) is drawn as it
    // looks: two diagonals in the 7 by 7 square 2 pixels in from the corner.
    for (int i = 0; i < 7; ++i) {
        dc->SetPixel(ptOrg.x + 2 + i, ptOrg.y + 2 + i, text);
        dc->SetPixel(ptOrg.x + 3 + i, ptOrg.y + 2 + i, text);
        dc->SetPixel(ptOrg.x + 8 - i, ptOrg.y + 2 + i, text);
        dc->SetPixel(ptOrg.x + 9 - i, ptOrg.y + 2 + i, text);
    }
}
