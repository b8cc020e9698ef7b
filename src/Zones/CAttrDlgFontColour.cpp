/*
 * Runs the shared part of the text and number dialogs. The exchange ties the checks, the pickers
 * and the two font lists to the template; OnInitDialog then fills the lists, selects the entries
 * that m_fontAttributes names and disables what the zone lacks. OnOK packs the selection back into
 * m_fontAttributes, so a cancelled dialog leaves that member as it was. The m_no flags are read in
 * OnInitDialog and must be set before the dialog opens.
 */
#include "Zones/CAttrDlgFontColour.h"

#include "Zones/AttrDlgIds.h"
#include "Zones/CZone.h"
#include "platform/CStringArray.h"
#include "platform/gui/CDataExchange.h"

#include <string>

CAttrDlgFontColour::CAttrDlgFontColour(UINT resourceId, CWnd* parent, UINT lastOptionId)
    : CAttrDlg(resourceId, parent), m_lastOptionId(lastOptionId)
{
}

void CAttrDlgFontColour::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Check(exchange, zonedlg::kBorderLeft, m_left);
    DDX_Check(exchange, zonedlg::kBorderTop, m_top);
    DDX_Check(exchange, zonedlg::kBorderRight, m_right);
    DDX_Check(exchange, zonedlg::kBorderBottom, m_bottom);
    DDX_Control(exchange, zonedlg::kBackgroundColour, m_bkgPicker);
    DDX_Control(exchange, zonedlg::kBorderColour, m_borderPicker);
    DDX_Control(exchange, zonedlg::kTextColour, m_textPicker);
    DDX_Control(exchange, zonedlg::kFace, m_face);
    DDX_Control(exchange, zonedlg::kSize, m_size);
}

// Works one way: a false flag leaves the control as the template made it, and an id the template
// lacks is skipped.
void CAttrDlgFontColour::Disable(UINT id, bool disable)
{
    if (!disable)
        return;
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->EnableWindow(false);
}

BOOL CAttrDlgFontColour::OnInitDialog()
{
    CAttrDlg::OnInitDialog();
    CStringArray fonts;
    CZone::GetAvailableFonts(&fonts);
    // Each entry carries its font index as item data, so the mapping back does not depend on the
    // entry's position in the list.
    for (int i = 0; i < fonts.GetSize(); ++i)
        m_face.SetItemData(m_face.AddString(fonts.GetAt(i)), static_cast<std::uintptr_t>(i));
    for (int size = 4; size <= 18; ++size)
        m_size.SetItemData(m_size.AddString(std::to_wstring(size).c_str()), static_cast<std::uintptr_t>(size));
    int index = 0;
    int size = 0;
    int third = 0;
    CZone::GetFontAttributes(m_fontAttributes, index, size, third);
    // Attributes that match no entry, such as a size of 20, leave the list without a selection,
    // and OnOK then packs -1 for it.
    m_face.SetCurSel(-1);
    m_size.SetCurSel(-1);
    for (int i = 0; i < m_face.GetCount(); ++i)
        if (m_face.GetItemData(i) == index)
            m_face.SetCurSel(i);
    for (int i = 0; i < m_size.GetCount(); ++i)
        if (m_size.GetItemData(i) == size)
            m_size.SetCurSel(i);
    Disable(zonedlg::kFace, m_noFont);
    Disable(zonedlg::kSize, m_noFont);
    Disable(zonedlg::kBackgroundColour, m_noBkgColor);
    Disable(zonedlg::kBorderColour, m_noBorderColor);
    Disable(zonedlg::kTextColour, m_noTextColor);
    for (UINT side : {zonedlg::kBorderLeft, zonedlg::kBorderTop, zonedlg::kBorderRight, zonedlg::kBorderBottom})
        Disable(side, m_noBorderStyle);
    Disable(m_lastOptionId, m_noLastOption);
    return true;
}

void CAttrDlgFontColour::OnOK()
{
    const int face = m_face.GetCurSel();
    const int size = m_size.GetCurSel();
    m_fontAttributes = CZone::MakeFontAttributes(face >= 0 ? static_cast<int>(m_face.GetItemData(face)) : -1,
                                                 size >= 0 ? static_cast<int>(m_size.GetItemData(size)) : -1, 0);
    CAttrDlg::OnOK();
}
