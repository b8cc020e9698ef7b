#pragma once

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

// A memory context with a bitmap someone else owns selected into it for the
// context's life.
class SelectedBitmapDC {
public:
    explicit SelectedBitmapDC(CBitmap& bitmap)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_previous = m_dc.SelectObject(&bitmap);
    }
    ~SelectedBitmapDC() { m_dc.SelectObject(m_previous); }
    SelectedBitmapDC(const SelectedBitmapDC&) = delete;
    SelectedBitmapDC& operator=(const SelectedBitmapDC&) = delete;
    CDC& dc() { return m_dc; }

private:
    CDC m_dc;
    CBitmap* m_previous = nullptr;
};
