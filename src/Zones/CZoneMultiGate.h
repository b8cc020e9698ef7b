#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "foundation/CriticalSection.h"
#include "sysutil/MemoryBlock.h"
#include "sysutil/MultiGateHandler.h"

#include <array>

// The multi-gate pulsed-wave image over the B image: 8-bit values drawn in
// velocity colours as a strip along the steered Doppler line, its rows
// spread from the gate's start to its end. Images arrive on the image
// chain's thread; the zone converts them under its lock and repaints on
// the GUI thread. The zone receives images from the creation of its window
// to its destruction.
class CZoneMultiGate : public CZoneOnDisplay, public MultiGateHandler {
public:
    static constexpr UINT kImageMessage = WM_USER + 5;

    explicit CZoneMultiGate(const ZoneInfo& info);
    ~CZoneMultiGate() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    // Any thread: dropped while the zone has no window.
    void OnImage(const unsigned char* data, int width, int height) override;

    int GetGateStart() const { return m_gateStart; }
    int GetGateSamples() const { return m_gateSamples; }
    COLORREF GetPaletteEntry(int value) const;

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawStrip(CDC* dc, bool mask);
    void LoadPalette(int mapId);

    CriticalSection m_imageLock;
    MemoryBlock m_image;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    // Where images are announced; guarded by the lock, cleared as the window goes.
    HWND m_imageWindow = nullptr;
    int m_flip = 0;
    int m_lineAngle = 0;
    int m_gateSamples = 0;
    int m_svSize = 0;
    int m_svStart = 0;
    int m_gateStart = 0;
    int m_linePosition = 0;
    int m_baseline = 0;
    int m_widthRatio = 0;
    int m_mapId = -1;
    std::array<COLORREF, 256> m_palette{};
};
