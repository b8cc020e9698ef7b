/*
 * Paints a gradient panel that carries either the logo or a plain button frame, and turns a mouse
 * release inside it into action 0. Create tries to load the logo once, and whether that worked
 * decides both how Draw finishes and which default size is offered. UpdateZone caches the colours,
 * so Draw reads no variables. Mouse moves only keep the tracking flag current, which the pressed
 * look of the frame depends on.
 */
#include "Zones/CZoneButton.h"

#include "Zones/CAttrDlgButton.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/VariableUtility.h"

CZoneButton::CZoneButton(const ZoneInfo& info) : CZone(info)
{
    m_buttonFont.CreatePointFont(110, L"Arial");
}

void CZoneButton::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const char* id : {"Bkg Color 2", "Bkg Color 3", "Bkg Color 4", "Border Color", "Border Color 2"})
        VariableUtility::AddAssignment(list, id, VARTYPE_COLOR, ACCESS_READ);
}

bool CZoneButton::Create(const CAssignedVariableCollection* assigned)
{
    if (!CZone::Create(assigned))
        return false;
    std::unique_ptr<Gdiplus::Bitmap> logo = Gdiplus::Bitmap::FromFile(utilsOrvena::GetImage(L"logos/main.png"));
    // An image that does not load leaves m_logo null, which Draw and GetDefaultRect take as the
    // frame case; creation succeeds either way.
    if (logo && logo->GetLastStatus() == Gdiplus::Ok && logo->GetWidth() > 0)
        m_logo = std::move(logo);
    Invalidate();
    return true;
}

void CZoneButton::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    ReadBackgrounds(m_bkgColor, m_bkgColor2, m_bkgColor3, m_bkgColor4);
    const COLORREF bkg = ScreenBackground();
    m_borderColor = GetColorVariable("Border Color", bkg);
    m_borderColor2 = GetColorVariable("Border Color 2", bkg);
}

void CZoneButton::Draw(CDC* dc)
{
    utilsOrvena::DrawDoubleGradient(dc, m_clientRect, m_bkgColor, m_bkgColor2, m_bkgColor3, m_bkgColor4);
    if (!m_logo) {
        DrawFrame(dc);
        return;
    }
    const int width = static_cast<int>(m_logo->GetWidth());
    const int height = static_cast<int>(m_logo->GetHeight());
    {
        // The inner scope ends the GDI+ object before DrawBorder paints on the same device
        // context.
        Gdiplus::Graphics graphics(dc);
        // Right-aligned and centred in height: a logo 40 high in a panel of 100 starts at 30, and
        // one taller than the panel starts above it.
        graphics.DrawImage(m_logo.get(), m_clientRect.right - width, (m_clientRect.Height() - height) / 2);
    }
    constexpr int rightSide = 4;
    utilsOrvena::DrawBorder(dc, m_clientRect, rightSide, m_borderColor, m_borderColor2);
}

void CZoneButton::DrawFrame(CDC* dc) const
{
    const bool hover = m_modifiable && m_selected;
    const bool pressed = hover && m_tracking;
    CRect inner = m_clientRect;
    inner.DeflateRect(1, 1);
    if (pressed) {
        constexpr COLORREF shade = 0xB4B4B4;
        // Shifting the inner frame by one pixel and giving all edges one shade replaces the raised
        // look with a pushed-in one.
        inner.OffsetRect(1, 1);
        dc->Draw3dRect(m_clientRect, shade, shade);
        dc->Draw3dRect(inner, shade, shade);
    } else {
        const COLORREF light = hover ? 0xFAFAFA : 0xDCDCDC;
        const COLORREF dark = hover ? 0xB4B4B4 : 0x969696;
        dc->Draw3dRect(m_clientRect, light, dark);
        dc->Draw3dRect(inner, light, dark);
    }
    // The font and colour of a caption; the button draws none.
    CFont* previous = dc->SelectObject(const_cast<CFont*>(&m_buttonFont));
    dc->SetTextColor(hover && !pressed ? 0xFAFAFA : 0xDCDCDC);
    dc->SelectObject(previous);
}

void CZoneButton::MouseChangeVariableValue(CPoint point)
{
    if (!m_modifiable)
        return;
    const bool hit = HitTest(point);
    // Moves that stay on the same side of the edge change nothing and cause no repaint.
    if (hit == m_tracking)
        return;
    m_tracking = hit;
    Invalidate();
}

void CZoneButton::MouseChangeVariableValueRelease(CPoint point)
{
    if (m_modifiable && HitTest(point))
        DoAction(0, 0);
}

void CZoneButton::GetDefaultRect(CRect* rect)
{
    if (!rect)
        return;
    if (!m_logo) {
        CZone::GetDefaultRect(rect);
        return;
    }
    rect->SetRect(64, 64, 64 + static_cast<int>(m_logo->GetWidth()), 64 + static_cast<int>(m_logo->GetHeight()));
}

int CZoneButton::ShowPropertiesDlg()
{
    CAttrDlgButton dialog;
    dialog.m_backPicker.SetBkColour(GetColorVariable("Bkg Color", 0));
    dialog.m_textPicker.SetBkColour(0);
    const int result = dialog.DoModal();
    if (result == IDOK)
        SetVariable("Bkg Color", dialog.m_backPicker.GetBkColour());
    return result;
}
