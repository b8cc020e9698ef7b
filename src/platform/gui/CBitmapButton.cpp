/*
 * Loads up to four numbered pictures from the current module's resources and, on a draw request,
 * copies the one that fits the button's state through a memory context.
 */
#include "platform/gui/CBitmapButton.h"

#include "platform/ResourceModules.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiBitmap.h"

#include <QImage>
#include <QString>

#include <string>

bool CBitmapButton::load(CBitmap& bitmap, UINT id)
{
    // The old picture goes first, so an id of 0 or a failed load leaves the slot empty.
    bitmap.DeleteObject();
    if (id == 0)
        return false;
    const std::wstring root = platform::resources::resourceRoot(platform::resources::currentModule());
    if (root.empty())
        return false;
    const QImage picture(QString::fromStdWString(root + L"BITMAP/" + std::to_wstring(id)));
    return !picture.isNull() && bitmap.Attach(GdiBitmap::fromImage(picture));
}

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled)
{
    const bool loaded = load(m_bitmap, normal);
    load(m_bitmapSel, selected);
    load(m_bitmapFocus, focus);
    load(m_bitmapDisabled, disabled);
    return loaded;
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !item->pDC)
        return;
    // Pressed wins over focused, and focused over disabled. A slot without a picture is passed
    // over: a pressed, focused button with no pressed picture shows the focused one.
    CBitmap* bitmap = &m_bitmap;
    if ((item->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        bitmap = &m_bitmapSel;
    else if ((item->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        bitmap = &m_bitmapFocus;
    else if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        bitmap = &m_bitmapDisabled;
    if (!bitmap->GetSafeHandle())
        return;
    CDC memory;
    memory.CreateCompatibleDC(item->pDC);
    CBitmap* old = memory.SelectObject(bitmap);
    const CRect& rect = item->rcItem;
    item->pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // The earlier bitmap is selected back before the context ends, so the member bitmap is not
    // left selected in it.
    memory.SelectObject(old);
}
