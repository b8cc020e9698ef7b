#pragma once

#include "Zones/CZone.h"

#include "imgchain/LogCompression.h"

// The log-compression curve of the B image: the output level over the
// input magnitude, on a linear or a logarithmic input axis that a click
// switches.
class CZoneLogComp : public CZone {
public:
    static constexpr COLORREF kDefaultColor = 0x4F4F4F;
    static constexpr COLORREF kTextColor = 0xC8C8C8;

    explicit CZoneLogComp(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    int IsRectMask() override { return 1; }
    void MouseChangeVariableValueRelease(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    bool IsLinearInput() const { return m_linearInput; }
    const LogCompression& GetLogCompression() const { return m_logComp; }
    // The input index drawn at column x of a plot w columns wide.
    int InputIndexAt(int x, int w) const;

protected:
    void UpdateZone(bool force) override;

private:
    // One axis tick: the bar at column x and, unless empty, its label centred on it.
    void DrawTick(CDC* dc, int x, int textHeight, const std::wstring& label);

    COLORREF m_borderColor = kDefaultColor;
    COLORREF m_lineColor = kDefaultColor;
    LogCompression m_logComp;
    bool m_linearInput = true;
};
