#pragma once

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CWnd.h"

// The base of every window drawn over the ultrasound image. It keeps an
// off-screen image of the window and a one-bit mask of its shape: where the
// mask is black the window's pixels show, where it is white what lies
// beneath stays. Derived classes draw the content (Draw) and the shape
// (DrawMask); this class keeps the bitmaps at the client size and composes
// them at paint time.
class CBufferedWnd : public CWnd {
public:
    CBufferedWnd();
    ~CBufferedWnd() override;

    // Not virtual: the kinds make their windows through creations of their
    // own (an overlay's, a zone's from its container), which call this one.
    int Create(DWORD style, DWORD exStyle, CWnd* parent, const RECT& rect, UINT id, const wchar_t* windowName);
    virtual void Paint(CDC* target, CDC* source);
    virtual void Draw(CDC* dc);
    virtual void DrawMask(CDC* dc);
    // Non-zero for a plain rectangle, which needs no mask.
    virtual int IsRectMask();
    virtual void RegisterOverlay(CBufferedWnd* overlay) = 0;
    virtual void DeregisterOverlay(CBufferedWnd* overlay) = 0;
    virtual void InvalidateFromChild(CBufferedWnd* child) = 0;
    virtual bool CanDrawOnAVI() const;

    // Lets derived classes paint as WM_PAINT would.
    void CallOnPaint();

    // The off-screen bitmaps, for the overlay that composes this window
    // with others.
    CBitmap& ImageBitmap() { return m_image; }
    CBitmap& MaskBitmap() { return m_mask; }
    CBitmap& InverseMaskBitmap() { return m_inverseMask; }

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void UpdateBitmaps();

    // Valid after the next paint of a non-rectangular window: the mask
    // negated, for classes that blit through the opposite shape.
    CBitmap m_inverseMask;
    CBitmap m_mask;
    CBitmap m_image;
};
