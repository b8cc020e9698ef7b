/*
 * Edits the stops of a multi-stop gradient through a list whose row n stands for element n of the
 * working style's stop vector. InitRibbonColorList builds the rows, and the click, menu and edit
 * handlers then change vector and list side by side, so both must keep the same order and length.
 * The angle takes the base class's route through WriteValue, while list events arrive through
 * OnNotify and WindowProc and write to the style directly.
 */
#include "console/ButtonEditPageRibbon.h"

#include "console/ButtonEditPageTemplates.h"
#include "console/ButtonStyleEditor.h"
#include "foundation/kvzString.h"
#include "platform/WideFormat.h"
#include "platform/gui/CMenu.h"
#include "platform/gui/ListRightClick.h"
#include "widgets/tButtonStyle.h"

#include <algorithm>
#include <cstdlib>

const std::vector<int> CButtonEditPageRibbon::m_colorCols = {1, 2, 3, 4};
std::map<int, int> CButtonEditPageRibbon::m_columeStateMap;
// Statics of one source file are initialised in the order of their definitions. This one must stay
// below the map, because staticInit assigns to the map and needs it constructed.
bool CButtonEditPageRibbon::m_staticInitDone = CButtonEditPageRibbon::staticInit();

bool CButtonEditPageRibbon::staticInit()
{
    // Columns in the order enabled, disabled, checked (clicked), pressed.
    m_columeStateMap = {{1, 0}, {2, 1}, {3, 2}, {4, 3}};
    return true;
}

CButtonEditPageRibbon::CButtonEditPageRibbon()
    : CButtonEditPage(kTemplateId)
{
    registerButtonEditPageTemplates();
}

void CButtonEditPageRibbon::DoDataExchange(CDataExchange* exchange)
{
    CButtonEditPage::DoDataExchange(exchange);
    m_edits.Bind(exchange, {kRotateId});
    DDX_Control(exchange, kListId, m_list);
    DDX_Text(exchange, kRotateId, m_rotate);
}

BOOL CButtonEditPageRibbon::OnInitDialog()
{
    // The base call comes first: it finds the editor and, through the data exchange, attaches
    // m_list to its window. Filling the list needs both.
    CButtonEditPage::OnInitDialog();
    InitRibbonColorList();
    return true;
}

bool CButtonEditPageRibbon::WriteValue(UINT, tButtonStyle& style)
{
    // The id can be ignored because IsValueControl admits only the rotate control.
    style.multiStop.angle = static_cast<float>(m_rotate);
    return true;
}

void CButtonEditPageRibbon::ReadStyle(const tButtonStyle& style)
{
    m_rotate = static_cast<int>(style.multiStop.angle);
}

void CButtonEditPageRibbon::InsertRow(int row, const RibbonItem& stop)
{
    // The position is rounded for display only: a stop at 0.333 shows 0.33 and keeps its exact
    // value until the cell is edited.
    m_list.InsertItem(row, platform::wformat(L"%.2f", static_cast<double>(stop.position)).c_str());
    m_list.SetEdit(row, 0, true);
    for (int column : m_colorCols) {
        const std::uint32_t argb = stop.colors[static_cast<std::size_t>(m_columeStateMap.at(column))];
        // The stored colour has red in the high bits, while COLORREF has it in the lowest byte;
        // the alpha byte is dropped. 0xFF102030 becomes 0x302010.
        const COLORREF rgb = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
        m_list.SetItemColors(row, column, kCellTextColor, rgb);
    }
}

void CButtonEditPageRibbon::InitRibbonColorList()
{
    if (!m_list.GetSafeHwnd())
        return;
    // Columns are added just once, so the list can be rebuilt later without doubling them. The
    // rows are cleared each time, even when there is no editor to refill them from.
    if (m_list.GetColumns() == 0) {
        CRect client;
        m_list.GetClientRect(&client);
        const int width = client.Width() / 5;
        int column = 0;
        for (const wchar_t* heading : {L"Position", L"Enabled", L"Disabled", L"Checked", L"Pressed"})
            m_list.InsertColumn(column++, heading, LVCFMT_LEFT, width);
        m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    }
    m_list.DeleteAllItems();
    if (!m_editor)
        return;
    const std::vector<RibbonItem>& stops = m_editor->GetWorkingStyle()->multiStop.stops;
    for (std::size_t row = 0; row < stops.size(); ++row)
        InsertRow(static_cast<int>(row), stops[row]);
}

BOOL CButtonEditPageRibbon::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kListId && (header->code == NM_CLICK || header->code == NM_RCLICK)) {
        const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(lParam);
        *result = header->code == NM_CLICK ? OnClickListIntercolor(notice) : OnRclickListIntercolor(notice);
        return true;
    }
    return CButtonEditPage::OnNotify(wParam, lParam, result);
}

LRESULT CButtonEditPageRibbon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_XLISTCTRL_EDIT_END)
        return OnEndEditListItem(static_cast<int>(wParam));
    return CButtonEditPage::WindowProc(message, wParam, lParam);
}

LRESULT CButtonEditPageRibbon::OnClickListIntercolor(const NMLISTVIEW& notice)
{
    if (!m_editor)
        return 0;
    // The target is cleared before the cell is checked, so a click on the position column or on
    // empty space also ends the previous colour selection.
    m_editor->ClearColorTarget();
    if (notice.iItem < 0 || notice.iSubItem <= 0)
        return 0;
    COLORREF text = 0;
    COLORREF background = 0;
    if (m_list.GetItemColors(notice.iItem, notice.iSubItem, text, background))
        m_editor->ShowColor(background);
    return 0;
}

LRESULT CButtonEditPageRibbon::OnRclickListIntercolor(const NMLISTVIEW& notice)
{
    const int row = notice.iItem;
    if (!m_editor || row < 0 || row >= m_list.GetItemCount())
        return 0;
    std::vector<RibbonItem>& stops = m_editor->GetWorkingStyle()->multiStop.stops;
    // The row is checked against the vector as well as the list, since it indexes both below.
    if (static_cast<std::size_t>(row) >= stops.size())
        return 0;
    m_list.SetCurSel(row);
    POINT point = notice.ptAction;
    // The notice gives the point in the list's client coordinates, but the menu is placed in
    // screen coordinates.
    m_list.ClientToScreen(&point);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kInsertCommand, L"Insert");
    menu.AppendMenu(MF_STRING, kDeleteCommand, L"Delete");
    // With TPM_RETURNCMD the chosen id is returned instead of being sent as a command. A dismissed
    // menu gives 0 and leaves through the last branch without a redraw.
    const UINT command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, point.x, point.y, this);
    if (command == kInsertCommand) {
        // A copy by value is needed because the insertion may move the vector's elements, and
        // InsertRow still uses the stop afterwards. The copy takes the clicked row and the
        // original moves one down.
        const RibbonItem copy = stops[static_cast<std::size_t>(row)];
        stops.insert(stops.begin() + row, copy);
        InsertRow(row, copy);
        m_list.SetCurSel(row);
    } else if (command == kDeleteCommand) {
        stops.erase(stops.begin() + row);
        m_list.DeleteItem(row);
        if (m_list.GetItemCount() > 0)
            m_list.SetCurSel(std::min(row, m_list.GetItemCount() - 1));
    } else {
        return 0;
    }
    m_editor->RedrawPreviewArea();
    return 0;
}

LRESULT CButtonEditPageRibbon::OnEndEditListItem(int row)
{
    UpdateData(true);
    if (row < 0 || !m_editor)
        return 0;
    std::vector<RibbonItem>& stops = m_editor->GetWorkingStyle()->multiStop.stops;
    if (static_cast<std::size_t>(row) >= stops.size())
        return 0;
    // The text comes from the cell, so an edited position is stored with what the cell shows, not
    // with the digits hidden by the rounding.
    const kvzString text(m_list.GetItemText(row, 0));
    // Text that is no number gives 0; positions are not range-checked.
    stops[static_cast<std::size_t>(row)].position = static_cast<float>(std::atof(static_cast<const char*>(text)));
    RedrawPreview();
    return 0;
}
