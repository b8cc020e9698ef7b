#pragma once

#include "platform/gui/CWnd.h"

// Styles of a static control: the text layout (one value under SS_TYPEMASK)
// and flags.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;

// A static control whose drawing belongs to the class derived from it.
// Without SS_NOTIFY it takes no pointer input: clicks fall through to
// whatever lies beneath, as they do on a static text.
class CStatic : public CWnd {
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // A picture control (SS_BITMAP) shows the bitmap at its top-left corner
    // (centred with SS_CENTERIMAGE) as it is now; setting the same bitmap
    // again shows its new content. The caller keeps the bitmap. Returns the
    // previous one.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const { return m_bitmap; }

protected:
    bool PassesPointerThrough() const override { return (GetStyle() & SS_NOTIFY) == 0; }

private:
    HBITMAP m_bitmap = nullptr;
};
