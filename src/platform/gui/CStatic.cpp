/*
 * Shows a bitmap on the QLabel behind the control and keeps its handle, even when the widget is no
 * label.
 */
#include "platform/gui/CStatic.h"

#include "platform/gui/GdiBitmap.h"

#include <QLabel>
#include <QPixmap>

BOOL CStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, nullptr, text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    const HBITMAP previous = m_bitmap;
    m_bitmap = bitmap;
    if (auto* label = qobject_cast<QLabel*>(widget())) {
        label->setAlignment((GetStyle() & SS_CENTERIMAGE) ? Qt::AlignCenter
                                                          : Qt::AlignLeft | Qt::AlignTop);
        // The label gets its own pixmap of the image; a null bitmap clears the picture.
        label->setPixmap(bitmap ? QPixmap::fromImage(bitmap->image) : QPixmap());
        label->repaint();
    }
    return previous;
}
