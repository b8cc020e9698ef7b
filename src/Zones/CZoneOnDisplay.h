#pragma once

#include "Zones/CZone.h"

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/UPoint.h"

#include <vector>

// The base of the zones drawn over the ultrasound image. It keeps a snapshot
// of the image geometry, refreshed on every update, and converts between
// ultrasound space (element units by samples), line space and the pixels
// of the zone. Rectangles in ultrasound space are edited by handles: under
// direct pointing 0 the centre and 1 to 4 the corners top-left, top-right,
// bottom-left, bottom-right; under the trackball 0 moves (top-left point)
// and 1 resizes (bottom-right point). Flip bit 0 mirrors, bit 1 turns the
// image upside down.
class CZoneOnDisplay : public CZone {
public:
    explicit CZoneOnDisplay(const ZoneInfo& info);

    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    // The rectangle's left and right from element units to lines of the
    // density (128 elements without a probe).
    static void ConvertRectToLines(const CRect& rect, int lineDensity, CRect& lines);
    // The element count of the current probe, 128 without one.
    static int ElementCount();
    static bool IsRectHandleAvailable(int handle);

    // Moves the handle of rect (vertical unit: samples at samplingFrequency)
    // to the client point, inside the B image. False, rect unchanged, for a
    // sampling frequency of 0 or an empty lock rectangle under the trackball.
    bool MoveRectHandle(int handle, int samplingFrequency, int deviationAngle, CPoint point, CRect& rect,
                        int minWidth, int minHeight, int flip);
    // The screen point at which the mouse holds the handle; false, point
    // unchanged, for a sampling frequency of 0.
    bool GetRectHandlePoint(int handle, const CRect& rect, int samplingFrequency, int deviationAngle,
                            CPoint& point, int minWidth, int minHeight, int flip);

    int GetHDZoomOffset() const { return m_hdZoomOffset; }
    const CRect& GetBImageRect() const { return m_bImageRect; }
    const CRect& GetBLinesRect() const { return m_bLinesRect; }
    const CRect& GetColorImageRect() const { return m_colorImageRect; }
    const CRect& GetColorLinesRect() const { return m_colorLinesRect; }

protected:
    void UpdateZone(bool force) override;

    // The B image's top and bottom in samples at the frequency; false when
    // the frequency is 0.
    bool ImageSampleBounds(int samplingFrequency, int& topSample, int& bottomSample) const;
    // The pixel of an element position and sample in this zone, flips included.
    UPoint PixelOf(int position, int sample, int samplingFrequency, int deviationAngle, int flip) const;
    // The pixel of a line (of lineCount) and sample in this zone.
    UPoint PixelOfLine(int line, int sample, int samplingFrequency, int deviationAngle, int lineCount,
                       int flip) const;
    void ClientToMain(POINT& point) const;
    // The zone rectangle in screen coordinates, for clipping the cursor.
    CRect ScreenZoneRect() const;
    // True without system variables, as nothing else is going on then.
    static bool UserModeImaging();
    // The current imaging mode; B without mode variables.
    static int CurrentMode();
    static bool IsPhasedArray() { return m_probe && m_probe->isPhasedArray(); }
    static void MainToScreen(POINT& point);

    int m_bSamplingFreq = 0;
    int m_probeExtensionAngle = 0;
    int m_colorDeviationAngle = 0;
    int m_colorLineDensity = 0;
    int m_colorSamplingFreq = 0;
    int m_bDeviationAngle = 0;
    int m_bLineDensity = 0;
    UPoint m_microns{0, 0};
    UPoint m_origin{0, 0};
    int m_soundVelocity = 1540;
    int m_hdZoomOffset = 0;
    bool m_hdZoomOn = false;
    CRect m_colorImageRect;
    CRect m_colorLinesRect;
    CRect m_bImageRect;
    CRect m_bLinesRect;

private:
    // The allowed range of a trackball handle's point.
    CRect TrackballRange(int handle, const CRect& rect, int minWidth, int minHeight, int bottomSample) const;
};
