/*
 * Draws one line of text on a gradient with an optional title and border, and serves as a base for
 * zones that supply their own text through GetText. UpdateZone caches the variables in members,
 * and Draw works from those. The font is the exception: OnCreate makes it. The fill and store
 * methods carry the shared font, colour and border settings between the variables and a dialog.
 */
#include "Zones/CZoneText.h"

#include "Zones/CAttrDlgText.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/VariableUtility.h"

namespace {

constexpr EVarAccess kTextZoneReadWrite = static_cast<EVarAccess>(-1);
constexpr COLORREF kTextZoneUnassigned = static_cast<COLORREF>(-1);

} // namespace

CZoneText::CZoneText(const ZoneInfo& info) : CZone(info)
{
}

COLORREF CZoneText::DefaultTextColor(COLORREF background)
{
    // Adds the three channels and takes white on dark, black on light: grey 128 sums to 384 and
    // gets white, grey 129 sums to 387 and gets black.
    const int sum = GetRValue(background) + GetGValue(background) + GetBValue(background);
    return sum < 385 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void CZoneText::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    // Settings that the properties dialog stores ask for write access; the others here are only
    // read.
    VariableUtility::AddAssignment(list, "Font style", VARTYPE_INTEGER, kTextZoneReadWrite);
    VariableUtility::AddAssignment(list, "Bkg Color 2", VARTYPE_COLOR, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Border Color", VARTYPE_COLOR, kTextZoneReadWrite);
    VariableUtility::AddAssignment(list, "Border Color 2", VARTYPE_COLOR, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Border style", VARTYPE_INTEGER, kTextZoneReadWrite);
    VariableUtility::AddAssignment(list, "Show Title", VARTYPE_INTEGER, kTextZoneReadWrite);
    VariableUtility::AddAssignment(list, "Text", VARTYPE_STRING, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Text Color", VARTYPE_COLOR, kTextZoneReadWrite);
    VariableUtility::AddAssignment(list, "Draw Text", VARTYPE_BOOLEAN, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Center Text", VARTYPE_BOOLEAN, ACCESS_READ);
}

int CZoneText::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    // Draw selects this font, so the window must have been created before the text is drawn.
    CreateStyleFont(m_textFont,
                    GetIntVariable("Font style", DefaultFontAttributes(), DefaultFontAttributes(), nullptr, nullptr), 18,
                    L"Arial Bold");
    return 0;
}

void CZoneText::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    // Stands in for each unassigned background and border colour, so that such a zone blends into
    // the screen.
    const COLORREF bkg = ScreenBackground();
    m_borderStyle = GetIntVariable("Border style", 0, 0, nullptr, nullptr);
    m_bkgColor = GetColorVariable("Bkg Color", bkg);
    m_bkgColor2 = GetColorVariable("Bkg Color 2", bkg);
    m_borderColor = GetColorVariable("Border Color", bkg);
    m_borderColor2 = GetColorVariable("Border Color 2", bkg);
    m_textColor = GetColorVariable("Text Color", DefaultTextColor(bkg));
    m_text = CString(GetStringVariable("Text", L""));
    m_drawText = GetBoolVariable("Draw Text", true, true, nullptr);
    m_centerText = GetBoolVariable("Center Text", false, false, nullptr);
    m_showTitle = GetIntVariable("Show Title", 0, 0, nullptr, nullptr);
}

CString CZoneText::GetText()
{
    // Translated on every call; m_text itself keeps the untranslated string.
    return TranslateStr(m_text);
}

CString CZoneText::GetShownText()
{
    CString text = GetText();
    // The text is drawn as a single line, so line feeds are taken out.
    text.Remove(L'\n');
    // An empty text gets no title. The name is joined without a separator: "Gain" and "50" show as
    // "Gain50".
    if (m_showTitle != 0 && !text.IsEmpty())
        text = CString(m_displayName) + text;
    return text;
}

void CZoneText::Draw(CDC* dc)
{
    dc->SetBkMode(TRANSPARENT);
    const CString text = GetShownText();
    utilsOrvena::DrawGradient(dc, m_clientRect, m_bkgColor, m_bkgColor2);
    const bool research = ZoneActivated() && m_modifiable && utilsOrvena::IsResearchModeActive();
    dc->SetTextColor(research ? kResearchTextColor : m_textColor);
    if (m_drawText) {
        CFont* previous = dc->SelectObject(&m_textFont);
        const CSize extent = dc->GetTextExtent(text.str());
        // Centres the text vertically; a text taller than the zone gives a negative y and is cut
        // at both ends.
        const int y = (m_clientRect.Height() - extent.cy) / 2;
        int x = (m_clientRect.Width() - extent.cx) / 2;
        // Uncentred text takes the top margin as its left margin, plus 2 pixels when bit 1 asks
        // for a left border: height 30 and text height 16 give y = 7 and x = 9 with that border.
        if (!m_centerText)
            x = y + ((m_borderStyle & 1) ? 2 : 0);
        dc->TextOut(x, y, text.str());
        dc->SelectObject(previous);
    }
    // Comes last so that neither the gradient nor the text covers the border.
    utilsOrvena::DrawBorder(dc, m_clientRect, m_borderStyle, m_borderColor, m_borderColor2);
}

void CZoneText::FillFontColourDialog(CAttrDlgFontColour& dialog) const
{
    const COLORREF bkg = ScreenBackground();
    dialog.m_fontAttributes = GetIntVariable("Font style", DefaultFontAttributes(), DefaultFontAttributes(), nullptr,
                                             nullptr);
    const int border = GetIntVariable("Border style", 0, 0, nullptr, nullptr);
    // One bit per side: 1 left, 2 top, 4 right, 8 bottom. A style of 5 therefore means left and
    // right.
    dialog.m_left = border & 1;
    dialog.m_top = (border >> 1) & 1;
    dialog.m_right = (border >> 2) & 1;
    dialog.m_bottom = (border >> 3) & 1;
    dialog.m_bkgPicker.SetBkColour(GetColorVariable("Bkg Color", bkg));
    dialog.m_borderPicker.SetBkColour(GetColorVariable("Border Color", bkg));
    dialog.m_textPicker.SetBkColour(GetColorVariable("Text Color", DefaultTextColor(bkg)));
    // The variables are read a second time with -1 as the default, to tell an unassigned one from
    // one that holds the usual default. For colours this works because RGB leaves the high byte
    // zero and so never yields that value.
    dialog.m_noFont = GetIntVariable("Font style", -1, -1, nullptr, nullptr) == -1;
    dialog.m_noBkgColor = GetColorVariable("Bkg Color", kTextZoneUnassigned) == kTextZoneUnassigned;
    dialog.m_noBorderColor = GetColorVariable("Border Color", kTextZoneUnassigned) == kTextZoneUnassigned;
    dialog.m_noTextColor = GetColorVariable("Text Color", kTextZoneUnassigned) == kTextZoneUnassigned;
    dialog.m_noBorderStyle = GetIntVariable("Border style", -1, -1, nullptr, nullptr) == -1;
}

void CZoneText::StoreFontColourDialog(const CAttrDlgFontColour& dialog) const
{
    SetVariable("Font style", dialog.m_fontAttributes);
    // Packs the sides into the same bits that FillFontColourDialog unpacks: left and bottom give
    // 9. The two must stay in step.
    SetVariable("Border style", (dialog.m_left ? 1 : 0) | (dialog.m_top ? 2 : 0) | (dialog.m_right ? 4 : 0) |
                                    (dialog.m_bottom ? 8 : 0));
    SetVariable("Bkg Color", dialog.m_bkgPicker.GetBkColour());
    SetVariable("Border Color", dialog.m_borderPicker.GetBkColour());
    SetVariable("Text Color", dialog.m_textPicker.GetBkColour());
}

int CZoneText::ShowPropertiesDlg()
{
    CAttrDlgText dialog;
    FillFontColourDialog(dialog);
    dialog.m_titleShown = GetIntVariable("Show Title", 0, 0, nullptr, nullptr);
    // Same test with -1, this time for the title option, which the shared fill method does not
    // cover.
    dialog.m_noLastOption = GetIntVariable("Show Title", -1, -1, nullptr, nullptr) == -1;
    const int result = dialog.DoModal();
    // Leaves before anything is stored, so a cancelled dialog changes no variable.
    if (result != IDOK)
        return result;
    StoreFontColourDialog(dialog);
    SetVariable("Show Title", dialog.m_titleShown);
    return result;
}
