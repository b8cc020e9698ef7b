#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "platform/gui/GdiplusBitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The zone over the B image that shows and edits the transmit focus and the
// image's framing: the depth scale, the focus markers, the scan direction,
// the central line, the Brilvo mark, the notice and, while steering a
// phased array, the sector edges. It carries the console's focus, depth,
// sector, steering, mirror, flip and zoom commands; the wheel changes the
// focus count over the marker band, a drag pans the zoomed image or steers.
class CZoneFocus : public CZoneOnDisplay {
public:
    static constexpr std::uintptr_t kSteerTimer = 1;
    static constexpr int kMarkerBand = 30;

    // A depth marker as last drawn: its depth, its pixel and its label
    // (empty for a dot).
    struct DepthMarker {
        int depth;
        CPoint at;
        std::wstring label;
    };

    explicit CZoneFocus(const ZoneInfo& info);
    ~CZoneFocus() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void UpdateActiveRgn(CRgn* rgn) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void WheelChangeVariableValue(int delta) override;
    void MouseMove(CPoint point) override;
    void MouseLeave() override { m_overMarkerBand = false; }
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    bool HasPropertiesDlg() override { return true; }
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool CanAutoLock() override;
    bool GetLockPosition(CPoint& point) override;

    void OnChangePreset(const PresetUtility::PresetAssignment& preset) override;
    void OnReleaseMouse() override;
    void SetLock(int method) override;
    bool HasBackgroundPoint() const override;

    static int m_adjustFocusPosition;
    static void ToggleAdjustFocusPosition() { m_adjustFocusPosition = !m_adjustFocusPosition; }

    // The focal points in microns, centred on the depth.
    static std::vector<int> GetFocusDistances(int count, int depth, int span);
    // Whether the set fits the image; moves or reduces it in the arguments
    // and, with commit, writes the adjusted set.
    bool CheckFocusMarkers(bool commit, int& count, int& depth, int span);
    bool CheckFocusSpan(int span);
    void FocusDepth(bool deeper);
    void FocusSpan(bool wider);
    void FocusMarker(bool more);
    void FocusOrigin();
    void SizeImage();
    void CheckDeviationAngle();
    void UpdateDeviation();
    // Shows the sector edges from now on.
    void ShowSectorLines();

    bool IsZoomOn() const;
    bool ZoneLive() const { return m_activationMatch; }
    int GetLockMode() const { return m_lockMode; }
    int GetFocalFunction() const { return m_focalFunction; }
    int GetBDeviationAngle() const { return m_bDeviationAngle; }
    double GetFocusDepthRatio() const { return m_focusDepthRatio; }
    double GetFocusSpanRatio() const { return m_focusSpanRatio; }
    bool IsSteerTimerRunning() const { return m_steerTimer != 0; }
    const CRect& GetMarkerBand() const { return m_markerBand; }
    const std::vector<DepthMarker>& GetDepthMarkers() const { return m_depthMarkers; }
    const std::wstring& GetNoticeText() const { return m_noticeText; }
    CPoint GetScanIndicatorPos() const { return m_scanIndicatorPos; }
    CPoint GetBrilvoPos() const { return m_brilvoPos; }
    bool ShowsSectorLines() const { return m_showSectorLines; }

protected:
    int OnCreate() override;
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    void ReadProfile();
    void UpdateMarkerBand();
    void UpdateFocusSpan();
    void PublishTexts();
    void UpdateHDZoomEnable();
    void UpdateZoomText();
    void FollowFocus();
    void ZoomChanged(int previousZoom);
    void StepDeviation(bool up, long value);
    void WriteFocusSet(const char* first, int firstValue, const char* second, int secondValue);
    int FocusLockMode() const;
    bool SteeringAllowed() const;
    void PanBy(CPoint point);
    void SteerTo(CPoint point);
    void GetZoomConstraints(int& cx, int& cy) const;
    void CheckZoomOffsets();
    void ClipZoomCursor();
    void PutCursorAtClient(CPoint point);
    void DepthRange(int& low, int& high) const;

    // Drawing; mask draws the same marks in black.
    void DrawItems(CDC* dc, bool mask);
    void DrawDistanceMarkers(CDC* dc, bool mask);
    void DrawFocusMarkers(CDC* dc, bool mask);
    void DrawHorizontalMarkers(CDC* dc, bool mask);
    void DrawScanIndicator(CDC* dc, bool mask);
    void DrawCentralLine(CDC* dc, bool mask);
    void DrawBrilvo(CDC* dc, bool mask);
    void DrawNotice(CDC* dc, bool mask);
    void DrawSectorLines(CDC* dc, bool mask);
    void DrawImageAt(CDC* dc, bool mask, const Gdiplus::Bitmap& image, CPoint at, bool mirror, bool upsideDown);

    bool m_showSectorLines = false;
    std::unique_ptr<Gdiplus::Bitmap> m_scanImage;
    std::unique_ptr<Gdiplus::Bitmap> m_brilvoImage;
    int m_sectorSize = -1;
    int m_flip = 0;
    COLORREF m_distanceMarkerColor = RGB(255, 255, 255);
    int m_focusDepth = 30000;
    int m_focusSpan = 5000;
    int m_focusCount = 1;
    int m_focalFunction = 0;
    double m_focusDepthRatio = 0.0;
    double m_focusSpanRatio = 0.0;
    CRect m_markerBand;
    int m_markerSide = 0;
    int m_accumulator = -1;
    int m_pulseIndexA = -1;
    int m_pulseIndexB = -1;
    int m_imageDepth = -1;
    std::uintptr_t m_steerTimer = 0;
    bool m_overMarkerBand = false;
    int m_userZoom = -1;
    UPoint m_zoomOffset{-1, -1};
    POINT m_zoomAnchor{0, 0};
    POINT m_lastDrag{0, 0};
    int m_lockMode = -1;
    CRect m_roi;
    bool m_drawDepthScale = true;
    int m_focusBlendLength = -1;
    int m_focusCountInB = -1;
    bool m_drawDepth = false;
    bool m_drawVerticalLine = false;
    bool m_verticalLineAvailable = false;
    int m_verticalLineDotSpace = 2500;
    COLORREF m_verticalLineColor = RGB(0, 139, 0);
    int m_brilvoSide = -1;
    bool m_compBrilvo = false;

    std::vector<DepthMarker> m_depthMarkers;
    std::wstring m_noticeText;
    CPoint m_scanIndicatorPos{-1, -1};
    CPoint m_brilvoPos{-1, -1};
};
