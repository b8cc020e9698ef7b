#pragma once

#include "Zones/CZone.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CFont.h"

#include <string>

class MapCollection;

// The colour map bar of the colour Doppler modes, with the velocities of
// its two ends in the velocity and TDI modes. The operator steps the map
// and switches the directional power or velocity variance maps.
class CZoneColorMap : public CZone {
public:
    enum ColorMode { kPower = 0, kVelocity = 1, kTdi = 2, kBfi = 3 };

    explicit CZoneColorMap(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    void GetDefaultRect(CRect* rect) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    // The labels of the bar's top and bottom, as Draw writes them.
    const std::wstring& GetTopText() const { return m_topText; }
    const std::wstring& GetBottomText() const { return m_bottomText; }
    // Where the bar lies in the client area; empty before an update.
    const CRect& GetBarRect() const { return m_barRect; }
    int GetMapID() const { return m_mapId; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;

private:
    // The variable holding the map of the current mode.
    const char* MapVariable() const;
    // The maps of the current mode; publishes the mode's toggle on the way.
    const MapCollection& ChooseMaps() const;
    bool HasVelocities() const { return m_colorMode != kPower && m_colorMode != kBfi; }
    void ComputeVelocityTexts(int baseline);
    static std::wstring VelocityText(double velocity);

    CBitmap m_bar;
    CRect m_barRect;
    std::wstring m_topText;
    std::wstring m_bottomText;
    CFont m_textFont;
    CBrush m_background;
    int m_colorMode = -1;
    bool m_directionalPower = false;
    bool m_velocityVariance = false;
    int m_mapId = 0;
    int m_prp = 0;
    int m_colorFreq = 0;
    bool m_invert = false;
};
