#pragma once

#include "Zones/CZone.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CFont.h"

// The colour bar of the elastography image from soft to hard, with the two
// strain thresholds as a dotted box. The operator cycles through the maps.
class CZoneElastoMap : public CZone {
public:
    // The dotted threshold box's colour.
    static constexpr COLORREF kThresholdColor = 0x19FFFF;

    explicit CZoneElastoMap(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    void GetDefaultRect(CRect* rect) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    int GetMapID() const { return m_mapId; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;

private:
    // Writes the next or the previous map of the set, going round at the ends.
    void StepMap(bool next);

    CBitmap m_bar;
    CFont m_textFont;
    CBrush m_background;
    int m_mapId = 0;
    int m_thresh1 = 0;
    int m_thresh2 = 0;
};
