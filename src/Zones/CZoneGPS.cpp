/*
 * Runs the zone that follows a tracked needle: it starts and stops the tracker, takes over its
 * records and turns them into pixels, plane states and hints. GpsUpdateRelay passes samples to the
 * window, and OnTrackingMessage takes the result, applies it and repaints. UpdateZone brings
 * tracking in line with the probe, freeze and calibration state, while DoAction maps command codes
 * to the same activation and calibration steps. Clicks serve probe calibration first, then organ
 * registration, then marks. The tracker is one shared instance that may not exist, so its pointer
 * is fetched and tested at each use.
 */
#include "Zones/CZoneGPS.h"

#include "Zones/CZoneMeasurementOverlay.h"
#include "Zones/CZoneNotification.h"
#include "Zones/GpsPortConfig.h"
#include "Zones/GpsCalibrationFiles.h"
#include "Zones/GpsNeedleGeometry.h"

#include "actions/ActionState.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/CImgGeometry.h"
#include "commonui/CStatusGps.h"
#include "commonui/CStatusStreaming.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CriticalSectionLock.h"
#include "Patient/Patient.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "gps/GPS.h"
#include "gps/LocatorFactory.h"
#include "platform/Window.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/VisiCo.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// ReadTrackingVariables reads the first four by the same spelling, so a renamed variable has to
// change in both places.
const char* const kGpsTrackingVariables[] = {
    "Image Flip",           "Average Times",          "Update Data Rates",      "Median Process",
    "GPS Scale Factor",     "GPS 21 Scale Factor",    "GPS Up Offset",          "GPS 21 Up Offset",
    "GPS Use Compensation", "Use Transform Matrix",   "GPS Compensation Value", "GPS Compensation Start",
    "GPS Compensation Full", "GPS Comp Start A Value", "GPS Comp Start E Value", "GPS Comp End A Value",
    "GPS Comp End E Value",
};

}  // namespace

int CZoneGPS::Setting(const wchar_t* name, int fallback)
{
    return sysutil::GetProfileIntW(kProfileSection, name, fallback);
}

CZoneGPS::CZoneGPS(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    // Sizes are in tenths of a point, so 140 is 14 points.
    m_font14.CreatePointFont(140, L"Arial");
    m_font9.CreatePointFont(90, L"Arial");
    m_font8.CreatePointFont(80, L"Arial");
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), L"Needle Active Port"),
                        GetStr("zones.gps.activesensor").str(), L"");
    m_rBlocked.SetRectEmpty();
    // Registered last, as OnVisibilityUpdate writes m_rBlocked. The registry gets a plain pointer,
    // which the destructor has to take back.
    VisiCo::RegisterVisibilitee(this);
}

CZoneGPS::~CZoneGPS()
{
    CZoneMeasurementOverlay::UnregisterMmtConsumer(this);
    VisiCo::DeregisterVisibilitee(this);
    CZoneNotification::ClearNotification();
    // The relay's end waits for a callback in flight.
    m_relay.reset();
}

void CZoneGPS::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    for (const char* id : kGpsTrackingVariables)
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

bool CZoneGPS::IsConvex() const
{
    return m_probe && m_probe->isConvexArray();
}

bool CZoneGPS::IsLinear() const
{
    return m_probe && m_probe->isLinearArray();
}

void CZoneGPS::ReadTrackingVariables()
{
    m_imageFlip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    m_samples.setConfiguration(GetIntVariable("Average Times", 1, 1, nullptr, nullptr),
                               GetIntVariable("Median Process", 0, 0, nullptr, nullptr));
    m_calibOverrides = GpsCalibrationOverrides::read(
        [this](const char* id, int fallback) { return GetIntVariable(id, fallback, fallback, nullptr, nullptr); });
    // The data rate reaches only a tracker that already exists; ActivateGPS therefore calls this
    // again after it has fetched the instance.
    if (kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll)
        tracker->SetGPSDataRate(GetIntVariable("Update Data Rates", 100, 100, nullptr, nullptr));
}

void CZoneGPS::SetImageDimension() const
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    if (!tracker || !m_probe)
        return;
    // Both sizes are in millimetres: 128 elements at a pitch of 300 microns span 127 * 300 / 1000
    // = 38.1, and 600 pixels of 100 microns are 60 high.
    tracker->SetImageDimension((m_probe->m_numberOfElements - 1) * static_cast<double>(m_probe->m_pitch) / 1000,
                               m_clientRect.Height() * static_cast<double>(m_microns.y) / 1000);
}

void CZoneGPS::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    // A hidden zone comes back only if the tracker is already running and the probe supports it. A
    // forced update also asks for a sensor signal, and without one it publishes the off state and
    // stops here.
    if (!IsWindowVisible()) {
        SetImageDimension();
        if (!tracker || !tracker->IsTracking()) {
            PublishTrackingState(false);
            return;
        }
        if (!m_probe || !m_probe->supportsGPS() || (force && !HasProbeSensorSignal())) {
            DeactivateGPS();
            if (force) {
                PublishTrackingState(false);
                return;
            }
        } else {
            ActivateGPS();
        }
    }
    InstallRelay();
    ReadTrackingVariables();
    tracker = kvz::gps::Dll::_gpsdll;
    if (m_frozen) {
        if (m_bProbeCalibrating) {
            if (tracker)
                m_sensorPos = tracker->GetSensorPosition(kvz::gps::Sensor0, kvz::gps::Sensor0);
            m_bSampleTaken = false;
        } else {
            if (tracker)
                tracker->StopGPS();
            // No new records are expected once tracking stops, but scale or origin may have
            // changed, so the last one is converted again.
            ComputeNeedlePixels();
        }
    } else if (m_bProbeCalibrating) {
        // -1 marks both calibration clicks as not yet made.
        m_calibClick[0] = m_calibClick[1] = -1;
    } else if (tracker && m_bActive) {
        tracker->StartGPS();
    }
    ApplyTrackingConfig();
}

void CZoneGPS::PublishTrackingState(bool on)
{
    // Three action states carry the same on or off value and have to change together.
    for (int type : {3, 2, 1})
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(type)), on ? 1 : 0);
}

void CZoneGPS::InstallRelay()
{
    // The relay posts to the window, so it can't be built before the handle exists. Once built it
    // is kept, and later calls only install it again.
    if (GetSafeHwnd() && !m_relay)
        m_relay = std::make_unique<GpsUpdateRelay>(GetSafeHwnd(), m_samples);
    if (m_relay)
        m_relay->Install();
}

void CZoneGPS::ActivateGPS()
{
    InstallRelay();
    // While streaming to this target the start is refused with a balloon, and m_bActive keeps its
    // old value.
    if (CStatusStreaming::getState() == CStatusStreaming::eStreamingDisk2) {
        BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eWarning)(
            GetStr("balloon.tovixgps.header").str().c_str(), L"%s",
            GetStr("balloon.tovixgps.cannotstart.msg").str().c_str());
        return;
    }
    // Only requests the reload; OnTrackingMessage applies the configuration once the zone is
    // active.
    m_bReloadParams = true;
    m_bActive = true;
    ShowZone();
    kvz::gps::Dll::getInstance(false)->StartGPS();
    // Visibility updates that came while the zone was inactive just emptied the rectangle, so it
    // is set here from the panel's present position.
    SetBlockerRect(utilsOrvena::GetBlockerPanelPos());
    ReadTrackingVariables();
}

void CZoneGPS::DeactivateGPS()
{
    if (kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll)
        tracker->StopGPS();
    HideZone();
    CZoneNotification::ClearNotification();
    m_bActive = false;
}

const CNeedleCalibration* CZoneGPS::SelectedNeedle() const
{
    // Null for an index outside the list. The pointer leads into the vector and is good only until
    // the list changes.
    if (m_needleIndex < 0 || m_needleIndex >= static_cast<int>(m_needleCalibrations.size()))
        return nullptr;
    return &m_needleCalibrations[m_needleIndex];
}

LRESULT CZoneGPS::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kTrackingMessage:
        OnTrackingMessage();
        return 0;
    case kSaveCalibrationMessage:
        OnSaveCalibration();
        return 0;
    case WM_TIMER:
        if (wParam == kHintTimer) {
            OnHintTimer();
            return 0;
        }
        // Timers with another id go on to the base class.
        break;
    default:
        break;
    }
    return CZoneOnDisplay::WindowProc(message, wParam, lParam);
}

void CZoneGPS::OnTrackingMessage()
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    // A message already in the queue can arrive after action 11 has dropped the relay and the
    // tracker.
    if (!m_probe || !tracker || !m_relay)
        return;
    // The old states are noted before ApplyRecord overwrites m_params and m_classes; the
    // comparisons below depend on it.
    const bool wasInPlane = IsNeedleInPlane();
    const int wasClass = m_classes.combined;
    const bool wasInit = m_bTrackerInit;
    const bool wasTracking = m_bTracking;
    SetImageDimension();
    m_bTrackerInit = tracker->IsStarting();
    m_bTracking = tracker->IsTracking();
    CStatusGps::setState(m_bTracking);
    ApplyRecord(m_relay->Take());
    if (auto locator = LocatorFactory::GetLocator(false))
        locator->SetProbeOrientation(m_params.probeAngles);
    // The tracker has just finished starting, so an active zone is activated once more, now that
    // it can report whether GPS is available.
    if (wasInit && !m_bTrackerInit && m_bActive && tracker->IsGPSAvailable() && m_probe->supportsGPS())
        ActivateGPS();
    if (!m_probe->supportsGPS())
        DeactivateGPS();
    if (m_bReloadParams && m_bActive)
        ApplyTrackingConfig();
    // Hints are rebuilt on a change of state, not with each record, and not at all while they are
    // held.
    if (!m_bHintsHeld && (m_classes.combined != wasClass || IsNeedleInPlane() != wasInPlane || m_bTrackerInit != wasInit ||
        m_bTracking != wasTracking))
        ShowHints();
    if (m_bTracking != wasTracking) {
        PublishTrackingState(m_bTracking);
        if (!m_bTracking)
            CZoneNotification::ClearNotification();
    }
    Invalidate();
}

void CZoneGPS::ApplyRecord(const GpsSampleWindow::Result& record)
{
    m_params = record.params;
    m_bOffsetSignFolded = record.signFolded;
    // The tip is kept in millimetres before ComputeNeedlePixels rescales the fields in m_params.
    m_tipMm[0] = m_params.VertLineNumber;
    m_tipMm[1] = m_params.VertRadius;
    ComputeNeedlePixels();
}

void CZoneGPS::ComputeNeedlePixels()
{
    m_intersectionPt = GpsNeedleGeometry::PixelOfMm(m_params.InterLineNumber, m_params.InterRadius, m_origin, m_microns);
    m_tipPt = GpsNeedleGeometry::PixelOfMm(m_tipMm[0], m_tipMm[1], m_origin, m_microns);
    // The record shows the tip in microns; the millimetres stay apart, so
    // that a recomputation on a frozen image starts from them again.
    m_params.VertLineNumber = m_tipMm[0] * 1000;
    m_params.VertRadius = m_tipMm[1] * 1000;
    m_planeDistances[0] = m_params.sideDistance1;
    m_planeDistances[1] = m_params.sideDistance2;
    // Comes last because classesOf gets the record with the tip already in microns, as in 12500
    // for 12.5 mm.
    m_classes = GpsSampleWindow::classesOf(m_params, m_needlePort >= 0, !m_fiducialPorts.empty());
}

bool CZoneGPS::IsNeedleInPlane() const
{
    return GpsNeedleGeometry::IsInPlane(m_params.surfaceAngle);
}

bool CZoneGPS::IsNeedleNearPlane() const
{
    return GpsNeedleGeometry::IsNearPlane(m_params.surfaceAngle);
}

bool CZoneGPS::IsNeedleOffView() const
{
    // In plane the distance decides: 4.0 is still in view on a convex probe but off view on
    // others. Out of plane the intersection is turned back into image coordinates and compared
    // with the element count and the image's depth.
    if (IsNeedleInPlane())
        return std::fabs(m_params.projectedDistance) > (IsConvex() ? 4.5 : 3.0);
    const UPoint us = CImgGeometry::GetUSCoordinates(
        m_intersectionPt.x, m_intersectionPt.y, m_origin, m_microns, m_bSamplingFreq, m_bDeviationAngle,
        m_probeExtensionAngle, m_bLineDensity, m_probe, m_soundVelocity, 0, m_clientRect.Width(),
        m_clientRect.Height(), 0);
    const int depthSamples = m_bImageRect.bottom;
    return us.x < 0 || us.x > ElementCount() || us.y < 0 || us.y > depthSamples;
}

bool CZoneGPS::HitTest(CPoint)
{
    // The point doesn't matter: the zone takes the mouse anywhere during calibration, marking or
    // registration and leaves it to others the rest of the time.
    return m_bProbeCalibrating || m_bNeedleCalibrating || m_bMarking || m_bOrganRegistering;
}

void CZoneGPS::OnVisibilityUpdate(bool, const URect& rect)
{
    if (m_bActive)
        SetBlockerRect(CRect(rect.left, rect.top, rect.right, rect.bottom));
    else
        m_rBlocked.SetRectEmpty();
}

void CZoneGPS::SetBlockerRect(const CRect& screen)
{
    if (!utilsOrvena::IsConsoleOnMainScreen() || !utilsOrvena::IsFullscreen()) {
        m_rBlocked.SetRectEmpty();
        return;
    }
    kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"Input rect[%d %d %d %d]", screen.left, screen.top, screen.right, screen.bottom);
    // The blocked strip spans the zone's full width and takes just its top and bottom from the
    // panel. These are screen coordinates, so they are converted once a window exists; the zeros
    // in the helper rectangle are not used afterwards.
    m_rBlocked = CRect(m_clientRect.left, screen.top, m_clientRect.right, screen.bottom);
    if (GetSafeHwnd()) {
        CRect client(0, screen.top, 0, screen.bottom);
        ScreenToClient(&client);
        m_rBlocked.top = client.top;
        m_rBlocked.bottom = client.bottom;
    }
    kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"m_rBlocked[%d %d %d %d]", m_rBlocked.left, m_rBlocked.top, m_rBlocked.right, m_rBlocked.bottom);
}

void CZoneGPS::DoAction(int code, long)
{
    switch (code) {
    case 0:
        ActivateGPS();
        break;
    case 1:
        DeactivateGPS();
        break;
    case 2:
        StartProbeCalibration();
        break;
    case 3:
        StartNeedleCalibration();
        break;
    case 4:
        NeedleCalibrationStep();
        break;
    case 5:
        // Deferred: an active zone applies it with its next tracking message.
        m_bReloadParams = true;
        break;
    case 6:
        SaveCalibrationParameters();
        break;
    case 7:
        // Toggles by what the tracker is doing, not by m_bActive, so a zone that is active without
        // tracking gets started again.
        if (kvz::gps::Dll::_gpsdll && kvz::gps::Dll::_gpsdll->IsTracking())
            DeactivateGPS();
        else if (m_probe && m_probe->supportsGPS())
            ActivateGPS();
        break;
    case 9:
        SwitchNeedlePort(2, 3);
        break;
    case 10:
        SwitchNeedlePort(3, 2);
        break;
    case 11:
        // Order matters: tracking stops, then the relay goes, which waits for a running callback,
        // and the tracker is destroyed last. A later InstallRelay builds a new relay.
        DeactivateGPS();
        m_relay.reset();
        kvz::gps::Dll::destroy();
        break;
    case 12:
        MarkerInc();
        break;
    case 13:
        MarkerDec();
        break;
    case 14:
        // Both counts are cleared before the push, so nothing from an earlier round is carried
        // into it.
        m_lastOrganPointCount = 0;
        m_lastMarkCount = 0;
        PushMark();
        break;
    case 15:
        RegisterOrgan();
        break;
    case 16:
        StoreOrganToStudy(Patient::GetStudyLocation(-1));
        break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        HistoryAction(code);
        break;
    default:
        // "GPS Fine Tune Toggle" (8) and any other code do nothing.
        break;
    }
}

void CZoneGPS::SwitchNeedlePort(int from, int to)
{
    // Does nothing unless the needle is on the port to leave and the target is enabled in the
    // profile, where a missing entry counts as enabled.
    if (m_needlePort != from || !Setting(to == 3 ? L"ActivePort3" : L"ActivePort2", 1))
        return;
    // A port that carries the fiducial sensor can't serve as the needle port.
    if (GpsPortConfig::fromProfile().needleTypeOn(to) == GpsNeedleFiducial)
        return;
    m_needlePort = to;
    sysutil::WriteProfileInt(kProfileSection, L"LastUsedNeedlePort", to);
    m_bReloadParams = true;
}

void CZoneGPS::OnStateChange(ESystemStateChange code, bool)
{
    if (code != kStoreOrganState)
        return;
    // Stored first, reset second. The raw pointer passed to the reset is null when there is no
    // locator.
    StoreOrganToStudy(Patient::GetStudyLocation(-1));
    ResetMarks(LocatorFactory::GetLocator(false).get());
}

void CZoneGPS::MouseChangeVariableValue(CPoint point)
{
    // Probe calibration comes ahead of the locator, which it doesn't need.
    if (m_bProbeCalibrating) {
        ProbeCalibrationClick(point);
        return;
    }
    auto locator = LocatorFactory::GetLocator(false);
    if (!locator)
        return;
    kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"point[%d %d], m_bOrganRegistering %d, m_bMarking %d", point.x, point.y, m_bOrganRegistering ? 1 : 0,
        m_bMarking ? 1 : 0);
    const bool inZone = m_clientRect.PtInRect(point) != 0;
    if (m_bOrganRegistering) {
        // Points outside the zone or too close to the last one are ignored, without ending the
        // registration.
        if (!locator->IsDone() && inZone && FarEnoughFromLastRegPoint(point)) {
            locator->Next(GetGpsPoint(point.x, point.y, -1, true));
            Notify(locator->GetGuide().str());
            m_lastRegPoint = point;
        }
        // Asked again after Next, so the click that supplies the last point also closes the
        // registration.
        if (locator->IsDone()) {
            StopRegistering();
            m_postRegCountdown = 2;
            m_bReloadOrganPending = true;
            EndMarkPlacement();
        }
        return;
    }
    if (!locator->IsDone() || !m_bMarking || !inZone)
        return;
    // The index is read before MarkerInc moves on, so point and mark are stored under the same
    // number.
    const int index = locator->GetMarkerIndex();
    StoreMark(*locator, index, GetGpsPoint(point.x, point.y, index, true));
    EndMarkPlacement();
    MarkerInc();
    PlayMarkingSound();
}

void CZoneGPS::Notify(const std::wstring& text) const
{
    CZoneNotification::ShowNotification(1, CString(text), {});
}
