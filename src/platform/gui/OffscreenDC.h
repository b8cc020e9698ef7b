#pragma once

#include "platform/Message.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

class CWnd;

// A memory context over a bitmap compatible with another context: a window
// draws its whole picture here and copies it in one transfer, so that its
// repaints do not flicker. The bitmap is deselected when the context goes.
class OffscreenDC : public CDC {
public:
    OffscreenDC(CDC* target, int width, int height);
    ~OffscreenDC() override;

    // Copies the picture into window's client area, all but the rectangle
    // of a child window (null for none) that shows its own pictures.
    void CopyAround(CWnd& window, CDC& target, HWND child);

private:
    CBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
};
