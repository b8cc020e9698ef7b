#include "platform/gui/OffscreenDC.h"

OffscreenDC::OffscreenDC(CDC* target, int width, int height)
{
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, width, height);
    m_previous = SelectObject(&m_bitmap);
}

OffscreenDC::~OffscreenDC()
{
    SelectObject(m_previous);
}
