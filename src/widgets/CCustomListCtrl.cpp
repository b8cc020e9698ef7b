#include "widgets/CCustomListCtrl.h"

#include "platform/gui/GuiMessages.h"

#include <cstdarg>
#include <string>

namespace {

struct CustomListSortInfo {
    CCustomListCtrl* list;
    int column;
};

} // namespace

CCustomListCtrl::CCustomListCtrl() = default;

CCustomListCtrl::~CCustomListCtrl()
{
    // The window must not outlive the font it was given.
    if (GetSafeHwnd() && m_font)
        CWnd::SetFont(nullptr, false);
}

int CCustomListCtrl::InsertRow(int item, int count, ...)
{
    va_list texts;
    va_start(texts, count);
    const wchar_t* first = count > 0 ? va_arg(texts, const wchar_t*) : nullptr;
    const int row = InsertItem(item == -1 ? GetItemCount() : item, first ? first : L"");
    if (row >= 0)
        for (int column = 1; column < count; ++column)
            if (const wchar_t* text = va_arg(texts, const wchar_t*))
                SetItemText(row, column, text);
    va_end(texts);
    return row;
}

int CCustomListCtrl::GetSelectedItem() const
{
    return GetNextItem(-1, LVNI_SELECTED);
}

void CCustomListCtrl::SetFont(const wchar_t* face, int height)
{
    LOGFONTW description;
    description.lfCharSet = 0;
    if (height == -1) {
        LOGFONTW current;
        description.lfHeight = GetFont() && GetFont()->GetLogFont(&current) ? current.lfHeight : 0;
    } else {
        description.lfHeight = height >= 0 ? ~height : height;
    }
    std::wstring(face ? face : L"").copy(description.lfFaceName, LF_FACESIZE - 1);
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&description);
    CWnd::SetFont(font.get(), true);
    m_font = std::move(font);
}

int CCustomListCtrl::CompareProc(LPARAM data1, LPARAM data2, LPARAM sortInfo)
{
    const auto* info = reinterpret_cast<const CustomListSortInfo*>(sortInfo);
    const auto textOf = [info](LPARAM data) {
        LVFINDINFOW find;
        find.flags = LVFI_PARAM;
        find.lParam = data;
        return info->list->GetItemText(info->list->FindItem(&find, -1), info->column);
    };
    // Code unit by code unit, upper case before lower.
    const int order = textOf(data1).compare(textOf(data2));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

LRESULT CCustomListCtrl::OnClick(const NMHDR& notice)
{
    (void)notice;
    CHeaderCtrl* header = GetHeaderCtrl();
    if (!header || !header->GetSafeHwnd())
        return 0;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CUSTOMLIST_CLICK, header->GetItemCount() == 6 ? 0 : 1,
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
    return 0;
}

LRESULT CCustomListCtrl::OnColumnClick(const NMHDR& notice)
{
    CustomListSortInfo info{this, reinterpret_cast<const NMLISTVIEW&>(notice).iSubItem};
    SortItems(&CCustomListCtrl::CompareProc, reinterpret_cast<LPARAM>(&info));
    return 0;
}

LRESULT CCustomListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCM_NOTIFY && lParam) {
        const auto& notice = *reinterpret_cast<const NMHDR*>(lParam);
        // Handled here: the parent hears of clicks through the posted message.
        if (notice.code == NM_CLICK) {
            OnClick(notice);
            return 1;
        }
        if (notice.code == LVN_COLUMNCLICK) {
            OnColumnClick(notice);
            return 1;
        }
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
