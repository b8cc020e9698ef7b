/*
 * Turns caliper actions, mouse moves, touch drags and precision mouse steps into moves of a
 * measurement in this window. On each of these paths the measurement gets the window handle and
 * refreshes its variables before it is moved. UpdateZone supplies the collection with the values
 * of the display shown here. Signals come back through the slots, which repaint, confine the
 * cursor and drop the plain pointers to the hovered, pending and precision measurements when one
 * is destroyed. The consumers and the overlay text are static, so all overlays share them.
 */
#include "Zones/CZoneMeasurementOverlay.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/IMmtConsumer.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneECG.h"
#include "actions/ActionState.h"
#include "foundation/CriticalSectionLock.h"
#include "imgchain/DisplayInfo.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <cstdint>

namespace {

constexpr const wchar_t* kOverlaySender = L"Mmt Overlay";
constexpr ActionStateType kCheck = ActionStateType(1);
constexpr ActionStateType kEnable = ActionStateType(3);
// The clock rate before decimation; SampleVolumeValue halves it once per decimation step.
constexpr int kSampleClock = 40000000;
// Search limit for the mouse hover, large enough to act as no limit in practice.
constexpr double kNoCaliper = 99999999;
// How near a touch must be to a caliper to pick up a measurement while none is active. The
// comparison is strict, so a distance of exactly 50 is too far.
constexpr double kTouchReach = 50;

// The screen point of a caliper action: x in the low, y in the high signed 16 bits.
POINT UnpackPoint(long packed)
{
    // The casts to int16_t bring back negative coordinates, which occur on monitors left of or
    // above the primary one: 0xFFF60064 gives x = 100 and y = -10.
    const auto bits = static_cast<std::uint32_t>(packed);
    return POINT{static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

} // namespace

CString CZoneMeasurementOverlay::m_overlayText;
// Holds plain pointers, so a consumer has to unregister before it is destroyed. The lock below
// guards the set.
std::set<IMmtConsumer*> CZoneMeasurementOverlay::m_consumers;
CriticalSection CZoneMeasurementOverlay::m_consumersLock;

CZoneMeasurementOverlay::CZoneMeasurementOverlay(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    // The slots are bound to their handlers first and connected at the end, so that no signal can
    // reach an unbound slot.
    m_slotCaliperPoint.bind(this, &CZoneMeasurementOverlay::OnSetCaliperPoint);
    m_slotCreate.bind(this, &CZoneMeasurementOverlay::OnCreateMeasurementTool);
    m_slotDestroy.bind(this, &CZoneMeasurementOverlay::OnDestroyMeasurementTool);
    m_slotMoved.bind(this, &CZoneMeasurementOverlay::OnMeasurementMoved);
    m_slotActivated.bind(this, &CZoneMeasurementOverlay::ClipCursorToImage);
    m_slotFinished.bind(this, &CZoneMeasurementOverlay::OnFinishMeasurementTool);
    m_slotTriggered.bind(this, &CZoneMeasurementOverlay::ClipCursorToImage);
    m_slotUpdatePending.bind(this, &CZoneMeasurementOverlay::OnUpdatePending);
    m_slotResultsChanged.bind(this, &CZoneMeasurementOverlay::OnResultsChanged);
    // CreatePointFont counts in tenths of a point, so the default of 120 is a 12 point font.
    m_resultFont.CreatePointFont(sysutil::GetProfileIntW(L"Settings\\Measurements", L"FontSize", 120), L"Arial Bold");
    ConnectMeasurementSignals();
}

CZoneMeasurementOverlay::~CZoneMeasurementOverlay()
{
    DisconnectMeasurementSignals();
}

void CZoneMeasurementOverlay::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    // The names added here are those UpdateZone and SetMeasurementVariables look up; a name
    // changed in one place must change in the other.
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Type (req)", VARTYPE_STRING, ACCESS_READ);
    for (const char* id : {"Microns 2", "Microns 3", "Microns 4"})
        VariableUtility::AddAssignment(list, id, VARTYPE_POINT, ACCESS_READ);
    for (const char* id : {"LRP", "SV", "B RF Decimation", "Baseline", "Invert", "Pano View", "Pano Zoom", "PRP",
                           "PRP 2", "Freq", "IMT High Threshold", "IMT Low Threshold"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneMeasurementOverlay::ConnectMeasurementSignals()
{
    if (!m_measurements)
        return;
    // Only collection-wide signals are connected here. The signals of a single measurement are
    // connected in OnCreateMeasurementTool, once it is announced.
    m_measurements->m_onMoveToPoint.connect(&m_slotCaliperPoint);
    m_measurements->m_onCreateMeasurementTool.connect(&m_slotCreate);
    m_measurements->m_onRemoveMeasurementTool.connect(&m_slotResultsChanged);
}

void CZoneMeasurementOverlay::DisconnectMeasurementSignals()
{
    m_slotCaliperPoint.disconnectAll();
    for (MeasurementSlot* slot : {&m_slotCreate, &m_slotDestroy, &m_slotMoved, &m_slotActivated, &m_slotFinished,
                                  &m_slotTriggered, &m_slotUpdatePending, &m_slotResultsChanged})
        slot->disconnectAll();
}

void CZoneMeasurementOverlay::RegisterMmtConsumer(IMmtConsumer* consumer)
{
    if (!consumer)
        return;
    CriticalSectionLock lock(m_consumersLock);
    m_consumers.insert(consumer);
}

void CZoneMeasurementOverlay::UnregisterMmtConsumer(IMmtConsumer* consumer)
{
    if (!consumer)
        return;
    CriticalSectionLock lock(m_consumersLock);
    m_consumers.erase(consumer);
}

void CZoneMeasurementOverlay::NotifyMmtConsumers(const UPoint& point)
{
    // The lock is held during the callbacks, so an unregister call from another thread waits until
    // the round is over. A consumer must not unregister from inside OnCaliperPoint, as that would
    // change the set being walked.
    CriticalSectionLock lock(m_consumersLock);
    for (IMmtConsumer* consumer : m_consumers)
        consumer->OnCaliperPoint(point.x, point.y);
}

void CZoneMeasurementOverlay::SetOverlayText(const CString& text)
{
    m_overlayText = text;
}

bool CZoneMeasurementOverlay::UserModeMeasurements()
{
    return m_systemvariables && m_systemvariables->IsUserModeMeasurements();
}

bool CZoneMeasurementOverlay::Frozen()
{
    return m_systemvariables && m_systemvariables->GetFreeze();
}

bool CZoneMeasurementOverlay::HitTest(CPoint point)
{
    // Outside user mode the overlay does not claim the point, whatever the base class would say.
    return UserModeMeasurements() && CZoneOnDisplay::HitTest(point);
}

void CZoneMeasurementOverlay::DoAction(int code, long value)
{
    switch (code) {
    case 0: case 1: case 2: case 3:
        if (UserModeMeasurements())
            DoCaliperAction(code, value);
        break;
    case 4: case 5:
        // Code 4 flips the trace state; code 5 applies the present state again.
        ApplyTrace(code == 4);
        break;
    default:
        break;
    }
    // Sent after every code, since any of these actions can change whether the active measurement
    // may be finished by hand.
    SignalFinishState();
}

void CZoneMeasurementOverlay::SignalFinishState() const
{
    const CMeasurement* active = m_measurements ? m_measurements->GetActiveMmt() : nullptr;
    const bool finishable = active && const_cast<CMeasurement*>(active)->ManualFinish();
    ActionState::Signal(ActionStateInfo(kOverlaySender, kEnable, L"Finish"), finishable ? 1 : 0);
}

void CZoneMeasurementOverlay::ClearHover()
{
    // The highlight is taken off before the pointer is dropped, so the measurement must still
    // exist at this point.
    if (m_hoverMmt)
        m_hoverMmt->Highlight(false);
    m_hoverMmt = nullptr;
}

void CZoneMeasurementOverlay::PlaceOn(CMeasurement* measurement, const UPoint& point)
{
    // The handle and variables come first, so that Move works with those of this window and not of
    // one the measurement was in before.
    measurement->SetZoneHandle(GetSafeHwnd());
    measurement->SetVariables();
    measurement->Move(point);
}

bool CZoneMeasurementOverlay::DoCaliperAction(int type, long packedPoint)
{
    if (!m_measurements)
        return false;
    // The active measurement is preferred. Without one, type 1 takes up the hovered measurement or
    // else the last one of the package; the other types then have no target.
    CMeasurement* target = m_measurements->GetActiveMmt();
    if (!target && type == 1)
        target = m_hoverMmt ? m_hoverMmt : m_measurements->GetLastMeasurementInPackage(-1);
    // Types 0 and 1 bring a new point and need this zone to be activated, so that of several
    // overlays hearing the same point the others leave it alone.
    if ((!ZoneActivated() && (type == 0 || type == 1)) || !target || !target->SupportsDisplay(m_displayType))
        return false;
    if (MouseCapture::GetInput() == eInputTouch && type == 0 && target->ManualFinish())
        return false;
    ClearHover();
    target->SetZoneHandle(GetSafeHwnd());
    // Types 0 and 1 take the packed point. Type 2 reuses the measurement's current point and falls
    // back on the packed one if x is negative, meaning none is set; type 3 gives up in that case,
    // having nothing to finish at.
    if (target->GetCurrentPt().x < 0 || type == 0 || type == 1) {
        if (type == 3)
            return false;
        POINT client = UnpackPoint(packedPoint);
        if (GetSafeHwnd())
            ScreenToClient(&client);
        target->SetCurrentPt(UPoint(client.x, client.y));
        NotifyMmtConsumers(target->GetCurrentPt());
    }
    target->SetVariables();
    m_precisionMmt = target;
    // Read before Move, Finish and Trigger, which can advance to another caliper; the precision
    // mouse is to keep adjusting the one placed by this action.
    m_precisionCaliper = target->GetCalMoving();
    const UPoint current = target->GetCurrentPt();
    if (type == 3) {
        // An incomplete measurement is left as it is, yet the action counts as handled.
        if (target->IsComplete()) {
            target->Move(current);
            target->Finish();
        }
        return true;
    }
    if (type == 0) {
        target->Move(current);
        target->Finish();
    } else {
        // If Move itself creates the first calipers, the count going from 0 to 1 for instance,
        // Trigger is left out, so that one action does not place and confirm at once. It is also
        // left out if Move destroyed the measurement.
        const unsigned int calipers = target->GetCaliperCount();
        target->Move(current);
        const bool placedByMove = calipers == 0 && target->GetCaliperCount() > 0;
        if (!target->IsDestroyed() && !placedByMove)
            target->Trigger();
    }
    // Tests the member and not a local copy, because the finish and destroy handlers may have set
    // it to -1 during the calls above.
    if (m_precisionCaliper >= 0)
        PrecisionMouse::UpdateHandler(this);
    else
        PrecisionMouse::ClearPosition();
    return true;
}

bool CZoneMeasurementOverlay::IsCandidate(const CMeasurement* measurement, bool skipDestroyed) const
{
    // A null measurement is no candidate, so callers can pass what the collection returns
    // unchecked.
    return measurement && !(skipDestroyed && measurement->IsDestroyed()) && measurement->IsVisible() != 0 &&
           measurement->getDescriptor().isValid(false) && measurement->SupportsDisplay(m_displayType);
}

CMeasurement* CZoneMeasurementOverlay::NearestCandidate(const UPoint& point, double limit) const
{
    CMeasurement* nearest = nullptr;
    double best = limit;
    for (int i = 0; i < m_measurements->GetMmtCount(); ++i) {
        CMeasurement* measurement = m_measurements->GetMmt(static_cast<unsigned int>(i));
        if (!IsCandidate(measurement, false))
            continue;
        const double distance = measurement->GetNearestCaliperDistance(point);
        // The strict comparison keeps the earlier measurement on a tie: with a limit of 50 and
        // distances 30, 12 and 12, the second one wins. The caller must have checked that there is
        // a collection.
        if (distance < best) {
            best = distance;
            nearest = measurement;
        }
    }
    return nearest;
}

void CZoneMeasurementOverlay::MouseMove(CPoint point)
{
    // Touch input is left to MouseChangeVariableValue, which in turn ignores other input, so a
    // movement is not applied twice.
    if (!m_measurements || !UserModeMeasurements() || MouseCapture::GetInput() == eInputTouch)
        return;
    CMeasurement* active = m_measurements->GetActiveMmt();
    if (active && !active->IsDestroyed() && active->SupportsDisplay(m_displayType) && m_clientRect.PtInRect(point)) {
        PlaceOn(active, UPoint(point.x, point.y));
        return;
    }
    // The active measurement cannot be placed at this point, and nothing else may be highlighted
    // while it is active.
    if (active) {
        ClearHover();
        if (GetSafeHwnd())
            Invalidate();
        return;
    }
    CMeasurement* nearest = NearestCandidate(UPoint(point.x, point.y), kNoCaliper);
    // Staying near the same measurement changes nothing, which spares a repaint for each mouse
    // move.
    if (!nearest || nearest == m_hoverMmt)
        return;
    ClearHover();
    nearest->Highlight(true);
    m_hoverMmt = nearest;
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementOverlay::MouseChangeVariableValue(CPoint point)
{
    if (!m_measurements || !UserModeMeasurements() || MouseCapture::GetInput() != eInputTouch ||
        !m_clientRect.PtInRect(point))
        return;
    const UPoint at(point.x, point.y);
    CMeasurement* measurement = m_measurements->GetActiveMmt();
    bool activated = false;
    // With nothing active, a touch close to a caliper activates its measurement and goes on to
    // drag it.
    if (!measurement) {
        measurement = NearestCandidate(at, kTouchReach);
        if (!measurement)
            return;
        m_measurements->ActivateMmt(measurement);
        activated = true;
    }
    if (measurement->SupportsDisplay(m_displayType)) {
        PlaceOn(measurement, at);
        // Remembers the dragged caliper so that the precision mouse can fine-tune it after the
        // touch; -1 means that no caliper is moving.
        m_precisionMmt = measurement;
        m_precisionCaliper = measurement->GetCalMoving();
        if (m_precisionCaliper >= 0)
            PrecisionMouse::UpdateHandler(this);
        else
            PrecisionMouse::ClearPosition();
    }
    // Triggered after the move, so that a newly picked measurement already has the touched
    // position.
    if (activated)
        measurement->Trigger();
}

POINT CZoneMeasurementOverlay::GetPrecisionPoint()
{
    // The caliper count can have changed since the index was stored, so it is checked again;
    // without a usable caliper the answer is (0, 0).
    if (!m_precisionMmt || m_precisionCaliper < 0 ||
        m_precisionCaliper >= static_cast<int>(m_precisionMmt->GetCaliperCount()))
        return POINT{0, 0};
    // Calipers are kept in client coordinates, while the precision mouse works in screen
    // coordinates.
    const UPoint caliper = m_precisionMmt->GetCaliperPt(static_cast<unsigned int>(m_precisionCaliper));
    POINT at{caliper.x, caliper.y};
    if (GetSafeHwnd())
        ClientToScreen(&at);
    return at;
}

bool CZoneMeasurementOverlay::SetPrecisionPoint(POINT point)
{
    // False rejects the position: the window is hidden, user mode is off or, below, the point lies
    // outside the client area.
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeMeasurements())
        return false;
    ScreenToClient(&point);
    if (!m_clientRect.PtInRect(point))
        return false;
    // The point is inside the window, so it is accepted even though there is no measurement to
    // move.
    if (!m_precisionMmt || m_precisionMmt->IsDestroyed() || !m_precisionMmt->SupportsDisplay(m_displayType))
        return true;
    m_precisionMmt->SetZoneHandle(GetSafeHwnd());
    m_precisionMmt->SetVariables();
    // The remembered caliper is made the moving one for this single Move and the former one is put
    // back, so fine-tuning does not disturb the order of placement.
    const int moving = m_precisionMmt->GetCalMoving();
    m_precisionMmt->SetCalMoving(m_precisionCaliper);
    m_precisionMmt->Move(UPoint(point.x, point.y));
    m_precisionMmt->SetCalMoving(moving);
    Invalidate();
    return true;
}

void CZoneMeasurementOverlay::ConnectTraceMoved()
{
    // The trace measurement comes from the collection's static accessor, so its moves are
    // connected separately to repaint this window.
    if (CMeasurement* trace = CMeasurementCollection::GetRTSAMmt())
        trace->m_moveSignal.connect(&m_slotMoved);
}

void CZoneMeasurementOverlay::ApplyTrace(bool toggle)
{
    // The live trace exists on the spectral display alone; elsewhere neither the state nor the
    // button changes.
    if (m_displayType != DISPLAY_SPECTRUM || !m_measurements)
        return;
    if (toggle)
        m_traceOn = !m_traceOn;
    // The trace is set up before its timer starts; when switching off, only the timer and the
    // button state change.
    if (m_traceOn) {
        m_measurements->InitRTSA(GetSafeHwnd());
        ConnectTraceMoved();
    }
    m_measurements->SetRTSATimer(m_traceOn);
    if (GetSafeHwnd())
        RedrawWindow();
    ActionState::Signal(ActionStateInfo(kOverlaySender, kCheck, L"traceonoff"), m_traceOn ? 1 : 0);
}

void CZoneMeasurementOverlay::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    ActionState::Signal(ActionStateInfo(kOverlaySender, kCheck, L"traceonoff"), m_traceOn ? 1 : 0);
    // Settled before the trace check at the end and used by every SupportsDisplay test in this
    // class; B is the default.
    m_displayType = DisplayInfo::StringToType(GetStringVariable("Type (req)", L"B"));
    if (!m_measurements)
        return;
    SetMeasurementVariables();
    // Measurements take the heart rate of the first ECG zone, 0 without one.
    const auto* ecg = m_pZones ? dynamic_cast<const CZoneECG*>(m_pZones->FindType(ZONE_ECG)) : nullptr;
    CMeasurementCollection::SetHR(ecg ? ecg->GetHR() : 0);
    // Done on every update of a spectral display, whether or not the trace is on; the timer is
    // left to ApplyTrace.
    if (m_displayType == DISPLAY_SPECTRUM) {
        m_measurements->InitRTSA(GetSafeHwnd());
        ConnectTraceMoved();
    }
}

int CZoneMeasurementOverlay::SampleVolumeValue() const
{
    const int sv = GetIntVariable("SV", 0, 0, nullptr, nullptr);
    constexpr int kAnatomicalM = 17;
    // Zero needs no conversion, and in this mode the value is passed on unconverted.
    if (sv == 0 || CurrentMode() == kAnatomicalM)
        return sv;
    const int decimation = GetIntVariable("B RF Decimation", 0, 0, nullptr, nullptr);
    // Shifting an int by a negative count or by its full width is undefined, and a frequency of 0
    // would divide by zero, so such values leave sv as it is.
    if (decimation < 0 || decimation >= 31 || m_bSamplingFreq <= 0)
        return sv;
    // A decimated clock below the B sampling frequency gives no ratio to
    // convert with; the value then goes as it stands.
    const int ratio = (kSampleClock >> decimation) / m_bSamplingFreq;
    const double clockSample = sysutil::GetSampleSize(kSampleClock, m_soundVelocity);
    if (ratio == 0 || clockSample <= 0)
        return sv;
    // Counts in clock samples, then in pairs of decimated samples rounded up, then in whole B
    // samples. With a decimation of 1 and a B frequency of 10000000 the ratio is 20000000 /
    // 10000000 = 2; 43 clock samples become 21 after the shift, 11 pairs, and k = 2 * 11 / 2 = 11.
    const int samples = sysutil::round(sv / clockSample);
    const int pairs = sysutil::CeilDivide(samples >> decimation, 2);
    const int k = 2 * pairs / ratio;
    return sysutil::round(k * sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity));
}

void CZoneMeasurementOverlay::SetMeasurementVariables()
{
    const HWND window = GetSafeHwnd();
    // Every value is stored together with this window, so overlays sharing a collection can each
    // supply their own.
    const auto set = [&](tMeasurementVariable id, int value) { m_measurements->SetVariable(id, value, window); };
    const auto integer = [this](const char* id) { return GetIntVariable(id, 0, 0, nullptr, nullptr); };
    // The layout value follows from the mode: 2 for modes 6, 9 and 10, 4 for mode 7 and 1 for the
    // rest. ImageClipRect splits the zone by the same modes and adds mode 18.
    const int mode = CurrentMode();
    set(mvLayout, (mode == 6 || mode == 9 || mode == 10) ? 2 : mode == 7 ? 4 : 1);
    const UPoint microns = GetPointVariable("Microns", UPoint(0, 0));
    set(mvMicronsX, microns.x);
    set(mvMicronsY, microns.y);
    const std::pair<const char*, tMeasurementVariable> more[] = {
        {"Microns 2", mvMicronsX2}, {"Microns 3", mvMicronsX3}, {"Microns 4", mvMicronsX4}};
    // The y value goes to the identifier after the x one, so in tMeasurementVariable each of these
    // X entries must be directly followed by its Y.
    for (const auto& [id, x] : more) {
        const UPoint value = GetPointVariable(id, UPoint(0, 0));
        set(x, value.x);
        set(tMeasurementVariable(x + 1), value.y);
    }
    set(mvLRP, integer("LRP"));
    set(mvSV, SampleVolumeValue());
    set(mvBaseline, integer("Baseline"));
    set(mvInvert, integer("Invert"));
    set(mvPRP, integer("PRP"));
    set(mvPRP2, integer("PRP 2"));
    set(mvFreq, integer("Freq"));
    set(mvPanoZoom, integer("Pano Zoom"));
    set(mvPanoView, integer("Pano View"));
    set(mvImtHighThreshold, integer("IMT High Threshold"));
    set(mvImtLowThreshold, integer("IMT Low Threshold"));
    // Converts a sample position at the right edge of the B image rectangle to a pixel; the top
    // and bottom samples give the IMT boundaries.
    const auto pixel = [this](int sample) {
        return sysutil::GetPixelCoordinates(m_bImageRect.right, sample, m_origin, m_microns, m_bSamplingFreq,
                                            m_bDeviationAngle, m_probeExtensionAngle, m_probe, m_soundVelocity,
                                            m_hdZoomOffset, m_clientRect.Width(), m_clientRect.Height(), 0);
    };
    const UPoint top = pixel(m_bImageRect.top);
    set(mvImtBoundary1, top.x);
    set(mvImtBoundary2, top.y);
    set(mvImtBoundary3, pixel(m_bImageRect.bottom).y);
    m_measurements->m_currentWindow = window;
}

CRect CZoneMeasurementOverlay::ImageClipRect(POINT cursor) const
{
    // Starts from the whole zone and narrows it to the part holding the cursor. In mode 7, a zone
    // of 800 by 600 at the origin with the cursor at (500, 100) gives x from 400 to 800 and y from
    // 0 to 300. A cursor exactly on a middle line belongs to the right or lower part.
    CRect clip = ScreenZoneRect();
    const int midX = (clip.left + clip.right) / 2;
    const int midY = (clip.top + clip.bottom) / 2;
    const auto half = [&](CRect& r) {
        if (cursor.x < midX)
            r.right = midX;
        else
            r.left = midX;
    };
    const int mode = CurrentMode();
    if (mode == 7) {
        half(clip);
        if (cursor.y < midY)
            clip.bottom = midY;
        else
            clip.top = midY;
    } else if (mode == 18) {
        half(clip);
    } else if (mode == 6 || mode == 9 || mode == 10) {
        // When both halves share the same PRP and microns, one scale holds across the middle line,
        // so the cursor may roam over both; otherwise it stays in its half.
        const bool sameScale = GetIntVariable("PRP 2", -1, -1, nullptr, nullptr) ==
                                   GetIntVariable("PRP", -1, -1, nullptr, nullptr) &&
                               GetPointVariable("Microns 2", UPoint(0, 0)) == GetPointVariable("Microns", UPoint(0, 0));
        if (!sameScale)
            half(clip);
    }
    return clip;
}

void CZoneMeasurementOverlay::ClipCursorToImage(CMeasurement* measurement)
{
    if (!UserModeMeasurements() || MouseCapture::GetInput() == eInputTouch)
        return;
    // An activated zone confines the cursor for any measurement; another zone does so only for one
    // that fits its display type.
    if (!ZoneActivated() && (!measurement || !measurement->SupportsDisplay(m_displayType)))
        return;
    const CRect clip = ImageClipRect(platform::gui::lastCursorPos());
    MouseCapture::ClipCursor(&clip);
}

void CZoneMeasurementOverlay::OnFinishMeasurementTool(CMeasurement* measurement)
{
    // Released before any check, so that the cursor does not stay confined if user mode was left
    // during the measurement.
    MouseCapture::ClipCursor(nullptr);
    if (!UserModeMeasurements())
        return;
    // With a mouse, the cursor is put on the last caliper, from which it can have strayed; a touch
    // has no cursor to move.
    if (measurement && MouseCapture::GetInput() != eInputTouch && measurement->GetCaliperCount() > 0 &&
        measurement->SupportsDisplay(m_displayType)) {
        const UPoint last = measurement->GetCaliperPt(measurement->GetCaliperCount() - 1);
        POINT at{last.x, last.y};
        if (GetSafeHwnd())
            ClientToScreen(&at);
        platform::gui::setCursorPos(at.x, at.y);
    }
    // A measurement finished by hand is also given up by the precision mouse; others stay
    // available for fine-tuning their last caliper.
    if (measurement && measurement == m_precisionMmt && measurement->ManualFinish()) {
        m_precisionMmt = nullptr;
        m_precisionCaliper = -1;
        PrecisionMouse::ClearPosition();
    }
    ActionState::Signal(ActionStateInfo(kOverlaySender, kEnable, L"Finish"), 0);
}

void CZoneMeasurementOverlay::OnCreateMeasurementTool(CMeasurement* measurement)
{
    ClearHover();
    if (GetSafeHwnd())
        Invalidate();
    if (!measurement)
        return;
    // Activating and triggering both confine the cursor anew, as the next caliper may belong in
    // another part of the image; deactivating releases it.
    measurement->m_activateSignal.connect(&m_slotActivated);
    measurement->m_triggerSignal.connect(&m_slotTriggered);
    measurement->m_deactivateSignal.connect(&m_slotFinished);
    measurement->m_moveSignal.connect(&m_slotMoved);
    measurement->m_destroySignal.connect(&m_slotDestroy);
    measurement->m_refreshSignal.connect(&m_slotUpdatePending);
}

void CZoneMeasurementOverlay::OnDestroyMeasurementTool(CMeasurement* measurement)
{
    // The three stored pointers do not own the measurement, so each one that refers to it is
    // cleared here before it can dangle.
    if (measurement && measurement == m_precisionMmt) {
        m_precisionMmt = nullptr;
        m_precisionCaliper = -1;
        PrecisionMouse::ClearPosition();
    }
    if (measurement && measurement == m_hoverMmt)
        ClearHover();
    if (measurement && measurement == m_pendingMmt)
        m_pendingMmt = nullptr;
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementOverlay::OnUpdatePending(CMeasurement* measurement)
{
    m_pendingMmt = measurement;
    if (!GetSafeHwnd())
        return;
    // Restarting the timer merges a burst of refreshes: requests at 0, 40 and 80 ms lead to one
    // update at about 180 ms.
    KillTimer(kPendingTimer);
    SetTimer(kPendingTimer, 100);
}

void CZoneMeasurementOverlay::OnTimer(std::uintptr_t id)
{
    if (id != kPendingTimer) {
        CZoneOnDisplay::OnTimer(id);
        return;
    }
    // The measurement may have been destroyed since the timer was set, which leaves this pointer
    // null.
    if (!m_pendingMmt)
        return;
    m_pendingMmt->UpdateDisplay(true);
    Invalidate();
    m_pendingMmt = nullptr;
}

void CZoneMeasurementOverlay::OnSetCaliperPoint(const UPoint& point)
{
    // The reverse of UnpackPoint. Going through uint16_t keeps the sign bits of a negative x out
    // of the half that holds y: (100, -10) becomes 0xFFF60064.
    const auto packed = static_cast<long>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.y)) << 16) |
                                          static_cast<std::uint16_t>(point.x));
    DoCaliperAction(1, packed);
}

void CZoneMeasurementOverlay::OnMeasurementMoved(CMeasurement*)
{
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementOverlay::OnResultsChanged(CMeasurement*)
{
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementOverlay::OnKillFocus(CWnd* newWindow)
{
    CZoneOnDisplay::OnKillFocus(newWindow);
    if (!m_hoverMmt)
        return;
    // Without focus the hover highlight would otherwise stay on screen, as no further mouse move
    // might come to replace it.
    ClearHover();
    Invalidate();
}

void CZoneMeasurementOverlay::OnDestroy()
{
    // The trace was set up with this window's handle, so its timer stops before the base class
    // finishes tearing the window down.
    if (m_measurements)
        m_measurements->SetRTSATimer(false);
    CZoneOnDisplay::OnDestroy();
}
