#include "widgets/CEditList.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"

#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace {

constexpr DWORD kEditListLeft = 0x0;
constexpr int kEditListNarrowest = 4;

} // namespace

void CEditList::Editor::SetText(CString text)
{
    m_control->SetWindowText(text.str());
}

void CEditList::Editor::GetText(CString& text)
{
    text = m_control->GetWindowText();
}

void CEditList::Editor::SetAlignment(int style)
{
    m_control->ModifyStyle(ES_CENTER | ES_RIGHT, static_cast<DWORD>(style));
    if (auto* line = qobject_cast<QLineEdit*>(m_control->widget()))
        line->setAlignment((style & ES_RIGHT)    ? Qt::AlignRight | Qt::AlignVCenter
                           : (style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
}

CEditList::Editor::~Editor() = default;

void CEditList::ButtonEditor::SetText(CString text)
{
    static_cast<CButton*>(m_control)->SetCheck(text.CompareNoCase(L"Yes") == 0 ? BST_CHECKED : BST_UNCHECKED);
    m_control->Invalidate();
}

void CEditList::ButtonEditor::GetText(CString& text)
{
    text = static_cast<CButton*>(m_control)->GetCheck() == BST_CHECKED ? L"Yes" : L"";
}

void CEditList::ButtonEditor::SetAlignment(int style)
{
    (void)style;
}

CEditList::CEditList() = default;

CEditList::~CEditList()
{
    for (Editor* editor : m_editors) {
        delete editor->m_control;
        delete editor;
    }
}

void CEditList::AddControl(CWnd* control, Editor* editor)
{
    control->SetFont(GetFont(), true);
    m_editors.push_back(editor);
}

void CEditList::AddControl(CEdit* edit)
{
    AddControl(edit, new Editor(edit));
}

void CEditList::AddControl(CButton* button)
{
    AddControl(button, new ButtonEditor(button));
}

CEditList::ValidateColumnCallback CEditList::SetValidateColumnCallback(ValidateColumnCallback callback)
{
    return std::exchange(m_validateColumn, std::move(callback));
}

void CEditList::BeginInPlaceEdit(int item, int column)
{
    if (item == -1)
        item = InsertItem(GetItemCount(), L"");
    if (item < 0 || item >= GetItemCount())
        return;
    if (GetItemState(item, LVIS_FOCUSED))
        SelectOnly(item);
    if (!(GetStyle() & LVS_EDITLABELS))
        return;
    m_editItem = item;
    for (int c = 0; c < GetHeaderCtrl()->GetItemCount(); ++c)
        ShowInPlaceControl(item, c);
    const std::size_t index = static_cast<std::size_t>(std::max(column, 0));
    if (index < m_editors.size() && m_editors[index]->m_control->IsWindowVisible())
        m_editors[index]->m_control->SetFocus();
}

void CEditList::ShowInPlaceControl(int item, int column)
{
    if (!EnsureVisible(item, true) || column < 0 || column >= GetHeaderCtrl()->GetItemCount() ||
        GetColumnWidth(column) <= kEditListNarrowest)
        return;
    int offset = 0;
    for (int c = 0; c < column; ++c)
        offset += GetColumnWidth(c);
    CRect rect;
    GetItemRect(item, &rect, LVIR_BOUNDS);
    CRect client;
    GetClientRect(&client);
    const int x = rect.left + offset;
    if (x < 0 || x > client.Width()) {
        Scroll(CSize(x, 0));
        GetItemRect(item, &rect, LVIR_BOUNDS);
    }
    const int format = GetColumnFormat(column);
    const int alignment = format == LVCFMT_RIGHT ? ES_RIGHT : format == LVCFMT_CENTER ? ES_CENTER : kEditListLeft;
    rect.left += offset;
    rect.right = std::min(rect.left + GetColumnWidth(column), client.Width());
    if (static_cast<std::size_t>(column) >= m_editors.size())
        return;
    Editor* editor = m_editors[static_cast<std::size_t>(column)];
    editor->SetAlignment(alignment);
    editor->m_control->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), true);
    editor->SetText(GetItemText(item, column));
    editor->m_item = item;
    editor->m_subItem = column;
    editor->m_noText = false;
    editor->m_control->ShowWindow(SW_SHOW);
    editor->m_control->BringWindowToTop();
}

int CEditList::Validate(int item)
{
    (void)item;
    if (!m_validateColumn)
        return 1;
    for (std::size_t c = 0; c < m_editors.size(); ++c)
        if (!m_validateColumn(static_cast<int>(c), m_editors[c]->m_control))
            return 0;
    return 1;
}

int CEditList::EndInPlaceEdit(BOOL deleteInvalid)
{
    // Nothing is written back while no row is being edited.
    if (m_editItem < 0)
        return -1;
    CWnd* focus = CWnd::GetFocus();
    int result = -1;
    bool first = true;
    for (Editor* editor : m_editors) {
        if (!editor->m_control->GetSafeHwnd())
            continue;
        if (first) {
            first = false;
            if (!Validate(editor->m_item)) {
                if (deleteInvalid) {
                    for (Editor* each : m_editors)
                        each->m_control->ShowWindow(SW_HIDE);
                    DeleteItem(std::exchange(m_editItem, -1));
                }
                return -1;
            }
        }
        editor->m_control->ShowWindow(SW_HIDE);
        if (editor->m_subItem < 0)
            continue;
        CString value;
        editor->GetText(value);
        std::wstring text = value.str();
        NMLVDISPINFOW info;
        info.hdr = NMHDR{GetSafeHwnd(), editor->m_control->GetDlgCtrlID(), LVN_ENDLABELEDITW};
        info.item.mask = LVIF_TEXT;
        info.item.iItem = editor->m_item;
        info.item.iSubItem = editor->m_subItem;
        info.item.pszText = editor->m_noText ? nullptr : text.data();
        info.item.cchTextMax = static_cast<int>(text.size());
        // Handled by the list itself, as a reflected notice is.
        if (!SendMessage(OCM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info.hdr)) && GetParent())
            GetParent()->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info.hdr));
        if (focus == editor->m_control)
            result = editor->m_subItem;
    }
    m_editItem = -1;
    return result;
}

void CEditList::OnLvnEndlabeledit(const NMLVDISPINFOW& info)
{
    if (!info.item.pszText)
        return;
    SetItemState(info.item.iItem, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetItemText(info.item.iItem, info.item.iSubItem, info.item.pszText);
}

void CEditList::OnLvnItemchanged(const NMLISTVIEW& change)
{
    constexpr UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    if (change.iItem < 0 || (change.uNewState & both) != both || change.iItem == m_editItem)
        return;
    int item = change.iItem;
    const int edited = m_editItem;
    const int rowsBefore = GetItemCount();
    const int column = EndInPlaceEdit(true);
    // The row left may have been deleted as invalid.
    if (GetItemCount() < rowsBefore && edited < item)
        --item;
    if (column < 0 || item >= GetItemCount())
        return;
    SetItemState(item, both, both);
    BeginInPlaceEdit(item, column);
}

int CEditList::HitTestEx(CPoint& point, int* column) const
{
    if (column)
        *column = 0;
    const int last = std::min(GetTopIndex() + GetCountPerPage() + 1, GetItemCount());
    for (int row = GetTopIndex(); row < last; ++row) {
        CRect bounds;
        GetItemRect(row, &bounds, LVIR_BOUNDS);
        if (!bounds.PtInRect(point))
            continue;
        int left = bounds.left;
        for (int c = 0; c < GetHeaderCtrl()->GetItemCount(); ++c) {
            const int width = GetColumnWidth(c);
            if (point.x >= left && point.x <= left + width) {
                if (column)
                    *column = c;
                return row;
            }
            left += width;
        }
    }
    return -1;
}

void CEditList::OnLButtonDown(UINT flags, CPoint point)
{
    CListCtrl::OnLButtonDown(flags, point);
    int column = 0;
    const int item = HitTestEx(point, &column);
    BeginInPlaceEdit(item, column);
}

void CEditList::OnSetFocus(CWnd* oldWindow)
{
    CListCtrl::OnSetFocus(oldWindow);
    EndInPlaceEdit(true);
}

void CEditList::OnHScroll(int dx)
{
    SetFocus();
    Scroll(CSize(dx, 0));
    for (Editor* editor : m_editors) {
        CRect bounds;
        if (editor->m_subItem >= 0 && GetSubItemRect(editor->m_item, editor->m_subItem, LVIR_BOUNDS, bounds))
            editor->m_control->MoveWindow(bounds.left, bounds.top, bounds.Width(), bounds.Height(), true);
    }
    Invalidate();
}

void CEditList::OnVScroll(int dy)
{
    SetFocus();
    Invalidate();
    Scroll(CSize(0, dy));
}

void CEditList::OnDestroy()
{
    CListCtrl::OnDestroy();
    for (Editor* editor : m_editors) {
        editor->m_control->DestroyWindow();
        delete editor->m_control;
        delete editor;
    }
    m_editors.clear();
}

int CEditList::editorIndexOf(HWND window) const
{
    for (std::size_t i = 0; i < m_editors.size(); ++i)
        if (window && m_editors[i]->m_control->GetSafeHwnd() == window)
            return static_cast<int>(i);
    return -1;
}

void CEditList::focusNeighbour(int index, bool backwards)
{
    // The controls' tab order is the order they were added in; it wraps.
    const int count = static_cast<int>(m_editors.size());
    for (int step = 1; step <= count; ++step) {
        const int next = ((index + (backwards ? -step : step)) % count + count) % count;
        CWnd* control = m_editors[static_cast<std::size_t>(next)]->m_control;
        if (control->IsWindowVisible() && control->IsWindowEnabled()) {
            control->SetFocus();
            return;
        }
    }
}

BOOL CEditList::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return CListCtrl::PreTranslateMessage(msg);
    const WPARAM key = msg->wParam;
    const bool shift = (GetAsyncKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
    const int index = editorIndexOf(msg->hwnd);
    if (index >= 0) {
        const int last = static_cast<int>(m_editors.size()) - 1;
        const int item = m_editors[static_cast<std::size_t>(index)]->m_item;
        if (key == VK_RETURN && index == last) {
            if (EndInPlaceEdit(false) >= 0) {
                BeginInPlaceEdit(-1, 0);
                return true;
            }
            focusNeighbour(index, false);
            return true;
        }
        if (key == VK_TAB && shift && index == 0) {
            // Deleting this row as invalid leaves the rows before it where they are.
            EndInPlaceEdit(true);
            BeginInPlaceEdit(item - 1 < 0 ? -1 : item - 1, last);
            return true;
        }
        if (key == VK_UP || key == VK_DOWN) {
            PostMessage(WM_KEYDOWN, key, 0);
            return true;
        }
        if (key == VK_RETURN || key == VK_TAB) {
            focusNeighbour(index, key == VK_TAB && shift);
            return true;
        }
        return CListCtrl::PreTranslateMessage(msg);
    }
    if (msg->hwnd == GetSafeHwnd() && key == VK_RETURN) {
        BeginInPlaceEdit(-1, 0);
        return true;
    }
    return CListCtrl::PreTranslateMessage(msg);
}

LRESULT CEditList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCM_NOTIFY && lParam) {
        const auto& notice = *reinterpret_cast<const NMHDR*>(lParam);
        if (notice.code == LVN_ITEMCHANGED) {
            OnLvnItemchanged(reinterpret_cast<const NMLISTVIEW&>(notice));
            return 0;
        }
        if (notice.code == LVN_ENDLABELEDITW) {
            OnLvnEndlabeledit(reinterpret_cast<const NMLVDISPINFOW&>(notice));
            return 1;
        }
    }
    if (message == LVM_SCROLL) {
        const int dx = static_cast<int>(static_cast<std::intptr_t>(wParam));
        const int dy = static_cast<int>(lParam);
        if (dx)
            OnHScroll(dx);
        if (dy)
            OnVScroll(dy);
        return 1;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
