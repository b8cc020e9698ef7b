#pragma once

#include "Measurements/CMeasurement.h"

class CWnd;

// The two-caliper placement of the sweep and Doppler tools: the first
// movement creates caliper 0 under the pointer, a trigger adds caliper 1 and
// hands it the pointer, later triggers pass the pointer between the two, and
// a trigger after a finish picks up the nearest caliper again.
class CaliperPairTool : public CMeasurement {
public:
    void Move(const UPoint& point) override;
    void Trigger() override;
    bool IsComplete() const override { return GetCaliperCount() >= 2; }
    bool Is2DMmt() const override { return false; }

protected:
    // Null without a zone window.
    CWnd* Zone() const;
    // False without a zone window.
    bool ClientRect(CRect& client) const;
    // 0 without a zone window.
    int ClientHeight() const;
    // The point moved onto the top edge of the client area, where only the
    // column counts.
    UPoint OnTopEdge(const UPoint& point) const;
    // A dotted vertical line through the column across the client area.
    void DrawColumnLine(CDC* dc, int column, bool mask);
    // A "move" element of an action list, to the point.
    static void AppendMove(kvzXMLNode& parent, const UPoint& point);
    // Caliper 0 by the placement's first point; the pointer stays there.
    void PlaceFirst(const UPoint& point);
    // The tag by which a formula refers to this tool's result of the item
    // (by the item's name) in the unit.
    std::wstring OwnTag(const std::wstring& itemName, CValue::UnitType unit) const;
    // The sweep time of a number of display columns at the zone's line
    // repetition period, in seconds (single precision).
    float ColumnsToSeconds(int columns) const;
    // A result that the formula engine evaluates over this tool's results.
    CValueVariant Formula(const std::wstring& name, const std::wstring& text, CValue::UnitType unit) const;
};
