/*
 * One interface serves two kinds of combo box: a Qt widget, worked on directly, and a box the
 * layer draws, reached through messages in several methods. The qtCombo helpers cover only the Qt
 * kind and report failure or emptiness without one. Window height and dropped height are separate:
 * the window is as high as the field, while m_droppedHeight remembers the height asked for with
 * the list open.
 */
#include "platform/gui/CComboBox.h"

#include "platform/CRect.h"
#include "platform/gui/ComboBoxMessages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <cwchar>

namespace {

QComboBox* combo(QWidget* widget)
{
    return qobject_cast<QComboBox*>(widget);
}

} // namespace

LRESULT CComboBox::qtBoxMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    QComboBox* box = combo(widget());
    // handled tells the caller whether the result counts, since 0 is also a valid answer. It is
    // false without a Qt box and for messages not listed here.
    handled = box != nullptr;
    if (!box)
        return 0;
    // Going through the signed type turns an index of -1 sent as WPARAM back into -1, which then
    // fails the range check.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    const bool valid = index >= 0 && index < box->count();
    QLineEdit* edit = box->lineEdit();
    switch (message) {
    case CB_GETCOUNT:
        return box->count();
    case CB_RESETCONTENT:
        box->clear();
        return 0;
    case CB_DELETESTRING:
        if (!valid)
            return CB_ERR;
        box->removeItem(index);
        return box->count();
    case CB_GETLBTEXTLEN:
        return valid ? box->itemText(index).toStdWString().size() : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid || !lParam)
            return CB_ERR;
        const std::wstring text = box->itemText(index).toStdWString();
        // The terminator is copied too, so the caller's buffer needs one character more than
        // CB_GETLBTEXTLEN reports.
        std::wmemcpy(reinterpret_cast<wchar_t*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETEDITSEL: {
        if (!edit)
            return CB_ERR;
        // Without a selection both ends are the cursor position. Three characters selected from
        // position 2 give 2 in the low word and 5 in the high word.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? start + edit->selectedText().size() : start;
        return MAKELPARAM(start, end);
    }
    case CB_SETEDITSEL: {
        if (!edit)
            return CB_ERR;
        const int length = edit->text().size();
        // The cast to short restores the sign, so a word of 0xFFFF reads as -1. A negative start
        // clears the selection, and a negative end means the end of the text.
        const int start = static_cast<short>(LOWORD(lParam));
        const int end = static_cast<short>(HIWORD(lParam));
        if (start < 0) {
            edit->deselect();
            return 1;
        }
        // Both ends are cut to the text: with 5 characters, start 2 and end 9 select the 3
        // characters from position 2.
        const int last = end < 0 ? length : std::min(end, length);
        const int first = std::min(start, length);
        edit->setCursorPosition(first);
        if (last > first)
            edit->setSelection(first, last - first);
        return 1;
    }
    default:
        handled = false;
        return 0;
    }
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The layer's own box is made as high as its field, which its edit
    // field (if any) is laid out in from the start.
    CRect made(rect);
    if (layerDrawnStyle(style))
        made.bottom = made.top + lineHeight() + 2 * kFieldEdge;
    if (!CreateEx(0, L"ComboBox", nullptr, style, made, parent, id))
        return false;
    // The window was made at field height for a layer-drawn box, so the full height asked for is
    // passed on here to be kept as the dropped height.
    MoveDropped(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

int CComboBox::AddString(const wchar_t* text)
{
    if (ownerDrawn())
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    QComboBox* box = combo(widget());
    if (!box)
        return -1;
    // As on the platform, adding to a drop-down box leaves its edit field
    // as it was: Qt would make the first item current.
    const bool keepField = box->isEditable() && box->count() == 0;
    // Read before the insertion, which can change the field's text.
    const QString field = box->currentText();
    const QString entry = QString::fromWCharArray(text ? text : L"");
    int index = box->count();
    // The search runs backwards from the end past greater entries, ignoring case, so equal texts
    // keep their order of arrival. Adding "b" to "a", "C" gives index 1.
    if (GetStyle() & CBS_SORT)
        while (index > 0 && QString::compare(box->itemText(index - 1), entry, Qt::CaseInsensitive) > 0)
            --index;
    box->insertItem(index, entry);
    if (keepField) {
        // The index is cleared first because that also changes the field; the saved text is
        // written last.
        box->setCurrentIndex(-1);
        box->setEditText(field);
    }
    return index;
}

int CComboBox::qtComboCurSel() const
{
    QComboBox* box = combo(widget());
    return box ? box->currentIndex() : CB_ERR;
}

int CComboBox::qtComboSetCurSel(int index)
{
    QComboBox* box = combo(widget());
    if (!box)
        return CB_ERR;
    const bool valid = index >= 0 && index < box->count();
    // An index out of range clears the selection and returns CB_ERR, so clearing with -1 reports
    // CB_ERR as well.
    box->setCurrentIndex(valid ? index : -1);
    return valid ? index : CB_ERR;
}

std::wstring CComboBox::qtComboText(int index) const
{
    QComboBox* box = combo(widget());
    if (!box || index < 0 || index >= box->count())
        return {};
    return box->itemText(index).toStdWString();
}

LRESULT CComboBox::qtComboItemData(int index) const
{
    QComboBox* box = combo(widget());
    if (!box || index < 0 || index >= box->count())
        return CB_ERR;
    // An item whose data was never set reads as 0. Stored data equal to CB_ERR looks the same as a
    // bad index.
    return static_cast<LRESULT>(box->itemData(index).value<qulonglong>());
}

int CComboBox::qtComboSetItemData(int index, std::uintptr_t data)
{
    QComboBox* box = combo(widget());
    if (!box || index < 0 || index >= box->count())
        return CB_ERR;
    box->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int CComboBox::SelectString(int startAfter, const wchar_t* text)
{
    const int count = GetCount();
    const QString prefix = QString::fromWCharArray(text ? text : L"");
    // The search starts after startAfter and wraps, trying that item last: with 5 items and
    // startAfter 3 the order is 4, 0, 1, 2, 3. An index out of range starts at 0. An empty or null
    // text matches the first item tried.
    const int first = startAfter >= 0 && startAfter < count ? startAfter + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int index = (first + n) % count;
        if (QString::fromStdWString(GetLBText(index)).startsWith(prefix, Qt::CaseInsensitive)) {
            SetCurSel(index);
            return index;
        }
    }
    return static_cast<int>(CB_ERR);
}

int CComboBox::GetCount() const
{
    // SendMessage is not const, hence the cast; the message only asks for the count.
    if (ownerDrawn())
        return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT));
    QComboBox* box = combo(widget());
    return box ? box->count() : 0;
}

int CComboBox::GetItemHeight(int index) const
{
    if (ownerDrawn())
        return static_cast<int>(const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
    QComboBox* box = combo(widget());
    if (!box)
        return 0;
    // A negative index asks for the height of the closed field, not of a list row.
    if (index < 0)
        return box->height();
    // Row 0 stands for all rows; with an empty list the hint is not positive and the font's height
    // is used.
    const int row = box->view()->sizeHintForRow(0);
    return row > 0 ? row : box->fontMetrics().height();
}

void CComboBox::GetDroppedControlRect(RECT* rect) const
{
    if (!rect)
        return;
    GetWindowRect(rect);
    // Never lower than the window itself, even if a smaller dropped height was asked for.
    rect->bottom = rect->top + std::max(m_droppedHeight, rect->bottom - rect->top);
}

void CComboBox::MoveDropped(int x, int y, int width, int height)
{
    QComboBox* box = combo(widget());
    if (!box) {
        m_droppedHeight = height;
        if (ownerDrawn())
            MoveWindow(x, y, width, GetItemHeight(-1) + 6);
        return;
    }
    // The window gets the field's height only; what remains of height is room for the list.
    const int field = box->sizeHint().height();
    m_droppedHeight = height;
    MoveWindow(x, y, width, field);
    const int item = GetItemHeight(0);
    // A height of 200 with a field of 24 and rows of 16 shows 176 / 16 = 11 rows. At least one row
    // is kept when height is below the field's, and a row height of 0 cannot divide.
    box->setMaxVisibleItems(std::max(1, (height - field) / std::max(item, 1)));
}
