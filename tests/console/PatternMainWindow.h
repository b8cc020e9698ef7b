#pragma once

#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWnd.h"
#include "platformgui/QtTestApp.h"

#include <QColor>

// A main window whose client pixel (x, y) has red x, green y and blue 7
// (modulo 256), so that a copied pixel tells where it came from.
class PatternMainWindow : public CWnd {
public:
    PatternMainWindow()
    {
        CreateEx(0, nullptr, L"main", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
        runQtUntil([&] { return m_painted; });
    }
    ~PatternMainWindow() override { DestroyWindow(); }

    static QRgb colourAt(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, 7) & 0xFFFFFF; }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                dc.SetPixel(x, y, RGB(x & 0xFF, y & 0xFF, 7));
        m_painted = true;
    }

private:
    bool m_painted = false;
};
