#include "Patient/CDynamicListCtrl.h"

#include "Patient/IDataProvider.h"
#include "Patient/IListCtrlCustomizer.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/SysColor.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

namespace {

// The gap between the header and the empty list's message.
constexpr int kDynamicListMessageGap = 10;

} // namespace

CDynamicListCtrl::CDynamicListCtrl()
{
    m_columnMap.fill(kUnmapped);
    UseHeader(&m_header);
}

CDynamicListCtrl::~CDynamicListCtrl()
{
    if (m_provider)
        m_provider->RemoveConsumer(this);
    // Gone without saving: the window, whose destruction saves, is gone.
    m_customizer.reset();
    m_provider.reset();
}

int CDynamicListCtrl::OnCreate()
{
    const int result = CListCtrl::OnCreate();
    addListStyles();
    return result;
}

void CDynamicListCtrl::PreSubclassWindow()
{
    // The list's maker made its header: this list's header takes it over.
    if (!m_header.GetSafeHwnd())
        for (CWnd* child : GetChildren())
            if (child->GetClassName() == L"SysHeader32" && m_header.SubclassWindow(child->GetSafeHwnd()))
                break;
    addListStyles();
    CListCtrl::PreSubclassWindow();
}

void CDynamicListCtrl::addListStyles()
{
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                     LVS_EX_ONECLICKACTIVATE | LVS_EX_LABELTIP);
}

void CDynamicListCtrl::SetProvider(std::shared_ptr<IDataProvider> provider)
{
    if (m_provider)
        m_provider->RemoveConsumer(this);
    if (provider)
        provider->AddConsumer(this);
    m_provider = std::move(provider);
}

void CDynamicListCtrl::SetCustomizer(IListCtrlCustomizer* customizer)
{
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED))
        SetItemState(item, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (m_customizer) {
        m_customizer->Detach(this);
        m_customizer.reset();
    }
    m_customizer.reset(customizer);
    if (m_customizer)
        m_customizer->Attach(this);
}

void CDynamicListCtrl::SetColumnMap(int column, int dataColumn)
{
    m_columnMap[static_cast<std::size_t>(column & 0xFF)] = static_cast<std::uint8_t>(dataColumn);
}

int CDynamicListCtrl::dataColumnOf(int column) const
{
    if (column < 0)
        return column;
    const std::uint8_t entry = m_columnMap[static_cast<std::size_t>(column & 0xFF)];
    return entry == kUnmapped ? column : entry;
}

void CDynamicListCtrl::Sort(int column, int ascending, bool notify)
{
    m_sortColumn = column;
    for (int i = 0; i < m_header.GetItemCount(); ++i)
        m_header.SetSortImage(i, -1);
    if (column >= 0)
        m_header.SetSortImage(column, ascending ? CSortHeaderCtrl::kAscendingImage
                                                : CSortHeaderCtrl::kDescendingImage);
    if (notify && m_provider) {
        m_provider->Sort(dataColumnOf(column), ascending);
        SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(std::max(m_provider->GetCount(), 0)), 0);
    }
}

int CDynamicListCtrl::GetSortColumn(bool mapped) const
{
    if (!mapped || m_sortColumn < 0)
        return m_sortColumn;
    return m_columnMap[static_cast<std::size_t>(m_sortColumn & 0xFF)];
}

int CDynamicListCtrl::IsSortAscending() const
{
    return m_sortColumn >= 0 && m_header.GetSortImage(m_sortColumn) == CSortHeaderCtrl::kAscendingImage ? 1 : 0;
}

int CDynamicListCtrl::GetSelectedItem() const
{
    return GetNextItem(-1, LVNI_SELECTED);
}

void CDynamicListCtrl::DeleteAllColumns()
{
    for (int column = m_header.GetItemCount() - 1; column >= 0; --column)
        DeleteColumn(column);
}

void CDynamicListCtrl::GetHeaderState(std::uint8_t** data, int* length)
{
    if (!data || !length)
        return;
    const std::vector<std::uint8_t> layout = m_header.StoreLayout();
    *data = nullptr;
    *length = static_cast<int>(layout.size());
    if (layout.empty())
        return;
    *data = new std::uint8_t[layout.size()];
    std::copy(layout.begin(), layout.end(), *data);
}

void CDynamicListCtrl::SetHeaderState(const std::uint8_t* data, int length)
{
    if (!data || length <= 0)
        return;
    if (m_header.LoadLayout(data, static_cast<std::size_t>(length)))
        Invalidate();
}

int CDynamicListCtrl::OnDataChanged(int count)
{
    if (count == -1)
        count = m_provider ? m_provider->GetCount() : 0;
    return static_cast<int>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(std::max(count, 0)), 0));
}

std::wstring CDynamicListCtrl::GetEmptyText() const
{
    return L"No records were found";
}

LRESULT CDynamicListCtrl::cellText(NMLVDISPINFOW& request) const
{
    LVITEMW& item = request.item;
    if (!m_provider || !(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return 0;
    const IndexValue value = m_provider->GetValue(item.iItem, IndexValue(dataColumnOf(item.iSubItem)));
    const std::wstring text = value.text();
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    std::wmemcpy(item.pszText, text.c_str(), copied);
    item.pszText[copied] = L'\0';
    return 0;
}

LRESULT CDynamicListCtrl::findRow(const NMLVFINDITEMW& find) const
{
    if (!m_provider || !(find.lvfi.flags & LVFI_STRING) || !find.lvfi.psz)
        return -1;
    return m_provider->Find(dataColumnOf(m_sortColumn), find.lvfi.psz, find.iStart);
}

void CDynamicListCtrl::columnClicked(int column)
{
    if (!IsSortable())
        return;
    if (const int selected = GetSelectedItem(); selected >= 0)
        SetItemState(selected, 0, LVIS_SELECTED | LVIS_FOCUSED);
    Sort(column, IsSortAscending() ? 0 : 1, true);
}

bool CDynamicListCtrl::EmptyListMessage(std::wstring* text, CRect* rect) const
{
    if (!IsWindowEnabled() || GetItemCount() > 0)
        return false;
    CRect area;
    GetClientRect(&area);
    CRect heading;
    if (m_header.GetSafeHwnd() && m_header.GetItemRect(0, &heading))
        area.top = heading.bottom;
    area.top += kDynamicListMessageGap;
    if (rect)
        *rect = area;
    if (text)
        *text = m_provider && m_provider->IsProcessing() ? GetStr("patient.customlistctrl.caption").str()
                                                         : GetEmptyText();
    return true;
}

bool CDynamicListCtrl::eraseEmptyList(CDC& dc)
{
    std::wstring text;
    CRect area;
    if (!EmptyListMessage(&text, &area))
        return false;
    // The caller's context keeps its state.
    const COLORREF oldText = dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    const COLORREF oldBack = dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    CFont* oldFont = dc.SelectObject(static_cast<CFont*>(nullptr));
    CRect client;
    GetClientRect(&client);
    client.top = area.top - kDynamicListMessageGap;
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, area, DT_CENTER | DT_WORDBREAK);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    return true;
}

LRESULT CDynamicListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == LVN_GETDISPINFOW)
            return cellText(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
        if (header->code == LVN_ODFINDITEMW)
            return findRow(*reinterpret_cast<NMLVFINDITEMW*>(lParam));
        if (header->code == LVN_COLUMNCLICK) {
            columnClicked(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
            return 0;
        }
    }
    if (message == WM_ERASEBKGND && wParam && eraseEmptyList(*reinterpret_cast<CDC*>(wParam)))
        return 1;
    if (message == WM_DESTROY) {
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        SetCustomizer(nullptr);
        SetProvider(nullptr);
        return result;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
