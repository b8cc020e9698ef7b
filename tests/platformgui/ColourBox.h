#pragma once

#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWnd.h"

// A window that paints itself in one colour, so that a grab of its parent
// shows where it lies and what of it shows.
class ColourBox : public CWnd {
public:
    explicit ColourBox(COLORREF colour) : m_colour(colour) {}

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, m_colour);
    }

private:
    COLORREF m_colour;
};
