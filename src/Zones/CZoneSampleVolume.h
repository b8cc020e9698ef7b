#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"
#include "platform/gui/CFont.h"

#include <cstdint>
#include <string>

// The Doppler line (zone type 11) or the M line (type 12) over the B image
// with its sample volume: a dotted line along the steered direction, the
// gate marks, the angle-correction marks, virtual gates, the vector-Doppler
// arrow and a label. Shown and hidden by the line commands, placed by the
// pointer, trackball or precision mouse, kept inside the image and the
// colour box; "Line position" and "SV Start" are written on commit.
// Positions: element units across, B samples down; "SV Start", "SV Size"
// and the virtual gates' start and spacing in microns.
class CZoneSampleVolume : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr std::uintptr_t kCommitTimer = 1;
    // What the host's main window hears instead when the line goes straight to its mode.
    static constexpr UINT kMainWindowCommand = WM_APP + 2;
    static constexpr int kDirectM = 9;
    static constexpr int kDirectDoppler = 11;

    explicit CZoneSampleVolume(const ZoneInfo& info);
    ~CZoneSampleVolume() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    bool CenterSVinColorRect();
    // Commits the gate: "SV Start" and "Line position" in one change set.
    bool UpdatePositions();
    // Moves the gate's centre to the depth (microns) and writes "SV Start".
    bool UpdatePositions(int depth);
    void UpdateFocus();
    int GetPreMode() const { return m_preMode; }
    void SetPreMode(int mode) { m_preMode = mode; }
    int MaximizeGateSize();
    void PlaceLine(CPoint point);
    void ChangeSV(int direction);
    // The gate length of n samples in whole units of the clock periods per
    // sample at the frequency; n itself when a sample is shorter than a period.
    static int QuantiseGate(int samples, int clock, int samplingFrequency, int unit);
    static POINT CreateOrthVector(POINT first, POINT second, int length);
    static double GetDistance(double x1, double y1, double x2, double y2);
    static double GetSlope(double x1, double y1, double x2, double y2);
    // 0 the x step, 1 the diagonal step, 2 the y step.
    static int GetBestSlope(double target, double xSlope, double diagonalSlope, double ySlope);
    // The pixels of the digital line from start to end that lie closer than
    // radius to the centre point.
    static std::vector<POINT> CustomLinePixels(POINT start, POINT end, POINT centre, double radius);
    // The on-screen angle of the line in degrees, from vertical.
    double GetSVLineAngle() const;
    std::wstring LabelText() const;

    int GetLinePosition() const { return m_linePosition; }
    int GetGateStart() const { return m_gateStart; }
    int GetGateSamples() const { return m_gateSamples; }
    int GetActiveMode() const { return m_activeMode; }
    bool IsDragging() const { return m_dragging; }
    bool IsCommitPending() const { return m_commitTimer != 0; }

protected:
    int OnCreate() override;
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    bool IsDopplerLine() const { return m_info.type == ZONE_SAMPLE_VOLUME_DOPPLER; }
    bool CheckSVImageRect(int previousBottom);
    bool CheckSVColorBox();
    void UpdateColorRect();
    void CheckSector(CPoint point);
    void Activate(int mode, bool angleEnabled, bool gateVisible);
    void Deactivate(int mode, bool gateVisible);
    bool ShownFor(int mode) const;
    void StepAndReread(const char* id, bool up, long value);
    CRect GateRect() const;
    double SampleSize() const;
    double ColorScale() const;
    void DrawAll(CDC* dc, bool mask);
    void DrawDottedLine(CDC* dc, COLORREF colour, int angle, int fromMicrons, int toMicrons);
    POINT DrawBars(CDC* dc, int start, int length);
    void DrawCorrectionMarks(CDC* dc, bool mask);
    void DrawVectorArrow(CDC* dc, bool mask);
    POINT GatePoint(int sample) const;

    int m_colorPosX = 0;
    int m_colorPosY = 0;
    int m_flip = 0;
    int m_lineAngle = -1;
    int m_correctionAngle = 0;
    int m_gateSamples = 0;
    int m_rfDecimation = 1;
    int m_svSize = 0;
    int m_svStart = 0;
    int m_gateStart = 0;
    int m_virtualGates = 0;
    int m_virtualGateSpacing = 0;
    int m_virtualGateStart = 0;
    int m_virtualGateStartSamples = 0;
    int m_virtualGateSpacingSamples = 0;
    int m_linePosition = 0;
    int m_modeUpdate = -1;
    std::uintptr_t m_commitTimer = 0;
    CFont m_labelFont;
    bool m_dragging = false;
    int m_activeMode = 28;
    int m_preMode = 0;
    int m_sector = 100;
    int m_lineDotSpacing = 2500;
    COLORREF m_lineColor = RGB(230, 230, 230);
};
