#pragma once

#include "Measurements/CDopplerTrace.h"
#include "Measurements/CaliperPairTool.h"

#include <functional>
#include <initializer_list>

// What the spectrum trace tools share: the analysis of their envelope
// scaled by the Doppler display, its eleven results, and the arrows at the
// analysed cycle's peak, minimum and end.
class DopplerTraceTool : public CaliperPairTool {
public:
    static constexpr int kNoMarker = -1;

    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

    int GetPeakMarker() const { return m_peakMarker; }
    int GetMinimumMarker() const { return m_minimumMarker; }
    int GetEndMarker() const { return m_endMarker; }

    // A triangle pointing down at (x, y) from above, or up at it from below.
    static void DrawMarkerArrow(CDC* dc, int x, int y, bool down, int tip, int base);

protected:
    static constexpr int kSmallTip = 3;
    static constexpr int kSmallBase = 10;
    static constexpr int kLargeTip = 7;
    static constexpr int kLargeBase = 14;

    // The display's baseline, FFT size, velocity per bin and line period.
    void ScaleTrace(CDopplerTrace& trace) const;
    // Scales and analyses the trace and publishes cycle 0 (velocities as
    // magnitudes when asked), or withdraws every result when there is none.
    void PublishTraceResults(CDopplerTrace& trace, bool magnitudes);
    // One result of the cycle in its stored unit, in single precision.
    static CValue TraceResult(const CDopplerTrace& trace, int cycle, const std::wstring& name, bool magnitudes);
    void RemoveResults(std::initializer_list<const wchar_t*> names);
    void SetMarkers(const CDopplerTrace& trace, int cycle);
    void ClearMarkers();
    // The small or large arrows at the markers; the row of a column comes
    // from the tool's line, columns count from the first, and a marker at or
    // past the end column is left out.
    void DrawMarkers(CDC* dc, int firstColumn, int endColumn, const std::function<int(int)>& rowAt,
                     bool large) const;

    // The display row of an envelope byte over a spectrum of that height;
    // the caller makes sure that an FFT size is known.
    static int EnvelopeRow(unsigned char bin, int height);
    // The trace data's envelope (data set 2) when there is one.
    const unsigned char* Envelope() const;

    // A drawn line sampled once per column, each row turned into an FFT bin
    // on a spectrum that fills the client height; false, adding nothing,
    // without a height.
    static bool SampleLine(const std::vector<UPoint>& line, CDopplerTrace& trace, int clientHeight);
    // The drawn line's row at a column; -1 for a line of fewer than two points.
    static int RowAt(const std::vector<UPoint>& line, int column);

    int m_peakMarker = kNoMarker;
    int m_minimumMarker = kNoMarker;
    int m_endMarker = kNoMarker;
};
