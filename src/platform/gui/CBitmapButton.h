#pragma once

#include "platform/gui/CBitmap.h"
#include "platform/gui/CButton.h"

// An owner-drawn button that shows one of up to four bitmaps of the current
// resource module (its pictures "BITMAP/<id>"): the normal one, the pressed
// one while pushed, the focused one while it has the keyboard focus and the
// disabled one while disabled. A missing picture falls back to the normal
// one. Create it with BS_OWNERDRAW.
class CBitmapButton : public CButton {
public:
    // False when the normal bitmap is missing; an id of 0 loads nothing.
    BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override;

private:
    static bool load(CBitmap& bitmap, UINT id);

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};
