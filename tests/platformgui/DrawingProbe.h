#pragma once

#include "platform/CRect.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

#include <algorithm>
#include <optional>

// An offscreen 32-bit image behind a memory context, filled with one
// background colour, and questions about what was drawn on it.
class DrawingProbe {
public:
    DrawingProbe(int width, int height, COLORREF background = RGB(0, 0, 0))
        : m_width(width), m_height(height), m_background(background)
    {
        dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&m_bitmap);
        dc.FillSolidRect(CRect(0, 0, width, height), background);
    }

    COLORREF at(int x, int y) const { return dc.GetPixel(x, y); }
    bool drawn(int x, int y) const { return at(x, y) != m_background; }

    int count(COLORREF color) const
    {
        int n = 0;
        forEach([&](int x, int y) { n += at(x, y) == color; });
        return n;
    }
    int drawnCount() const
    {
        int n = 0;
        forEach([&](int x, int y) { n += drawn(x, y); });
        return n;
    }
    // The box (right and bottom inclusive) around every pixel that is not the
    // background; none for an untouched image.
    std::optional<RECT> drawnBox() const
    {
        return boxWhere(RECT{0, 0, m_width, m_height}, [&](int x, int y) { return drawn(x, y); });
    }
    // The box (right and bottom inclusive) around the pixels of the area
    // (right and bottom exclusive) for which test (x, y) holds.
    template <typename Test>
    std::optional<RECT> boxWhere(const RECT& area, Test&& test) const
    {
        std::optional<RECT> box;
        for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, m_height); ++y)
            for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, m_width); ++x)
                addToBox(box, x, y, test(x, y));
        return box;
    }
    bool sameAs(const DrawingProbe& other) const
    {
        bool same = true;
        forEach([&](int x, int y) { same = same && at(x, y) == other.at(x, y); });
        return same;
    }

    mutable CDC dc;

private:
    static void addToBox(std::optional<RECT>& box, int x, int y, bool inside)
    {
        if (!inside)
            return;
        if (!box)
            box = RECT{x, y, x, y};
        box->left = std::min<int>(box->left, x);
        box->top = std::min<int>(box->top, y);
        box->right = std::max<int>(box->right, x);
        box->bottom = std::max<int>(box->bottom, y);
    }

    template <typename F>
    void forEach(F&& f) const
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                f(x, y);
    }

    int m_width;
    int m_height;
    COLORREF m_background;
    CBitmap m_bitmap;
};
