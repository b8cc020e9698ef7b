#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "platform/OaLinkRecords.h"

#include <cstdint>
#include <mutex>
#include <string>

// The laser system's readings and switch states as seventeen lines of
// fixed-pitch text over the image, while the mode variable "oa-tech mode" is
// on. The record comes from the status zone's system-information signal on
// the controller's thread; the zone copies it under its lock, which the
// drawing takes too, and repaints on its own thread.
class CZoneOATechInfo : public CZoneOnDisplay {
public:
    // A new record waits to be shown.
    static constexpr UINT kRecordMessage = WM_APP + 5020;
    static constexpr COLORREF kTextColour = RGB(110, 183, 224);

    explicit CZoneOATechInfo(const ZoneInfo& info);

    // Any thread; the record need live only during the call. Null is ignored.
    void slotOALaserSystemInfo(const oaSystemInfo* info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }

    // The lines as the drawing formats them from the last record.
    std::wstring FormatTechInfo() const;
    int GetTechMode() const { return m_techMode; }

protected:
    void UpdateZone(bool force) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;

private:
    struct Copy {
        std::int32_t header = 0;
        float energyShort = 0;
        float energyLong = 0;
        float temperature = 0;
        float waterFlow = 0;
        std::uint32_t pulsesShort = 0;
        std::uint32_t pulsesLong = 0;
        std::int16_t interlocks = 0;
        std::int16_t flowSwitch = 0;
        std::int16_t thermalSwitch = 0;
        std::int16_t shutterOpen = 0;
        std::int16_t pedalOpen = 0;
        std::int16_t pedalClosed = 0;
        std::int16_t levelSwitch = 0;
        float gain = 0;
        float attenuatorShort = 0;
        float attenuatorLong = 0;
        std::string laserState;
        std::int32_t further32 = 0;
        std::int16_t further16 = 0;
    };

    void DrawTechInfo(CDC* dc, int unused);

    int m_techMode = 0;
    mutable std::mutex m_lock;
    Copy m_copy;
    // Where the controller's thread posts; null while there is no window.
    HWND m_recordWindow = nullptr;
};
