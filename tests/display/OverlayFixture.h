#pragma once

#include "DisplayFixture.h"

#include "platform/gui/GdiBitmap.h"

namespace display_test {

// A zone: a coloured window, opaque everywhere or (shaped) only in its
// right half. Counts how often the overlay asks for its shape.
class Zone : public CBufferedWnd {
public:
    Zone(COLORREF colour, bool shaped, bool recordable = true)
        : colour(colour), shaped(shaped), recordable(recordable)
    {
    }
    // Zones leave their overlay when they go.
    ~Zone() override
    {
        if (overlay)
            overlay->DeregisterOverlay(this);
        DestroyWindow();
    }

    void Draw(CDC* dc) override
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(client, colour);
    }
    void DrawMask(CDC* dc) override
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(client, RGB(0, 0, 0));
        if (shaped)
            dc->FillSolidRect(CRect(0, 0, client.Width() / 2, client.Height()), RGB(255, 255, 255));
    }
    int IsRectMask() override
    {
        ++reads;
        return shaped ? 0 : 1;
    }
    bool CanDrawOnAVI() const override { return recordable; }
    void RegisterOverlay(CBufferedWnd*) override {}
    void DeregisterOverlay(CBufferedWnd* gone) override
    {
        if (gone == overlay)
            overlay = nullptr;
    }
    void InvalidateFromChild(CBufferedWnd*) override {}

    // Creates the window, fills its own bitmaps and joins owner when given.
    void show(CWnd* parent, const CRect& rect, CBufferedWnd* owner = nullptr)
    {
        ASSERT_TRUE(Create(WS_CHILD | WS_VISIBLE, 0, parent, rect, 1, L""));
        CallOnPaint();
        reads = 0;
        if (owner) {
            overlay = owner;
            owner->RegisterOverlay(this);
        }
    }

    COLORREF colour;
    bool shaped;
    bool recordable;
    int reads = 0;
    CBufferedWnd* overlay = nullptr;
};

class TestOverlay : public COverlay {
public:
    using COverlay::Elements;
    using COverlay::FirstDirty;
    ~TestOverlay() override
    {
        CDisplay::SetOverlay(nullptr);
    }
    // Deletes itself only when made with new.
    void PostNcDestroy() override {}
};

inline bool bitAt(const CBitmap& bitmap, int x, int y)
{
    return bitmap.GetSafeHandle()->bit(x, y);
}

// A memory context over a bitmap of its own.
class Canvas {
public:
    Canvas(int width, int height, int bits = 32)
    {
        bitmap.CreateBitmap(width, height, 1, bits, nullptr);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }
    CBitmap bitmap;
    CDC dc;
};

} // namespace display_test
