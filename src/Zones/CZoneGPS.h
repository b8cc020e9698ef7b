#pragma once

#include "Zones/CZoneOnDisplay.h"
#include "Zones/GpsCalibrationOverrides.h"
#include "Zones/GpsMarkStyle.h"
#include "Zones/GpsSampleWindow.h"
#include "Zones/GpsUpdateRelay.h"

#include "Measurements/IMmtConsumer.h"
#include "commonui/IStateChangeConsumer.h"
#include "foundation/CEntity.h"
#include "foundation/CriticalSection.h"
#include "gps/CGpsMark.h"
#include "gps/CNeedleCalibration.h"
#include "gps/Params.h"
#include "platform/gui/CFont.h"
#include "sysutil/IVisibilitee.h"
#include "sysutil/XVector3by1.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IOrganRegister;

namespace kvz::gps {
class Dll;
}

// Electromagnetic needle and probe tracking over the live image: the needle
// with its crossing of the image plane and a side view, the sensor quality,
// the marks placed in tracker space and the organ registration points, and
// the probe and needle calibration procedures.
class CZoneGPS : public CZoneOnDisplay,
                 public ISystemStateConsumer,
                 public IUserModeConsumer,
                 public IMmtConsumer,
                 public IVisibilitee {
public:
    static constexpr UINT kSaveCalibrationMessage = 99;
    static constexpr UINT kTrackingMessage = GpsUpdateRelay::kTrackingMessage;
    // wParam of WM_APP + 2 to the main window: an organ registration ended.
    static constexpr WPARAM kRegistrationEnded = 6;
    // The start hint holds the other hints back this long.
    static constexpr std::uintptr_t kHintTimer = 2;
    static constexpr UINT kHintMilliseconds = 10000;
    static constexpr int kProbeCalibSamples = 12;
    static constexpr int kNeedleTipSamples = 30;
    // The system state on which the registration goes into the study.
    static constexpr int kStoreOrganState = 16;
    // The feature's profile values.
    static constexpr const wchar_t* kProfileSection = L"Settings\\GPSTracking";
    static int Setting(const wchar_t* name, int fallback);

    explicit CZoneGPS(const ZoneInfo& info);
    ~CZoneGPS() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    void OnStateChange(ESystemStateChange code, bool on) override;
    void OnStateChange(UserMode mode, UserModeParam param) override;
    bool ConsumePoint(int, int) override { return false; }
    void OnCaliperPoint(int x, int y) override;
    VisiContext GetContext() override { return VISI_CONTEXT_TOUCHSCREEN; }
    void OnVisibilityUpdate(bool shown, const URect& rect) override;

    // Takes a filtered tracking record to draw from, as a tracking update does.
    void ApplyRecord(const GpsSampleWindow::Result& record);

    bool IsNeedleInPlane() const;
    bool IsNeedleNearPlane() const;
    bool IsNeedleOffView() const;

    // A zone pixel as image millimetres: first the depth, then the lateral
    // position, after the image flip.
    std::pair<double, double> GetUSPoint(int x, int y, bool log) const;
    CGpsMark GetGpsPoint(int x, int y, int index, bool log) const;
    CGpsMark GetGpsPointByMarkedProbe(int x, int y, bool log) const;

    // The probe's sensor port from the profile: 0, 1 or -1.
    int FindProbePort() const;
    // The probe port is in use and its sensor gives a position.
    bool HasProbeSensorSignal() const;
    // Under the needle lock: the selected needle lies within the list.
    bool HasValidNeedle() const;
    // The configuration pass: ports, drawing switches, then the calibrations
    // unless the image is frozen. True when a usable needle was selected.
    bool ApplyTrackingConfig();
    // The probe and needle calibrations from the files, handed to the tracker.
    bool LoadParams();

    bool CheckRegistrationDone();
    void ResetMarks(IOrganRegister* locator);
    bool ValidateFiducial();
    void SetBlockerRect(const CRect& screen);
    void StoreOrganToStudy(const std::wstring& studyFolder);
    CEntity GetLastOrganEntry() const;

    // The state of the procedures, as the status text shows it.
    bool IsActive() const { return m_bActive; }
    bool IsMarking() const { return m_bMarking; }
    bool IsOrganRegistering() const { return m_bOrganRegistering; }
    bool IsHistoryLoaded() const { return m_bHistoryLoaded; }
    bool IsProbeCalibrating() const { return m_bProbeCalibrating; }
    bool IsNeedleCalibrating() const { return m_bNeedleCalibrating; }
    bool HasCustomNeedle() const { return m_bCustomNeedle; }
    // A probe calibration of "probes.xml" matched the probe and its sensor.
    bool HasProbeCalibration() const { return m_bProbeCalibration; }
    double GreenMarkDistance() const { return m_greenMarkDist; }
    // The start hint is on screen and holds the other hints back.
    bool AreHintsHeld() const { return m_bHintsHeld; }
    const GpsCalibrationOverrides& CalibrationOverrides() const { return m_calibOverrides; }
    int CalibrationSamples() const { return m_calibSamples; }
    int NeedleCaliPhase() const { return m_needleCaliPhase; }
    int NeedlePort() const { return m_needlePort; }
    const CRect& DrawArea() const { return m_drawArea; }
    const CRect& BlockedRect() const { return m_rBlocked; }
    CPoint IntersectionPoint() const { return m_intersectionPt; }
    CPoint TipPoint() const { return m_tipPt; }
    // The status text drawn last; empty when none was.
    const std::wstring& StatusText() const { return m_statusText; }

protected:
    void UpdateZone(bool force) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Where the tracker puts a mark: image millimetres, the zone pixel and
    // the signed distance to the image plane in millimetres.
    struct TrackedPoint {
        UPoint us;
        CPoint pixel;
        double distance = 0;
    };
    struct MarkProfile {
        GpsMarkStyle::Depths depths;
        bool scaleBrightness = false;
        bool fadeOut = true;
        bool sameSize = false;
    };

    // The tracker's updates reach this window, on the tracker object there is now.
    void InstallRelay();
    void ActivateGPS();
    void DeactivateGPS();
    // The image's width and depth in millimetres, for the tracker's transform.
    void SetImageDimension() const;
    void ReadTrackingVariables();
    // Enable, visible and check of the zone itself.
    void PublishTrackingState(bool on);
    // The sensor needs offsets entered by hand and none are stored.
    void AskForSensorOffsets(int serial);
    void ShowStartHint();
    void OnHintTimer();
    // The needle on the other port, when that one carries an active needle.
    void SwitchNeedlePort(int from, int to);
    void LoadNeedleCalibrations();
    void OnTrackingMessage();
    void OnSaveCalibration();
    void ComputeNeedlePixels();
    const CNeedleCalibration* SelectedNeedle() const;
    bool IsConvex() const;
    bool IsLinear() const;

    // Drawing.
    void DrawOverlay(CDC* dc, bool mask);
    void DrawIntersection(CDC* dc, bool mask);
    void DrawNeedleText(CDC* dc, bool mask);
    void DrawNeedle(CDC* dc, bool mask);
    void DrawSideBars(CDC* dc, bool mask);
    void DrawQualityMeter(CDC* dc, bool mask);
    void DrawProbeHead(CDC* dc, bool mask);
    void DrawSideView(CDC* dc, bool mask, const CRect& box);
    void DrawStatusText(CDC* dc, bool mask);
    void ShowHints();
    CPoint Flip(CPoint point) const;

    // Marks.
    // The profile's drawing values; the labels are written white (black in
    // the mask) over what lies below.
    MarkProfile ReadMarkProfile(CDC* dc, bool mask) const;
    TrackedPoint Locate(const kvz::gps::Dll& tracker, const CGpsMark& mark) const;
    void DrawMark(CDC* dc, bool mask, int x, int y, const std::wstring& label, double distance,
                  const MarkProfile& profile, int shape, int pieIndex);
    void DrawMarks(CDC* dc, bool mask);
    void MarkBiopsyLocation(IOrganRegister* locator);
    void PushMark();
    // Whether the user mode of mark placement follows the marking here.
    static bool MarkPlacementMode();
    void BeginMarkPlacement(int index);
    void EndMarkPlacement();
    void StoreMark(IOrganRegister& locator, int index, const CGpsMark& mark);
    void MarkerInc();
    void MarkerDec();
    void PlayMarkingSound() const;
    void Notify(const std::wstring& text) const;

    // Organ registration.
    void RegisterOrgan();
    void StartRegistering();
    void StopRegistering();
    void CheckLastScheme();
    void ReloadOrganHistory();
    void PublishHistorySet(IOrganRegister& locator);
    void HistoryAction(int code);
    void DrawOrganPoints(CDC* dc, bool mask);
    void DrawOrganRegPointsOnProbe(CDC* dc, bool mask, const CRect& box);
    bool FarEnoughFromLastRegPoint(CPoint point) const;
    void AdvanceRegistrationCountdown();
    void SendRegistrationEnded() const;

    // Calibration.
    void StartProbeCalibration();
    void StartNeedleCalibration();
    void NeedleCalibrationStep();
    void ProbeCalibrationClick(CPoint point);
    void SaveCalibrationParameters();

    GpsSampleWindow m_samples;
    std::unique_ptr<GpsUpdateRelay> m_relay;
    kvz::gps::Params m_params;
    bool m_bOffsetSignFolded = false;
    int m_imageFlip = 0;
    GpsCalibrationOverrides m_calibOverrides;
    bool m_bProbeCalibration = false;
    bool m_bHintsHeld = false;
    CPoint m_intersectionPt{0, 0};
    CPoint m_tipPt{0, 0};
    double m_tipMm[2] = {0, 0};
    double m_planeDistances[2] = {0, 0};
    double m_greenMarkDist = 2.2;
    bool m_bProbeCalibrating = false;
    bool m_bNeedleCalibrating = false;
    int m_calibSamples = 0;
    bool m_bSampleTaken = false;
    XVector3by1 m_sensorPos;
    double m_calibClick[2] = {-1, -1};
    int m_needleCaliMethod = 1;
    int m_needleCaliPhase = 0;
    CFont m_font14;
    CFont m_font9;
    CFont m_font8;
    bool m_bTracking = false;
    bool m_bTrackerInit = false;
    bool m_debugInfo = false;
    bool m_drawNeedle = true;
    bool m_drawSideBar = true;
    bool m_drawProbeHead = true;
    bool m_drawArrows = true;
    bool m_drawProbeImage = true;
    bool m_showHints = true;
    bool m_drawCircleIntersect = false;
    bool m_bNeedleTrackOn = true;
    bool m_bActive = false;
    int m_needlePort = -1;
    int m_probePort = -1;
    std::vector<int> m_fiducialPorts;
    GpsSampleWindow::Classes m_classes;
    std::vector<CNeedleCalibration> m_needleCalibrations;
    CNeedleCalibration m_customNeedle;
    bool m_bCustomNeedle = false;
    int m_needleType = 0;
    int m_needleIndex = -1;
    mutable CriticalSection m_csNeedles;
    bool m_bReloadParams = true;
    bool m_bMarking = false;
    bool m_bOrganRegistering = false;
    int m_postRegCountdown = 0;
    bool m_bReloadOrganPending = false;
    bool m_bSchemeMatches = false;
    bool m_bHistoryLoaded = false;
    std::map<std::wstring, CPoint> m_markLabels;
    CPoint m_lastRegPoint{0, 0};
    int m_lastMarkCount = 0;
    int m_lastOrganPointCount = 0;
    int m_lastHistoryCount = 0;
    int m_lastHistoryIndex = 0;
    CRect m_rBlocked;
    CRect m_drawArea;
    int m_tipSideY = 412;
    std::wstring m_statusText;
};
