#pragma once

#include "Zones/CZoneOnDisplay.h"

#include <vector>

// The depth band on which the opto-acoustic image is focused: an arrowhead
// at the zone's left edge at either edge of the band and, while the focus
// lines are on, a dotted line across the B image at both depths. The zone
// reads the band and switches the lines on and off by a console action.
class CZoneOAFocus : public CZoneOnDisplay {
public:
    static constexpr COLORREF kArrowFill = RGB(96, 164, 143);
    static constexpr COLORREF kArrowFirstEdge = RGB(200, 0, 100);
    static constexpr COLORREF kArrowSecondEdge = RGB(250, 0, 150);
    static constexpr COLORREF kDotColour = RGB(0, 150, 150);

    explicit CZoneOAFocus(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    // The client rows of the band's edges: the distances from the
    // transducer face placed below the origin row, turned over with the
    // image. False while the vertical scale is 0.
    bool FocusRows(int& upper, int& lower) const;
    int GetFocusOn() const { return m_focusOn; }

protected:
    void UpdateZone(bool force) override;

private:
    int UpperFocusPixels() const;
    int LowerFocusPixels() const;
    int ToRow(int pixels) const;
    void DrawItems(CDC* dc, bool mask);
    void DrawFocusMarker(CDC* dc, int y, bool mask);
    void DrawHorizontalLines(CDC* dc, int upper, int lower);

    int m_flip = 0;
    int m_focusDepth = 0;
    int m_focusHeight = 0;
    int m_focusOn = 0;
};
