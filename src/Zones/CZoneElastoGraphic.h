#pragma once

#include "Zones/CZone.h"

#include <cstdint>

// A live indicator of the elastography compression quality, polled from the
// elastography library every 50 ms on the zone's window timer and drawn in
// one of five styles that the operator cycles with the wheel.
class CZoneElastoGraphic : public CZone {
public:
    static constexpr std::uintptr_t kPollTimer = 0;
    static constexpr unsigned kPollPeriodMs = 50;
    static constexpr int kStyleCount = 5;

    explicit CZoneElastoGraphic(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void WheelChangeVariableValue(int delta) override;

    int GetStyle() const { return m_style; }
    // The compression last taken from the library; -1 before the first poll.
    int GetCompression() const { return m_compression; }

protected:
    int OnCreate() override;
    void OnTimer(std::uintptr_t id) override;
    void OnDestroy() override;

private:
    void DrawBars(CDC* dc, int w, int h);
    void DrawColumns(CDC* dc, int w, int h);
    void DrawDial(CDC* dc, int w, int h);
    void DrawSpring(CDC* dc, int w, int h);
    void DrawLevel(CDC* dc, int w, int h);
    // The step j of six (0 the highest) is lit at the current compression.
    bool StepLit(int j) const;

    std::int32_t m_style = 0;
    std::int32_t m_compression = -1;
};
