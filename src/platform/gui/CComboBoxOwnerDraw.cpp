// The owner-drawn combo box: its items, its field, its dropped list.
#include "platform/gui/CComboBox.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CListBox.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/ComboDropList.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

constexpr int kComboArrowWidth = 17;
constexpr UINT kComboEditId = 1001;

} // namespace

// State of the box the layer draws itself. The selection is -1 or the index of an item, so every
// insertion and deletion has to adjust it.
struct CComboBox::OwnerDrawn {
    struct Item {
        std::wstring text;
        std::uintptr_t data = 0;
        // Read only for a CBS_OWNERDRAWVARIABLE box; the other styles use the one itemHeight of
        // the box.
        int height = 0;
    };
    std::vector<Item> items;
    int selection = -1;
    int fieldHeight = 0;
    int itemHeight = 0;
    bool dropped = false;
    std::unique_ptr<ComboDropList> list;

    // Also turns down -1, so "no selection" and a bad index take the same path in the callers.
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }
};

// The state is made for a plain box too, so GetDroppedState and GetDroppedList can use m_drawn
// without a null check.
CComboBox::CComboBox() : m_drawn(std::make_unique<OwnerDrawn>()) {}

CComboBox::~CComboBox()
{
    // The dropped list goes first: it draws through this box.
    if (m_drawn->list)
        m_drawn->list->DestroyWindow();
    // Done here, not left to the base class, because WindowProc uses m_drawn and a message
    // arriving during destruction must still find it.
    DestroyWindow();
}

bool CComboBox::ownerDrawn() const
{
    // The style or the class asks for it and the window is the layer's own,
    // not Qt's box.
    return layerDrawnStyle(GetStyle()) && !qobject_cast<QComboBox*>(widget());
}

int CComboBox::lineHeight()
{
    // Items and field are one line of the font high, and a little more.
    return QFontMetrics(CFont::defaultFont().font()).height() + 2;
}

bool CComboBox::layerDrawnStyle(DWORD style) const
{
    return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0 || PaintsItself();
}

// The button takes the full height at the right edge: a client area 100 wide gives 83 to 100.
CRect CComboBox::arrowRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - kComboArrowWidth, client.top, client.right, client.bottom);
}

// What the frame and the button leave over: a client area of 100 by 20 gives 3 to 83 across and 3
// to 17 down.
CRect CComboBox::fieldRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.left + kFieldEdge, client.top + kFieldEdge, arrowRect().left,
                 client.bottom - kFieldEdge);
}

void CComboBox::layoutEdit()
{
    if (!m_edit || !m_edit->GetSafeHwnd())
        return;
    // Only a new field moves the edit: a size message of the same size (the
    // first after creation) leaves a derived box's narrower edit as it is.
    const CRect field = fieldRect();
    if (field == m_editField)
        return;
    // Holds the field last laid out, not the edit's real place, which a derived box may have
    // changed.
    m_editField = field;
    m_edit->MoveWindow(field.left, field.top, field.Width(), field.Height());
}

// Does nothing for a box without an edit field, so callers need not ask which kind they have.
void CComboBox::showSelectionInEdit()
{
    if (m_edit && m_edit->GetSafeHwnd() && m_drawn->valid(m_drawn->selection))
        m_edit->SetWindowText(GetLBText(m_drawn->selection));
}

BOOL CComboBox::GetComboBoxInfo(COMBOBOXINFO* info) const
{
    if (!info || !GetSafeHwnd())
        return false;
    info->rcItem = fieldRect();
    info->rcButton = arrowRect();
    info->hwndCombo = GetSafeHwnd();
    info->hwndItem = m_edit ? m_edit->GetSafeHwnd() : nullptr;
    const CWnd* list = GetDroppedList();
    info->hwndList = list ? list->GetSafeHwnd() : nullptr;
    return true;
}

void CComboBox::drawPlainItem(DRAWITEMSTRUCT* item)
{
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // The background comes before the index check, so a field with no selection is still painted,
    // just without text.
    item->pDC->FillSolidRect(item->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (!m_drawn->valid(static_cast<int>(item->itemID)))
        return;
    item->pDC->SetBkMode(TRANSPARENT);
    item->pDC->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect text(item->rcItem);
    text.DeflateRect(2, 0);
    item->pDC->DrawText(GetLBText(static_cast<int>(item->itemID)), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// Goes out as a message, so WindowProc picks the handler for the layer's own box or for Qt's, and
// a derived WindowProc sees the call as well.
int CComboBox::InsertString(int index, const wchar_t* text)
{
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::DeleteString(int index)
{
    return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index)));
}

void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetCurSel() const
{
    if (!ownerDrawn())
        return qtComboCurSel();
    // The cast only serves SendMessage, which is not const; the handler of this message changes
    // nothing.
    return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL));
}

int CComboBox::SetCurSel(int index)
{
    if (!ownerDrawn())
        return qtComboSetCurSel(index);
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

std::wstring CComboBox::GetLBText(int index) const
{
    if (!ownerDrawn())
        return qtComboText(index);
    // A bad index gives an empty string, which WM_GETTEXT relies on when nothing is selected.
    return m_drawn->valid(index) ? m_drawn->items[static_cast<std::size_t>(index)].text : std::wstring();
}

LRESULT CComboBox::GetItemData(int index) const
{
    if (!ownerDrawn())
        return qtComboItemData(index);
    return const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index));
}

int CComboBox::SetItemData(int index, std::uintptr_t data)
{
    if (!ownerDrawn())
        return qtComboSetItemData(index, data);
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

void CComboBox::ShowDropDown(BOOL show)
{
    SendMessage(CB_SHOWDROPDOWN, show ? 1 : 0);
}

BOOL CComboBox::GetDroppedState() const
{
    return m_drawn->dropped;
}

CWnd* CComboBox::GetDroppedList() const
{
    return m_drawn->list && m_drawn->list->GetSafeHwnd() ? FromHandle(m_drawn->list->GetSafeHwnd()) : nullptr;
}

// Offers the notification to the box first; a nonzero answer to OCM_COMMAND ends it there,
// otherwise the parent gets it as WM_COMMAND.
void CComboBox::notify(UINT code)
{
    const WPARAM command = MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), static_cast<int>(code));
    // Read before any handler runs, since a handler may destroy the window; the handle is looked
    // up again before the parent is asked.
    HWND self = GetSafeHwnd();
    if (SendMessage(OCM_COMMAND, command, reinterpret_cast<LPARAM>(self)) != 0)
        return;
    if (CWnd::FromHandle(self) && GetParent())
        GetParent()->SendMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(self));
}

LRESULT CComboBox::ownerDrawnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    OwnerDrawn& d = *m_drawn;
    // Undoes the cast of the senders: index -1 arrives as the largest WPARAM value and comes back
    // as -1.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    const int count = static_cast<int>(d.items.size());
    // Set up front so that each return below counts as handled, errors included; only the default
    // branch takes it back.
    handled = true;
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        // CB_ADDSTRING and a negative index append. With three items, index 3 is still accepted as
        // the end, and 4 gives CB_ERR.
        int at = message == CB_ADDSTRING || index < 0 ? count : index;
        if (at > count)
            return CB_ERR;
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        OwnerDrawn::Item item{text ? text : L"", static_cast<std::uintptr_t>(lParam), d.itemHeight};
        // The item is measured before it joins the list. The height starts at the box's
        // itemHeight, so a MeasureItem that leaves it alone gives an item of the usual height.
        if (GetStyle() & CBS_OWNERDRAWVARIABLE) {
            MEASUREITEMSTRUCT measure;
            measure.itemID = static_cast<UINT>(at);
            measure.itemHeight = static_cast<UINT>(d.itemHeight);
            measure.itemData = item.data;
            MeasureItem(&measure);
            item.height = static_cast<int>(measure.itemHeight);
        }
        d.items.insert(d.items.begin() + at, item);
        // Keeps the same item selected: with selection 2, inserting at 1 makes it 3 and inserting
        // at 3 leaves it. No selection stays -1, as the position is never negative.
        if (d.selection >= at)
            ++d.selection;
        return at;
    }
    case CB_DELETESTRING:
        if (!d.valid(index))
            return CB_ERR;
        d.items.erase(d.items.begin() + index);
        // Deleting the selected item leaves none selected; deleting one before it moves the index
        // down, so selection 3 becomes 2 when item 1 goes.
        if (d.selection == index)
            d.selection = -1;
        else if (d.selection > index)
            --d.selection;
        Invalidate();
        return static_cast<LRESULT>(d.items.size());
    case CB_RESETCONTENT:
        d.items.clear();
        d.selection = -1;
        Invalidate();
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return d.selection;
    case CB_SETCURSEL:
        // Any index outside the list clears the selection and returns CB_ERR, so -1 does both as
        // well. No CBN_SELCHANGE is sent from here; that is kept for a pick in the dropped list.
        d.selection = d.valid(index) ? index : -1;
        showSelectionInEdit();
        Invalidate();
        return d.valid(index) ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
        return d.valid(index) ? static_cast<LRESULT>(d.items[static_cast<std::size_t>(index)].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!d.valid(index))
            return CB_ERR;
        const std::wstring& text = d.items[static_cast<std::size_t>(index)].text;
        // The copy has no limit of its own: the caller's buffer must hold the length
        // CB_GETLBTEXTLEN gives plus the terminator. With a null buffer only the length is
        // returned.
        if (auto* buffer = reinterpret_cast<wchar_t*>(lParam))
            std::wcscpy(buffer, text.c_str());
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETITEMDATA:
        return d.valid(index) ? static_cast<LRESULT>(d.items[static_cast<std::size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!d.valid(index))
            return CB_ERR;
        d.items[static_cast<std::size_t>(index)].data = static_cast<std::uintptr_t>(lParam);
        return 0;
    case CB_SETITEMHEIGHT:
        // Heights from 1 to 255 are accepted, for the field as for an item.
        if (lParam <= 0 || lParam > 255)
            return CB_ERR;
        // A negative index means the selection field. The window is resized around it with the
        // frame above and below, so a field height of 20 gives a window 26 high.
        if (index < 0) {
            d.fieldHeight = static_cast<int>(lParam);
            CRect window;
            GetWindowRect(&window);
            // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
            // parent's.
            if (GetParent())
                GetParent()->ScreenToClient(&window);
            MoveWindow(window.left, window.top, window.Width(), d.fieldHeight + 2 * kFieldEdge);
            return 0;
        }
        if (!d.valid(index))
            return CB_ERR;
        d.items[static_cast<std::size_t>(index)].height = static_cast<int>(lParam);
        return 0;
    case CB_GETITEMHEIGHT:
        if (index < 0)
            return d.fieldHeight;
        // Without the variable style the index is not checked, as all items share one height.
        if (!(GetStyle() & CBS_OWNERDRAWVARIABLE))
            return d.itemHeight;
        return d.valid(index) ? d.items[static_cast<std::size_t>(index)].height : CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wParam)
            openList();
        else
            closeList(false);
        // Hiding the list this way drops the highlighted item; the selection stays as it was.
        return 1;
    case CB_GETDROPPEDSTATE:
        return d.dropped;
    case WM_GETTEXT:
        // With an edit field its own text counts, which may match no item; otherwise it is the
        // selected item's text.
        return CopyWindowText(m_edit ? m_edit->GetWindowText() : GetLBText(d.selection), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>((m_edit ? m_edit->GetWindowText() : GetLBText(d.selection)).size());
    default:
        handled = false;
        return 0;
    }
}

// Does the layer's own work around creation, size and focus first, then offers the message to the
// handler for the kind of box, and gives what that leaves to CWnd. WM_CREATE and WM_SIZE are not
// ended by their steps here, so the later stages see them too.
LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE && ownerDrawn()) {
        const int line = lineHeight();
        m_drawn->itemHeight = line;
        m_drawn->fieldHeight = line;
        // CBS_DROPDOWNLIST covers both bits of the kind: masked with 3, a CBS_DROPDOWN box gives 2
        // and gets an edit, while a CBS_DROPDOWNLIST box gives 3 and does not.
        if ((GetStyle() & CBS_DROPDOWNLIST) == CBS_DROPDOWN) {
            m_edit = std::make_unique<CEdit>();
            m_editField = fieldRect();
            m_edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, m_editField, this, kComboEditId);
        }
    }
    if (message == WM_SIZE && ownerDrawn())
        layoutEdit();
    // The layer's own box tells its parent when the focus leaves it, from
    // its field or from its edit field.
    if (ownerDrawn() && message == WM_KILLFOCUS) {
        const HWND to = reinterpret_cast<HWND>(wParam);
        // Focus passing from the field into the box's own edit has not left the box, so no
        // notification goes out. Otherwise the base class handles the loss before the owner hears
        // of it.
        if (!m_edit || to != m_edit->GetSafeHwnd()) {
            const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
            notify(CBN_KILLFOCUS);
            return result;
        }
    }
    // The counterpart for the edit: its id is in the low word and the code in the high word. Focus
    // going back to the box itself is again not a loss.
    if (ownerDrawn() && message == WM_COMMAND && LOWORD(wParam) == kComboEditId && HIWORD(wParam) == EN_KILLFOCUS &&
        CWnd::GetFocus() != this) {
        notify(CBN_KILLFOCUS);
        return 0;
    }
    bool handled = false;
    const LRESULT result = ownerDrawn() ? ownerDrawnMessage(message, wParam, lParam, handled)
                                        : qtBoxMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CComboBox::OnPaint()
{
    if (!ownerDrawn()) {
        CWnd::OnPaint();
        return;
    }
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    const CRect arrow = arrowRect();
    dc.FillSolidRect(arrow, GetSysColor(COLOR_BTNFACE));
    const CPoint centre = arrow.CenterPoint();
    // Draws the arrow as four rows one pixel high, centred and narrowing by two: 7, 5, 3 and 1
    // pixels wide.
    for (int row = 0; row < 4; ++row)
        dc.FillSolidRect(CRect(centre.x - 3 + row, centre.y - 2 + row, centre.x + 4 - row, centre.y - 1 + row),
                         GetSysColor(COLOR_BTNTEXT));
    DRAWITEMSTRUCT item;
    // No selection becomes the largest UINT; cast back to int it is -1 again, which a DrawItem
    // override has to expect.
    item.itemID = static_cast<UINT>(m_drawn->selection);
    item.itemState = (IsWindowEnabled() ? 0 : ODS_DISABLED) | (GetFocus() == this ? ODS_SELECTED | ODS_FOCUS : 0);
    item.pDC = &dc;
    item.rcItem = fieldRect();
    if (m_drawn->valid(m_drawn->selection))
        item.itemData = m_drawn->items[static_cast<std::size_t>(m_drawn->selection)].data;
    // Tests the style alone: a box that is the layer's own only because its class paints itself
    // has its item drawn by drawPlainItem.
    if (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        DrawItem(&item);
    else
        drawPlainItem(&item);
}

// Completes an item of the dropped list with the data kept in the box, then draws it by the same
// choice as the field, so both look alike.
void CComboBox::drawListItem(DRAWITEMSTRUCT* item)
{
    if (!item)
        return;
    const int index = static_cast<int>(item->itemID);
    if (m_drawn->valid(index))
        item->itemData = m_drawn->items[static_cast<std::size_t>(index)].data;
    if (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        DrawItem(item);
    else
        drawPlainItem(item);
}

void CComboBox::OnLButtonDown(UINT flags, CPoint point)
{
    if (!ownerDrawn()) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    SetFocus();
    // A click on the field while the list is open closes it without taking the highlighted item.
    if (m_drawn->dropped)
        closeList(false);
    else
        openList();
}

void CComboBox::openList()
{
    OwnerDrawn& d = *m_drawn;
    if (d.dropped || !GetSafeHwnd())
        return;
    // Sent before the items are counted and measured, so a handler may fill the box at this moment
    // and the list shows the result.
    notify(CBN_DROPDOWN);
    CRect field;
    GetWindowRect(&field);
    int height = 0;
    for (const OwnerDrawn::Item& item : d.items)
        height += (GetStyle() & CBS_OWNERDRAWVARIABLE) ? item.height : d.itemHeight;
    // The list gets what the whole height leaves under the field, but at least one item. With 200
    // in all and a field of 26 there is room for 174: ten items of 20 are cut to 174, three take
    // 60. An empty box still gets a height of 1.
    const int room = std::max(m_droppedHeight - field.Height(), d.itemHeight);
    const CRect rect(field.left, field.bottom, field.right, field.bottom + std::max(std::min(height, room), 1));
    if (!d.list) {
        d.list = std::make_unique<ComboDropList>(this);
        if (!d.list->CreateFor(rect)) {
            // Dropping the failed object leaves the pointer null, so the next opening tries again,
            // and dropped stays false.
            d.list.reset();
            return;
        }
    }
    ComboDropList& list = *d.list;
    // The list holds copies of the texts and heights, so it is filled afresh at each opening;
    // changes made to the box while it is open show the next time.
    list.ResetContent();
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        list.AddString(d.items[i].text.c_str());
        list.SetItemHeight(static_cast<int>(i),
                           static_cast<UINT>((GetStyle() & CBS_OWNERDRAWVARIABLE) ? d.items[i].height : d.itemHeight));
    }
    list.SetCurSel(d.selection);
    // Needed for a list kept from an earlier opening, as the box may have moved or the number of
    // items changed since.
    list.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
    CDC dc;
    // Sent once the list is filled and placed but before this opening shows it; the answer is not
    // used.
    SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    d.dropped = true;
    // Shown without being activated, so the window that was active stays so.
    list.ShowWindow(SW_SHOWNA);
    list.Invalidate();
}

// With commit the list's highlighted item becomes the selection; without it the list is only put
// away.
void CComboBox::closeList(bool commit)
{
    OwnerDrawn& d = *m_drawn;
    if (!d.dropped || !d.list)
        return;
    // Cleared before anything is sent, so a handler that closes the list again returns at once.
    d.dropped = false;
    CWnd* list = FromHandle(d.list->GetSafeHwnd());
    // Read before the list is hidden and before CBN_CLOSEUP, whose handler could change things.
    const int picked = commit && list ? static_cast<int>(list->SendMessage(LB_GETCURSEL)) : -1;
    d.list->ShowWindow(SW_HIDE);
    notify(CBN_CLOSEUP);
    // The pick is checked against the items as they are after CBN_CLOSEUP. Picking the item
    // already selected sends no CBN_SELCHANGE. The new selection is stored before the
    // notification, so a handler asking GetCurSel gets it.
    if (commit && d.valid(picked) && picked != d.selection) {
        d.selection = picked;
        showSelectionInEdit();
        Invalidate();
        notify(CBN_SELCHANGE);
    }
}
