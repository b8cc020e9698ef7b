#pragma once

#include "Zones/CZone.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CBrush.h"

#include <vector>

// The opto-acoustic colour map as a bar beside the image, stretched over the
// zone between margins of 15 pixels, chosen by "Map ID" from the image
// chain's opto-acoustic map set; the console and the wheel step to the next
// or previous map, wrapping at either end and at a gap in the ids.
class CZoneOAMap : public CZone {
public:
    static constexpr int kMargin = 15;

    explicit CZoneOAMap(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    void GetDefaultRect(CRect* rect) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    int GetMapID() const { return m_mapId; }
    // Null until an update found a map.
    const CBitmap& GetBar() const { return m_bar; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;

private:
    void StepMap(bool next);

    CBitmap m_bar;
    int m_mapId = 0;
    CBrush m_background;
};
