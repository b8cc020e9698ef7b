/*
 * Adds the format list to the shared font and colour dialog. It hands kFormat to the base as the
 * last option, so m_noLastOption disables the list.
 */
#include "Zones/CAttrDlgNumber.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgNumber::CAttrDlgNumber(CWnd* parent) : CAttrDlgFontColour(zonedlg::kNumberTemplate, parent, zonedlg::kFormat)
{
}

void CAttrDlgNumber::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlgFontColour::DoDataExchange(exchange);
    // The formats are there before the first exchange selects one.
    DDX_Control(exchange, zonedlg::kFormat, m_formats);
    // An exchange can run more than once; the count check keeps the list at four entries.
    if (m_formats.GetCount() == 0)
        for (const wchar_t* format : {L"Number", L"Name, Number", L"Name, Number, Unit", L"Name, L/M/H"})
            m_formats.AddString(format);
    DDX_CBIndex(exchange, zonedlg::kFormat, m_format);
}
