#pragma once

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

// A memory context over a bitmap compatible with another context: a window
// draws its whole picture here and copies it in one transfer, so that its
// repaints do not flicker. The bitmap is deselected when the context goes.
class OffscreenDC : public CDC {
public:
    OffscreenDC(CDC* target, int width, int height);
    ~OffscreenDC() override;

private:
    CBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
};
