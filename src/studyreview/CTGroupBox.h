#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/gui/CButton.h"

// A group box that paints itself: a background colour, the etched or flat
// frame with the title in its top line, and two extra text lines inside.
// The owner writes the three members directly.
class CTGroupBox : public CButton {
public:
    CString m_line1;
    CString m_line2;
    unsigned long m_bkColor = 0x00280000;

    // The frame rectangle after the extended styles' edges, in client
    // coordinates, as painting lays it out.
    CRect FrameRect() const;

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
};
