/*
 * Implements a combo box that draws itself, keeps its own entries and shows them in a separate
 * drop window. Mouse, keyboard and message input ends in toggle, choose or close while the list is
 * involved, and in stepEntries while it is closed; the parent hears of it through notify. In the
 * editable style a child edit holds the current text, and its notifications drive completion and
 * suggestions. The drop window may hold only a filtered part of the entries, so its indexes are
 * not indexes into m_items. Closing detaches the drop window at once but deletes it later from the
 * event loop.
 */
#include "widgets/CAdvComboBox.h"

#include "platform/ResourceModules.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowClass.h"
#include "widgets/CAdvComboEdit.h"
#include "widgets/CDropListBox.h"
#include "widgets/CDropScrollBar.h"
#include "widgets/CDropWnd.h"
#include "widgets/CUxThemeWrapper.h"
#include "widgets/ThemedControlParts.h"
#include "widgets/CWidgetsApp.h"
#include "widgets/FrameEdges.h"

#include <QCursor>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cwchar>

namespace {

constexpr UINT kComboEditId = 108;
constexpr UINT kComboDropId = 6;
constexpr DWORD kComboDropStyle = WS_CHILD | 0x1001;
constexpr std::uintptr_t kComboHotTimer = 1;
constexpr unsigned kComboHotDelayMs = 50;
constexpr int kComboPageStep = 10;
constexpr int kComboWheelRows = 3;
// The class's background brush, a system colour's number plus one.
constexpr std::uintptr_t kComboClassBackground = 5;

// Set while a completion itself rewrites an edit's text, in any box.
bool g_comboCompleting = false;

// The flat drop button: raised, or pressed flat while the list is open,
// with a down arrow (grey when the box is disabled).
void drawComboButton(CDC& dc, const CRect& button, bool pushed, bool inactive)
{
    // The fill comes first, since the edges and the arrow are drawn over it.
    dc.FillSolidRect(button, GetSysColor(COLOR_BTNFACE));
    if (pushed)
        drawFrameEdges(dc, button, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    else
        drawFrameEdges(dc, button, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    const COLORREF arrow = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    const CPoint centre = button.CenterPoint();
    const int shift = pushed ? 1 : 0;
    // Each row is two pixels narrower than the one above: 7, 5, 3 and 1 pixels wide. A pushed
    // button moves the whole arrow one pixel right and down.
    for (int row = 0; row < 4; ++row) {
        const int y = centre.y - 1 + row + shift;
        dc.FillSolidRect(CRect(centre.x - 3 + row + shift, y, centre.x + 4 - row + shift, y + 1), arrow);
    }
}

void deleteDropWndLater(std::unique_ptr<CDropWnd> dying)
{
    // The window may be closing from inside one of its own handlers, or
    // from inside the edit's key handling, where taking widgets down at
    // once breaks Qt's later painting; hidden, it is destroyed with its
    // object once the loop runs again.
    CDropWnd* raw = dying.release();
    QTimer::singleShot(0, [raw] { delete raw; });
}

} // namespace

CAdvComboBox::CAdvComboBox(BOOL, CWnd* parent) : m_pParent(parent)
{
    // The class has to exist before Create can name it in CreateEx.
    registerWindowClass();
}

void CAdvComboBox::registerWindowClass()
{
    const HINSTANCE module = CWidgetsApp::Module();
    WNDCLASSW existing;
    // The class is shared by all boxes of the module, so only the first one has to register it.
    if (GetClassInfoW(module, kClassName, &existing))
        return;
    WNDCLASSW windowClass;
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = module;
    windowClass.hCursor = IDC_ARROW;
    windowClass.hbrBackground = kComboClassBackground;
    windowClass.lpszClassName = kClassName;
    // Another box may have registered it meanwhile; only a class that is
    // still missing is a failure.
    if (!RegisterClassW(windowClass) && !GetClassInfoW(module, kClassName, &existing))
        AfxThrowResourceException();
}

CAdvComboBox::~CAdvComboBox()
{
    // The drop window goes at once here, not through deleteDropWndLater, so that it does not
    // outlive the box it was constructed with.
    if (m_pDropWnd) {
        m_pDropWnd->ShowWindow(SW_HIDE);
        m_pDropWnd->DestroyWindow();
        m_pDropWnd.reset();
    }
    if (m_pEdit)
        m_pEdit->DestroyWindow();
    CWnd::DestroyWindow();
}

BOOL CAdvComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // These members are set before CreateEx because OnCreate runs setUp, which reads the id, and
    // setUp may run makeEdit, which reads the inset style.
    m_acbStyle = (m_acbStyle & ~ACBS_PLAINEDIT) | ACBS_INSETEDIT;
    m_bCreatedByCreate = true;
    m_createId = id;
    return CreateEx(0, kClassName, L"", style | WS_CHILD, rect, parent, id);
}

int CAdvComboBox::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    setUp();
    return 0;
}

bool CAdvComboBox::editable() const
{
    // CBS_DROPDOWNLIST (3) contains the bit of CBS_DROPDOWN (2), so the style is masked with 3 and
    // must equal 2. A plain bit test would also accept a drop-down list.
    return (GetStyle() & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
}

void CAdvComboBox::setUp()
{
    // A parent given to the constructor wins over the window's actual parent.
    if (!m_pParent)
        m_pParent = GetParent();
    // The control's id doubles as the id of a string resource that holds the initial entries.
    loadEntries(m_bCreatedByCreate ? m_createId : GetDlgCtrlID());
    if (!m_pFont) {
        LOGFONTW description;
        const CFont* source = m_pParent && m_pParent->GetFont() ? m_pParent->GetFont() : nullptr;
        // The box makes its own font from the parent's description and so does not depend on the
        // lifetime of the parent's font object. The default font steps in when the parent has none
        // or cannot describe it.
        if (!source || !source->GetLogFont(&description))
            CFont::defaultFont().GetLogFont(&description);
        m_pFont = std::make_unique<CFont>();
        m_pFont->CreateFontIndirect(&description);
        SetFont(m_pFont.get(), true);
    }
    // This comes last because makeEdit hands m_pFont to the new edit.
    if (editable() && !m_pEdit)
        makeEdit();
}

void CAdvComboBox::loadEntries(UINT id)
{
    std::wstring lines;
    // Without such a string the present entries stay as they are.
    if (!platform::resources::loadString(platform::resources::currentModule(), id, lines))
        return;
    m_items.clear();
    size_t start = 0;
    while (start <= lines.size()) {
        // The last line has no newline, so find returns npos and min turns it into the end of the
        // text. Empty lines add no entry: "A\n\nB" gives A and B.
        const size_t end = std::min(lines.find(L'\n', start), lines.size());
        if (end > start)
            m_items.push_back(ComboItem{lines.substr(start, end - start)});
        start = end + 1;
    }
}

void CAdvComboBox::makeEdit()
{
    CRect rc;
    GetClientRect(&rc);
    // The width of the drop button stays free at the right, the same width OnPaint uses for
    // m_rcButton.
    rc.right -= GetSystemMetrics(SM_CXHSCROLL);
    if (m_acbStyle & ACBS_INSETEDIT) {
        // Keeps the edit inside the frame. With a client area of 100 by 20 and a button 17 wide,
        // the edit spans 3 to 81 across and 4 to 18 down.
        rc.DeflateRect(2, 2);
        rc.left += 1;
        rc.top += 2;
    }
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (GetStyle() & CBS_AUTOHSCROLL)
        style |= ES_AUTOHSCROLL;
    m_pEdit = std::make_unique<CAdvComboEdit>();
    m_pEdit->Create(style, rc, this, kComboEditId);
    m_pEdit->SetFont(m_pFont.get());
    // A text set before the edit existed is carried over; from here on GetWindowText reads the
    // edit instead of m_strText.
    m_pEdit->CWnd::SetWindowText(m_strText);
}

void CAdvComboBox::notify(UINT code)
{
    // The low word carries the control id and the high word the code. SendMessage returns only
    // after the parent has handled it, so the box's state must already be consistent when notify
    // is called.
    if (m_pParent)
        m_pParent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), static_cast<int>(code)),
                               reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Entries

int CAdvComboBox::AddString(const wchar_t* text)
{
    // A null text is stored as an empty entry.
    m_items.push_back(ComboItem{text ? text : L""});
    return GetCount() - 1;
}

int CAdvComboBox::InsertString(int index, const wchar_t* text)
{
    if (index == -1 || index > GetCount())
        return AddString(text);
    if (index == GetCount() && GetCount() != 0)
        return -1;
    if (index < 0)
        return -1;
    m_items.insert(m_items.begin() + index, ComboItem{text ? text : L""});
    return index;
}

int CAdvComboBox::DeleteString(int index)
{
    if (!valid(index))
        return -1;
    m_items.erase(m_items.begin() + index);
    // Returns the number of entries left, not the index removed.
    return GetCount();
}

int CAdvComboBox::FindString(int start, const wchar_t* text) const
{
    // The prefix match is case-sensitive, includes the entry at start and does not wrap round to
    // the beginning. An empty prefix matches the first entry looked at.
    const std::wstring prefix(text ? text : L"");
    for (int i = std::max(start, 0); i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)].text.compare(0, prefix.size(), prefix) == 0)
            return i;
    return -1;
}

int CAdvComboBox::FindStringExact(int start, const wchar_t* text) const
{
    const std::wstring wanted(text ? text : L"");
    for (int i = std::max(start, 0); i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)].text == wanted)
            return i;
    return -1;
}

int CAdvComboBox::SelectString(int start, const wchar_t* text)
{
    const int index = FindStringExact(start, text);
    if (index < 0)
        return -1;
    m_nCurSel = index;
    m_strText = m_items[static_cast<size_t>(index)].text;
    Invalidate();
    return index;
}

int CAdvComboBox::GetCurSel() const
{
    // The answer comes from the current text, not from m_nCurSel, so a typed text that equals an
    // entry counts as selected. Of entries with the same text the first is reported: if 1 and 3
    // are equal, selecting 3 yields 1.
    return FindStringExact(-1, GetWindowText().c_str());
}

int CAdvComboBox::SetCurSel(int index)
{
    // -1 clears both selection and text. No branch of this method notifies the parent; stepEntries
    // and choose do that for user actions.
    if (index == -1) {
        m_nCurSel = -1;
        SetWindowText(L"");
        Invalidate();
        return -1;
    }
    if (m_items.empty()) {
        // The index is remembered although the call reports failure. Once entries exist at that
        // position, OnPaint picks up the text of the entry.
        m_nCurSel = index;
        return -1;
    }
    if (!valid(index))
        return -1;
    m_nCurSel = index;
    SetWindowText(m_items[static_cast<size_t>(index)].text.c_str());
    Invalidate();
    return index;
}

int CAdvComboBox::GetLBText(int index, wchar_t* buffer) const
{
    if (!valid(index) || !buffer)
        return -1;
    const std::wstring& text = m_items[static_cast<size_t>(index)].text;
    // The buffer needs room for the text and its terminator, GetLBTextLen(index) characters. The
    // result counts the terminator too, so "abc" returns 4.
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size()) + 1;
}

void CAdvComboBox::GetLBText(int index, CString& text) const
{
    text = valid(index) ? m_items[static_cast<size_t>(index)].text.c_str() : L"";
}

int CAdvComboBox::GetLBTextLen(int index) const
{
    return valid(index) ? static_cast<int>(m_items[static_cast<size_t>(index)].text.size()) + 1 : -1;
}

std::wstring CAdvComboBox::GetWindowText() const
{
    // The user changes the edit directly, so its text is the current one; m_strText serves only
    // when there is no edit.
    return m_pEdit ? m_pEdit->CWnd::GetWindowText() : m_strText;
}

void CAdvComboBox::GetWindowText(CString& text) const
{
    text = GetWindowText().c_str();
}

int CAdvComboBox::GetWindowText(wchar_t* buffer) const
{
    const std::wstring text = GetWindowText();
    // A null buffer just asks for the length. Unlike in GetLBText, the terminator is copied but
    // not counted, so "abc" returns 3.
    if (buffer)
        std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

void CAdvComboBox::SetWindowText(const wchar_t* text)
{
    // The copy is kept even with an edit, because OnPaint and makeEdit work from m_strText.
    m_strText = text ? text : L"";
    if (m_pEdit)
        m_pEdit->CWnd::SetWindowText(m_strText);
    Invalidate();
}

void CAdvComboBox::RemoveAllItems()
{
    m_items.clear();
    m_strText.clear();
    Invalidate();
}

void CAdvComboBox::GetDroppedControlRect(RECT* rect) const
{
    // The rectangle is left untouched while the list is closed, so the caller should give it a
    // value first.
    if (rect && m_bDropped && m_pDropWnd)
        m_pDropWnd->GetWindowRect(rect);
}

void CAdvComboBox::ShowDropDown(BOOL show)
{
    // WM_ACB_TOGGLE would close a list that is already open, so a message goes out only when the
    // state has to change.
    if (show && !m_bDropped)
        SendMessage(WM_ACB_TOGGLE);
    else if (!show && m_bDropped)
        SendMessage(WM_ACB_CLOSEUP);
    else
        return;
    Invalidate();
}

int CAdvComboBox::GetTopIndex() const
{
    return m_bDropped && m_pDropWnd ? m_pDropWnd->GetList()->GetTopIndex() : -1;
}

int CAdvComboBox::SetTopIndex(int index)
{
    if (!m_bDropped || !m_pDropWnd)
        return -1;
    // The qualified call bypasses the list's own two-argument SetTopIndex, which the mouse wheel
    // uses.
    return m_pDropWnd->GetList()->CListBox::SetTopIndex(index);
}

DWORD CAdvComboBox::GetEditSel() const
{
    if (!m_pEdit)
        return static_cast<DWORD>(-1);
    // EM_GETSEL packs the start into the low word and the end into the high word. Without an edit
    // the result is -1.
    return static_cast<DWORD>(m_pEdit->SendMessage(EM_GETSEL));
}

int CAdvComboBox::SetEditSel(int start, int end)
{
    if (!m_pEdit)
        return -1;
    m_pEdit->SetSel(start, end);
    return 1;
}

int CAdvComboBox::LimitText(int length)
{
    if (!m_pEdit)
        return -1;
    // A length of 0 selects the limit of 0xFFFF characters.
    m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(length == 0 ? 0xFFFF : length));
    return 1;
}

int CAdvComboBox::GetItemDisabled(int index) const
{
    return valid(index) ? m_items[static_cast<size_t>(index)].disabled : -1;
}

int CAdvComboBox::SetItemDisabled(int index, int disabled)
{
    if (!valid(index))
        return index;
    return m_items[static_cast<size_t>(index)].disabled = disabled;
}

int CAdvComboBox::GetItemFlag(int index) const
{
    return valid(index) ? m_items[static_cast<size_t>(index)].flag : -1;
}

int CAdvComboBox::SetItemFlag(int index, int flag)
{
    if (!valid(index))
        return index;
    return m_items[static_cast<size_t>(index)].flag = flag;
}

DWORD CAdvComboBox::GetItemData(int index) const
{
    // The value is narrowed to a DWORD, so a pointer stored with SetItemDataPtr has to be read
    // back with GetItemDataPtr. A stored value of -1 looks the same as an invalid index.
    return valid(index) ? static_cast<DWORD>(m_items[static_cast<size_t>(index)].data) : static_cast<DWORD>(-1);
}

int CAdvComboBox::SetItemData(int index, DWORD data)
{
    if (!valid(index))
        return -1;
    m_items[static_cast<size_t>(index)].data = data;
    return 0;
}

void* CAdvComboBox::GetItemDataPtr(int index) const
{
    return valid(index) ? reinterpret_cast<void*>(m_items[static_cast<size_t>(index)].data)
                        : reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
}

int CAdvComboBox::SetItemDataPtr(int index, void* data)
{
    if (!valid(index))
        return -1;
    m_items[static_cast<size_t>(index)].data = reinterpret_cast<std::uintptr_t>(data);
    return 0;
}

void CAdvComboBox::ModifyACBStyle(DWORD remove, DWORD add)
{
    // Plain and inset edit exclude each other, so adding one removes the other.
    if (add & ACBS_PLAINEDIT)
        remove |= ACBS_INSETEDIT;
    if (add & ACBS_INSETEDIT)
        remove |= ACBS_PLAINEDIT;
    // Bits in add win over the same bits in remove. The drop window receives the style when open
    // constructs it, and makeEdit reads the inset bit only while building the edit.
    m_acbStyle = add | (m_acbStyle & ~remove);
    Invalidate();
}

int CAdvComboBox::GetIdealDroppedWidth() const
{
    const CFont& font = m_pFont ? *m_pFont : CFont::defaultFont();
    int widest = 0;
    for (const ComboItem& item : m_items)
        widest = std::max(widest, static_cast<int>(font.textExtent(item.text).cx));
    // With a widest entry of 80, an average character of 6, a scroll bar of 17 and edges of 2, the
    // width is 80 + 6 + 17 + 4 + 5 = 112.
    return widest + font.metrics().tmAveCharWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) +
           5;
}

int CAdvComboBox::SetItemHeight(int index, UINT height)
{
    return index == -1 && height >= 10 && height <= 50 ? 0 : -1;
}

// Painting

void CAdvComboBox::OnPaint()
{
    CPaintDC dc(this);
    // The text follows the selected entry on every paint, which is how an index chosen before the
    // entries were loaded gets its text.
    if (valid(m_nCurSel))
        m_strText = m_items[static_cast<size_t>(m_nCurSel)].text;
    // Hands the selected entry's text to the edit once. Clearing the flag keeps later paints from
    // overwriting what the user types.
    if (m_bEditTextPending && m_pEdit && valid(m_nCurSel)) {
        m_pEdit->CWnd::SetWindowText(m_strText);
        m_bEditTextPending = false;
        m_pEdit->EnableWindow(IsWindowEnabled());
    }
    CRect rc;
    GetClientRect(&rc);
    // hotArea and OnLButtonDown use this rectangle for their hit tests, so it is as current as the
    // last paint.
    m_rcButton = rc;
    m_rcButton.left = rc.right - GetSystemMetrics(SM_CXHSCROLL);
    CRect textArea = rc;
    textArea.right = m_rcButton.left - 1;
    const bool enabled = IsWindowEnabled();
    dc.FillSolidRect(rc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));

    // When no themed frame was drawn, the classic look follows: two nested edges and a button
    // moved 2 pixels left and shortened by 2 at top and bottom to sit inside them.
    if (!themed_parts::drawComboFrame(CUxThemeWrapper::Instance(), GetSafeHwnd(), dc, rc, m_rcButton,
                                      themedButtonState())) {
        drawFrameEdges(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        drawFrameEdges(dc, inner, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        CRect button = m_rcButton;
        button.OffsetRect(-2, 0);
        button.top += 2;
        button.bottom -= 2;
        drawComboButton(dc, button, m_bDropped, !enabled);
    }

    // The edit draws the text itself, so only a box without one goes on to paint it here.
    if (m_pEdit) {
        m_pEdit->SetFont(m_pFont.get());
        return;
    }
    CRect text = textArea;
    text.left += 2;
    text.top += 1;
    text.right -= 1;
    text.bottom -= 1;
    COLORREF fill = GetSysColor(COLOR_WINDOW);
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Disabled colours take precedence over the focus highlight, and an open list suppresses the
    // highlight.
    if (!enabled) {
        fill = GetSysColor(COLOR_BTNFACE);
        ink = GetSysColor(COLOR_GRAYTEXT);
    } else if (m_bHasFocus && !m_bDropped) {
        fill = GetSysColor(COLOR_HIGHLIGHT);
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    dc.FillSolidRect(text, fill);
    dc.SelectObject(m_pFont.get());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(ink);
    dc.DrawText(m_strText, text, DT_SINGLELINE | DT_VCENTER);
}

int CAdvComboBox::themedButtonState() const
{
    // The order sets the precedence: an open list shows as pressed even when the box is disabled
    // or the mouse is over it.
    if (m_bDropped)
        return themed_parts::kComboButtonPressed;
    if (!IsWindowEnabled())
        return themed_parts::kComboButtonDisabled;
    return m_bHot ? themed_parts::kComboButtonHot : themed_parts::kComboButtonNormal;
}

// Mouse

CRect CAdvComboBox::hotArea() const
{
    // In an editable box only the button reacts to the mouse, as the rest belongs to the edit;
    // otherwise the whole client area does.
    if (editable())
        return m_rcButton;
    CRect client;
    GetClientRect(&client);
    return client;
}

void CAdvComboBox::OnLButtonDown(UINT flags, CPoint point)
{
    // Focus already in the edit must stay there. Taking it away would raise EN_KILLFOCUS, which
    // closes an open list, and the toggle below would then open it again instead of closing it.
    if (GetFocus() != this && !(m_pEdit && GetFocus() == m_pEdit.get()))
        SetFocus();
    CRect client;
    GetClientRect(&client);
    if ((editable() && m_rcButton.PtInRect(point)) || (!editable() && client.PtInRect(point))) {
        SendMessage(WM_ACB_TOGGLE);
        Invalidate();
    }
    CWnd::OnLButtonDown(flags, point);
}

void CAdvComboBox::OnMouseMove(UINT flags, CPoint point)
{
    const bool hot = hotArea().PtInRect(point);
    if (hot != m_bHot) {
        m_bHot = hot;
        // No mouse move arrives once the pointer has left the window, so a timer checks the
        // position until the pointer is gone. The flag prevents starting it twice.
        if (!m_bHotTimer) {
            SetTimer(kComboHotTimer, kComboHotDelayMs);
            m_bHotTimer = true;
        }
        Invalidate();
    }
    CWnd::OnMouseMove(flags, point);
}

void CAdvComboBox::OnTimer(std::uintptr_t id)
{
    if (id != kComboHotTimer) {
        CWnd::OnTimer(id);
        return;
    }
    CPoint cursor(QCursor::pos().x(), QCursor::pos().y());
    ScreenToClient(&cursor);
    // The pointer is still over the hot area, so the timer keeps running and looks again at the
    // next tick.
    if (hotArea().PtInRect(cursor))
        return;
    KillTimer(kComboHotTimer);
    m_bHotTimer = false;
    if (std::exchange(m_bHot, false))
        Invalidate();
}

BOOL CAdvComboBox::OnMouseWheel(UINT, short delta, CPoint)
{
    // Fine-grained wheels send parts of a notch, which are summed up. With WHEEL_DELTA at 120,
    // three deltas of 40 make one step on the third.
    m_nWheelDelta += delta;
    if (m_nWheelDelta > -WHEEL_DELTA && m_nWheelDelta < WHEEL_DELTA)
        return 1;
    const bool up = m_nWheelDelta > 0;
    // Any excess over a full notch is dropped: 80 and 80 make one step, and the count restarts at
    // 0.
    m_nWheelDelta = 0;
    if (m_bDropped && m_pDropWnd) {
        CDropListBox* list = m_pDropWnd->GetList();
        const int top = list->GetTopIndex();
        // The target row stays between 0 and the last entry. In an empty list count - 1 is -1,
        // which the max in the next statement raises to 0.
        const int target = up ? std::max(top - kComboWheelRows, 0) : std::min(top + kComboWheelRows, list->GetCount() - 1);
        list->SetTopIndex(std::max(target, 0), true);
        return 1;
    }
    // With the list closed, a notch acts like one press of an arrow key, including the
    // notifications to the parent.
    stepEntries(up ? VK_UP : VK_DOWN);
    return 1;
}

// Keys

BOOL CAdvComboBox::PreTranslateMessage(MSG* msg)
{
    const HWND edit = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
    // Keys aimed at the edit are handled here as well, before the edit sees them. Returning true
    // swallows a key, while false lets it travel on to its window.
    if (!msg || (msg->hwnd != GetSafeHwnd() && (!edit || msg->hwnd != edit)))
        return CWnd::PreTranslateMessage(msg);
    const UINT key = static_cast<UINT>(msg->wParam);
    // Alt with the up or down arrow opens or closes the list.
    if (msg->message == WM_SYSKEYDOWN && (key == VK_UP || key == VK_DOWN)) {
        SendMessage(WM_ACB_TOGGLE);
        Invalidate();
        return false;
    }
    if (msg->message != WM_KEYDOWN)
        return CWnd::PreTranslateMessage(msg);
    // Allows completion for the EN_UPDATE that this key may cause. Backspace and Delete withdraw
    // it, because completing at once would put the deleted tail back.
    m_bAutoAppendAllowed = true;
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        m_bAutoAppendAllowed = false;
        return false;
    case VK_RETURN:
        if (!m_pDropWnd)
            return false;
        if (const int selected = m_pDropWnd->GetList()->GetCurSel(); selected >= 0)
            SendMessage(WM_ACB_SELECT, static_cast<WPARAM>(selected));
        // After a choice the list is already closed, so this call finds no drop window and runs
        // OnSelectionComplete. With nothing selected it closes the list as a cancellation.
        close();
        return true;
    case VK_ESCAPE:
        // The first Escape only closes the list; without a list it cancels the selection and the
        // key travels on.
        if (m_pDropWnd) {
            close();
            Invalidate();
            return true;
        }
        OnSelectionCancel();
        return false;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        // Swallowing the key afterwards keeps OnKeyDown from stepping a second time.
        step(key);
        return true;
    case VK_RIGHT: {
        if (!(m_acbStyle & ACBS_AUTOAPPEND))
            return false;
        if (!m_pEdit)
            return true;
        int start = 0;
        int end = 0;
        m_pEdit->GetSel(start, end);
        const int length = static_cast<int>(m_pEdit->SendMessage(EM_LINELENGTH));
        // The right arrow completes the text only when the caret stands at the end with nothing
        // selected; elsewhere it moves the caret as usual.
        if (start == end && end == length) {
            complete();
            return true;
        }
        return false;
    }
    // This is F4, the usual key for opening and closing a combo box.
    case VK_F1 + 3:
        SendMessage(WM_ACB_TOGGLE);
        Invalidate();
        return true;
    default:
        return false;
    }
}

void CAdvComboBox::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    // Serves navigation keys that reach the window without having been swallowed by
    // PreTranslateMessage.
    if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN)
        step(key);
    CWnd::OnKeyDown(key, repeatCount, flags);
}

void CAdvComboBox::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    if (m_pParent && character == VK_ESCAPE) {
        OnSelectionCancel();
        return;
    }
    if (m_pParent && character == VK_RETURN) {
        OnSelectionComplete();
        return;
    }
    CWnd::OnChar(character, repeatCount, flags);
}

void CAdvComboBox::step(UINT key)
{
    // The test is for the drop window, not m_bDropped, because a suggestion list exists without
    // that flag being set.
    if (m_pDropWnd)
        stepOpenList(key);
    else
        stepEntries(key);
}

void CAdvComboBox::stepOpenList(UINT key)
{
    CDropListBox* list = m_pDropWnd->GetList();
    const int count = list->GetCount();
    const int current = list->GetCurSel();
    const int top = list->GetTopIndex();
    const int visible = list->GetVisibleCount();
    switch (key) {
    case VK_DOWN:
        // The arrow keys move the list's selection by one without wrapping and return before the
        // text update at the end, which only the page keys reach.
        if (current < count - 1)
            list->SetCurSel(current + 1);
        return;
    case VK_UP:
        if (current > 0)
            list->SetCurSel(current - 1);
        return;
    case VK_NEXT:
        if (current == -1)
            list->SetCurSel(0);
        else if (current != count - 1) {
            const int lastVisible = top + visible - 1;
            // The first press goes to the last visible row, the next one a page further with one
            // row of overlap. With top 0 and 5 visible rows, entry 2 goes to 4, and 4 goes to 0 +
            // 10 - 2 = 8, limited to the last entry.
            const int target = current < lastVisible ? lastVisible : top + 2 * visible - 2;
            list->SetCurSel(std::min(target, count - 1));
        }
        break;
    case VK_PRIOR:
        if (current <= 0)
            return;
        // The mirror image: first to the top row, then a page up. From top 8 with 5 visible rows
        // the target is 8 - 5 + 1 = 4.
        list->SetCurSel(current != top ? top : std::max(top - visible + 1, 0));
        break;
    default:
        return;
    }
    if (const ComboItem* chosen = list->entry(list->GetCurSel()))
        SetWindowText(chosen->text.c_str());
}

void CAdvComboBox::stepEntries(UINT key)
{
    if (m_items.empty())
        return;
    const int count = GetCount();
    int current = m_nCurSel;
    int reached = -1;
    auto enabled = [this](int i) { return !m_items[static_cast<size_t>(i)].disabled; };
    switch (key) {
    case VK_DOWN:
        // The walk goes down from the selection, or from entry 0 if there is none, to the first
        // entry that is not disabled. If none follows, reached stays -1 and nothing changes.
        for (int i = valid(current) ? current + 1 : 0; i < count && reached < 0; ++i)
            if (enabled(i))
                reached = i;
        break;
    case VK_UP:
        // From no selection the walk starts at the last entry, and the index
        // kept is the entry it reaches.
        for (int i = valid(current) ? current - 1 : count - 1; i >= 0 && reached < 0; --i)
            if (enabled(i))
                reached = i;
        break;
    case VK_NEXT:
        if (!valid(current))
            current = 0;
        // With 25 entries, page down goes from 3 to 13, then 23, then 24. No selection counts as
        // entry 0, so the first press lands on 10.
        reached = std::min(current + kComboPageStep, count - 1);
        break;
    case VK_PRIOR:
        if (!valid(current))
            current = 0;
        reached = std::max(current - kComboPageStep, 0);
        break;
    default:
        return;
    }
    if (reached < 0)
        return;
    // Selection and text are updated before the parent is told, so its handlers read the new
    // values. Reaching the same entry again sends no notification.
    const bool changed = reached != m_nCurSel;
    m_nCurSel = reached;
    SetWindowText(m_items[static_cast<size_t>(reached)].text.c_str());
    Invalidate();
    if (changed) {
        notify(CBN_SELENDOK);
        notify(CBN_SELCHANGE);
    }
}

// Opening, choosing, closing

LRESULT CAdvComboBox::toggle()
{
    if (m_bDropped)
        return close();
    if (!m_pParent)
        return 0;
    // A drop window made by suggest is reused, since suggest does not set m_bDropped.
    if (!m_pDropWnd && !open(m_items))
        return 0;
    // Entries may have been removed since the selection was made, so an index past the end is
    // dropped before the list could be given it.
    if (m_nCurSel >= GetCount())
        m_nCurSel = -1;
    else if (m_nCurSel >= 0)
        m_pDropWnd->GetList()->SetCurSel(m_nCurSel);
    m_pDropWnd->SetFont(m_pFont.get());
    // The parent hears of the opening while the list has been created but not yet shown by the
    // call below.
    notify(CBN_DROPDOWN);
    m_pDropWnd->ShowWindow(SW_SHOW);
    m_bDropped = true;
    Invalidate();
    return 1;
}

LRESULT CAdvComboBox::open(const std::vector<ComboItem>& items)
{
    if (!m_pParent)
        return 0;
    auto drop = std::make_unique<CDropWnd>(this, items, m_acbStyle);
    if (m_nDropScrollWidth > 0)
        drop->SetScrollWidth(m_nDropScrollWidth);
    CRect rect;
    GetWindowRect(&rect);
    // Moving the box's rectangle down by its own height puts the list directly below it. A box
    // from 10 to 30 gives 30 to 50, cut off at the bottom of the work area.
    rect.OffsetRect(0, rect.Height());
    const CRect work = platform::gui::workAreaNearest(m_pParent);
    rect.bottom = std::min(rect.bottom, work.bottom);
    // The window object stays with the box even when its window failed.
    m_pDropWnd = std::move(drop);
    m_pDropWnd->CreateEx(0, L"DropWnd", L"", kComboDropStyle, rect, m_pParent, kComboDropId);
    return m_pDropWnd->GetSafeHwnd() ? 1 : 0;
}

void CAdvComboBox::choose(int index)
{
    if (!m_pDropWnd)
        return;
    // The index counts the rows of the open list, which may be a filtered suggestion list.
    const ComboItem* chosen = m_pDropWnd->GetList()->entry(index);
    if (!chosen)
        return;
    // The text is copied because chosen points to an entry of the list that close takes away.
    const std::wstring text = chosen->text;
    // Finding the text among all entries turns the list's row into a real index. If the
    // suggestions are entries 4 and 7, row 1 becomes 7. Equal texts resolve to the first of them.
    m_nCurSel = FindStringExact(0, text.c_str());
    SetWindowText(text.c_str());
    if (m_pEdit) {
        m_pEdit->SetFocus();
        m_pEdit->SetSel(0, -1);
    }
    // Must be set before close, which would otherwise report CBN_SELENDCANCEL. The parent receives
    // CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE in that order.
    m_bSelectionMade = true;
    notify(CBN_SELENDOK);
    Invalidate();
    close();
    notify(CBN_SELCHANGE);
}

LRESULT CAdvComboBox::close()
{
    if (!m_pDropWnd) {
        OnSelectionComplete();
        return 0;
    }
    m_pDropWnd->ShowWindow(SW_HIDE);
    m_bDropped = false;
    // Detached before any notification goes out, so a handler that calls close again finds no drop
    // window and cannot delete it twice.
    std::unique_ptr<CDropWnd> dying = std::move(m_pDropWnd);
    CWnd* captured = GetCapture();
    // A hidden window that still held the mouse capture would keep swallowing mouse input until
    // its deletion.
    if (captured == dying.get() || captured == dying->GetList() || captured == dying->GetScrollBar())
        ReleaseCapture();
    deleteDropWndLater(std::move(dying));
    Invalidate();
    // The exchange also resets the flag, so the next closing without a choice counts as cancelled
    // again.
    if (!std::exchange(m_bSelectionMade, false))
        notify(CBN_SELENDCANCEL);
    notify(CBN_CLOSEUP);
    return 1;
}

// The edit's notifications and the focus

void CAdvComboBox::onEditCommand(UINT code)
{
    switch (code) {
    case EN_SETFOCUS:
        m_bHasFocus = false;
        // Posted, not sent, so that the selection of the whole text comes after the processing
        // that is giving the edit its focus.
        m_pEdit->PostMessage(EM_SETSEL, 0, -1);
        // The parent gets one CBN_SETFOCUS until a CBN_KILLFOCUS has been sent, even if the edit
        // regains the focus several times in between.
        if (!std::exchange(m_bEditFocusNotified, true))
            notify(CBN_SETFOCUS);
        return;
    case EN_KILLFOCUS:
        m_bHasFocus = false;
        Invalidate();
        if (m_pDropWnd) {
            close();
            return;
        }
        // Focus going to the box itself does not count as leaving, because OnSetFocus passes it
        // straight back to the edit.
        if (GetFocus() != this) {
            notify(CBN_SELENDCANCEL);
            notify(CBN_KILLFOCUS);
            m_bEditFocusNotified = false;
            m_pEdit->SetSel(0, 0);
            m_pEdit->SendMessage(EM_SCROLLCARET);
        }
        return;
    case EN_CHANGE:
        // The edit has a text of its own now, which no later paint replaces
        // with the selected entry's (a suggestion list selects entry 0).
        m_bEditTextPending = false;
        if (!m_pDropWnd)
            notify(CBN_EDITCHANGE);
        return;
    case EN_UPDATE: {
        // Setting the text in complete raises this notification again, and the flag stops the
        // recursion. The focus test keeps text set by the program from being completed like
        // typing.
        if (g_comboCompleting || !m_pEdit || GetFocus() != m_pEdit.get())
            return;
        // Read before complete extends the text, so suggest filters by what the user typed and not
        // by the completed entry.
        const std::wstring typed = m_pEdit->CWnd::GetWindowText();
        if ((m_acbStyle & ACBS_AUTOAPPEND) && m_bAutoAppendAllowed) {
            if (typed.empty())
                return;
            complete();
        }
        if (m_acbStyle & ACBS_AUTOSUGGEST) {
            if (typed.empty()) {
                if (m_pDropWnd)
                    close();
                return;
            }
            suggest(typed);
        }
        if (!m_pDropWnd)
            notify(CBN_EDITUPDATE);
        return;
    }
    default:
        return;
    }
}

void CAdvComboBox::complete()
{
    if (!m_pEdit)
        return;
    const std::wstring typed = m_pEdit->CWnd::GetWindowText();
    const int match = FindString(0, typed.c_str());
    // An empty text would match the first entry, so it is ruled out here.
    if (match < 0 || typed.empty())
        return;
    const std::wstring& text = m_items[static_cast<size_t>(match)].text;
    g_comboCompleting = true;
    m_pEdit->CWnd::SetWindowText(text);
    // The added tail is selected, so the next character typed replaces it. Typing "Ap" with an
    // entry "Apple" shows "Apple" with positions 2 to 5 selected.
    m_pEdit->SetSel(static_cast<int>(typed.size()), static_cast<int>(text.size()));
    g_comboCompleting = false;
}

void CAdvComboBox::suggest(const std::wstring& typed)
{
    std::vector<ComboItem> matches;
    // An entry equal to the typed text is left out, as it has nothing to add. With "ap", "apple"
    // and "april", typing "ap" leaves two matches.
    for (const ComboItem& item : m_items)
        if (item.text.compare(0, typed.size(), typed) == 0 && item.text != typed)
            matches.push_back(item);
    // The old list has to go through close, because open replaces m_pDropWnd and would destroy a
    // remaining window on the spot. The parent therefore sees a close-up whenever the suggestions
    // are rebuilt.
    if (m_pDropWnd)
        close();
    // A single match is not worth a list, so at least two are needed to open one.
    if (matches.size() < 2)
        return;
    m_nCurSel = 0;
    open(matches);
}

void CAdvComboBox::OnSetFocus(CWnd* oldWindow)
{
    CWnd::OnSetFocus(oldWindow);
    m_bHasFocus = true;
    Invalidate();
    // With an edit, CBN_SETFOCUS comes from its EN_SETFOCUS, so sending it here too would report
    // the focus twice.
    if (m_pEdit)
        m_pEdit->SetFocus();
    else
        notify(CBN_SETFOCUS);
}

void CAdvComboBox::OnKillFocus(CWnd* newWindow)
{
    if (m_pDropWnd)
        return;
    CWnd::OnKillFocus(newWindow);
}

LRESULT CAdvComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Going through the signed pointer-sized type keeps -1 intact, the index that clears the
    // selection in CB_SETCURSEL.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
    case WM_ACB_SELECT:
        choose(index);
        return 1;
    case WM_ACB_CLOSEUP:
        return close();
    case WM_ACB_TOGGLE:
        return toggle();
    case WM_ENABLE:
        // The base class handles the change first; the repaint is needed because colours and
        // button depend on the enabled state, and the edit has to follow the box.
        CWnd::WindowProc(message, wParam, lParam);
        Invalidate();
        if (m_pEdit)
            m_pEdit->EnableWindow(wParam != 0);
        return 0;
    case WM_COMMAND:
        // Only commands from the box's own edit are taken here; the high word then holds the EN_
        // code.
        if (m_pEdit && LOWORD(static_cast<LPARAM>(wParam)) == static_cast<int>(kComboEditId)) {
            onEditCommand(static_cast<UINT>(HIWORD(static_cast<LPARAM>(wParam))));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    case CB_ADDSTRING:
        return AddString(reinterpret_cast<const wchar_t*>(lParam));
    case CB_GETCOUNT:
        return GetCount();
    case CB_GETCURSEL:
        return GetCurSel();
    case CB_SETCURSEL:
        return SetCurSel(index);
    case CB_SELECTSTRING:
        return SetCurSel(FindStringExact(index, reinterpret_cast<const wchar_t*>(lParam)));
    case CB_GETLBTEXT:
        return GetLBText(index, reinterpret_cast<wchar_t*>(lParam));
    case CB_GETLBTEXTLEN:
        return GetLBTextLen(index);
    case CB_RESETCONTENT:
        m_items.clear();
        m_nCurSel = -1;
        // Clears m_strText and the edit. The window's own text is separate and needs the qualified
        // call that follows.
        SetWindowText(L"");
        CWnd::SetWindowText(L"");
        return 0;
    case CB_GETTOPINDEX:
        return GetTopIndex();
    case CB_SETTOPINDEX:
        return SetTopIndex(index);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
