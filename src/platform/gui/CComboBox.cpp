#include "platform/gui/CComboBox.h"

#include "platform/CRect.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

namespace {

QComboBox* combo(QWidget* widget)
{
    return qobject_cast<QComboBox*>(widget);
}

} // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The layer's own box is made as high as its field, which its edit
    // field (if any) is laid out in from the start.
    CRect made(rect);
    if (layerDrawnStyle(style))
        made.bottom = made.top + lineHeight() + 2 * kFieldEdge;
    if (!CreateEx(0, L"ComboBox", nullptr, style, made, parent, id))
        return false;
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
    box->addItem(QString::fromWCharArray(text ? text : L""));
    return box->count() - 1;
}

int CComboBox::GetCount() const
{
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
    if (index < 0)
        return box->height();
    const int row = box->view()->sizeHintForRow(0);
    return row > 0 ? row : box->fontMetrics().height();
}

void CComboBox::GetDroppedControlRect(RECT* rect) const
{
    if (!rect)
        return;
    GetWindowRect(rect);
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
    const int field = box->sizeHint().height();
    m_droppedHeight = height;
    MoveWindow(x, y, width, field);
    const int item = GetItemHeight(0);
    box->setMaxVisibleItems(std::max(1, (height - field) / std::max(item, 1)));
}
