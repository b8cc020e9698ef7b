/*
 * Runs organ registration and the reuse of earlier registrations. It has two entrances:
 * RegisterOrgan, a command that starts or cancels, and OnStateChange, which starts from the
 * measurement mode and gets its points through OnCaliperPoint. Both check the fiducials and the
 * last stored scheme, reset the marks and only then start the locator. After completion,
 * ReloadOrganHistory can load earlier organs if the schemes agree, and HistoryAction steps through
 * the sets. m_bOrganRegistering marks a registration in progress, and m_postRegCountdown marks an
 * end message still to be sent.
 */
#include "Zones/CZoneGPS.h"

#include "Zones/CZoneMeasurementOverlay.h"
#include "Zones/CZoneNotification.h"
#include "Zones/GpsNeedleGeometry.h"

#include "Patient/Patient.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "gps/GPS.h"
#include "gps/IOrganRegister.h"
#include "gps/LocatorFactory.h"
#include "platform/WideFormat.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdlib>

namespace {

// The user mode of measurements, whose end finishes a registration by
// measurements.
constexpr int kGpsMeasurementUserMode = 1;

void gpsSignalOrganReg(const std::wstring& name, int on)
{
    ActionState::Signal(ActionStateInfo(name, ActionStateType(1), L"GPS Organ Reg"), on);
}

void gpsSignalText(const std::wstring& name, const wchar_t* method, const char* label, const std::wstring& value)
{
    ActionState::Signal(ActionStateInfo(name, ActionStateType(0), method), GetStr(label).str(), value);
}

}  // namespace

// Uses the same user mode as marker placement, toggled only if it is off. Clearing
// m_bHistoryLoaded lets ReloadOrganHistory run again for the new registration.
void CZoneGPS::StartRegistering()
{
    if (MarkPlacementMode() && !m_systemvariables->IsUserModeGpsMarkPlacement())
        m_systemvariables->ToggleUserModeGpsMarkPlacement();
    m_bHistoryLoaded = false;
    m_bOrganRegistering = true;
    gpsSignalOrganReg(m_info.name, 1);
}

// Mirror of StartRegistering. The state test before the toggle keeps a mode that is already off
// from being switched on.
void CZoneGPS::StopRegistering()
{
    m_bOrganRegistering = false;
    gpsSignalOrganReg(m_info.name, 0);
    if (MarkPlacementMode() && m_systemvariables->IsUserModeGpsMarkPlacement())
        m_systemvariables->ToggleUserModeGpsMarkPlacement();
}

void CZoneGPS::RegisterOrgan()
{
    if (!m_bActive)
        return;
    // The same command cancels a running registration, so a second call never restarts it; a third
    // would.
    if (m_bOrganRegistering) {
        if (auto locator = LocatorFactory::GetLocator(false))
            locator->Cancel();
        Notify(GetStr("organreg.msg.cancelled").str());
        StopRegistering();
        return;
    }
    if (!ValidateFiducial())
        return;
    auto locator = LocatorFactory::GetLocator(true);
    if (!locator)
        return;
    // The scheme question comes before Start, and its answer settles m_bSchemeMatches, which
    // ReloadOrganHistory tests later. The marks are reset after it and before the locator collects
    // new points.
    CheckLastScheme();
    ResetMarks(locator.get());
    gpsSignalText(m_info.name, L"GPS History Markers", "zones.gps.historymarkers", L"");
    gpsSignalText(m_info.name, L"GPS History Finetune", "zones.gps.finetune", L"");
    locator->Start();
    Notify(GetStr("organreg.msg.started").str() + L"\n" + locator->GetGuide().str());
    OnReleaseMouse();
    StartRegistering();
}

// More than 20 pixels on one axis is enough. From a last point at (100, 100), (121, 100) is
// accepted, but (120, 120) is not.
bool CZoneGPS::FarEnoughFromLastRegPoint(CPoint point) const
{
    return std::abs(point.x - m_lastRegPoint.x) > 20 || std::abs(point.y - m_lastRegPoint.y) > 20;
}

// Entering the measurement mode starts a registration, and leaving it completes what is still
// owed. It acts only in an active zone with RegisterByMeasurements set.
void CZoneGPS::OnStateChange(UserMode mode, UserModeParam param)
{
    if (!m_bActive || mode != kGpsMeasurementUserMode || !Setting(L"RegisterByMeasurements", 0))
        return;
    if (param == eUserModeLeft) {
        // The end message has not gone out yet, so it is sent now. Zeroing the counter keeps
        // AdvanceRegistrationCountdown from sending it a second time.
        if (m_postRegCountdown > 0) {
            SendRegistrationEnded();
            m_postRegCountdown = 0;
            auto locator = LocatorFactory::GetLocator(false);
            if (locator && locator->IsDone() && locator->GetSchemeID() == IOrganRegister::Scheme3P)
                ReloadOrganHistory();
        }
        CZoneMeasurementOverlay::SetOverlayText(CString());
        CZoneMeasurementOverlay::UnregisterMmtConsumer(this);
        return;
    }
    if (!ValidateFiducial())
        return;
    auto locator = LocatorFactory::GetLocator(true);
    // Only the Scheme3P locator takes its points from measurements. Existing organ points also
    // stop the start, so entering the mode again does not wipe a registration that has begun or
    // finished.
    if (!locator || locator->GetSchemeID() != IOrganRegister::Scheme3P || locator->CountOrganPoints() != 0)
        return;
    CheckLastScheme();
    // The probe location is marked before any caliper point arrives, because
    // GetGpsPointByMarkedProbe converts those points through it.
    if (kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll)
        tracker->MarkProbeLocation();
    CZoneMeasurementOverlay::RegisterMmtConsumer(this);
    ResetMarks(locator.get());
    locator->Start();
    CZoneMeasurementOverlay::SetOverlayText(CString(GetStr("organreg.msg.started").str() + L"\n" +
                                                    locator->GetGuide().str()));
    m_bOrganRegistering = true;
    gpsSignalOrganReg(m_info.name, 1);
}

void CZoneGPS::OnCaliperPoint(int x, int y)
{
    auto locator = LocatorFactory::GetLocator(false);
    if (!m_bActive || !m_bOrganRegistering || !locator)
        return;
    const CPoint point(x, y);
    // Points outside the client area or too close to the last accepted one are ignored, so a
    // caliper reported repeatedly at nearly the same place does not count as several organ points.
    if (!locator->IsDone() && m_clientRect.PtInRect(point) && FarEnoughFromLastRegPoint(point)) {
        locator->Next(GetGpsPointByMarkedProbe(x, y, true));
        CZoneMeasurementOverlay::SetOverlayText(locator->GetGuide());
        m_lastRegPoint = point;
    }
    // Tested again because the Next call above may have supplied the final point. Clearing
    // m_bOrganRegistering makes later caliper points return at the top, and the nonzero counter
    // records that the end message is due.
    if (locator->IsDone()) {
        m_bOrganRegistering = false;
        m_postRegCountdown = 5;
        gpsSignalOrganReg(m_info.name, 0);
    }
}

// SendMessage returns only after the main window has handled the message, so callers continue with
// its effects in place. With no main window, nothing is sent.
void CZoneGPS::SendRegistrationEnded() const
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_APP + 2, kRegistrationEnded, 0);
}

void CZoneGPS::AdvanceRegistrationCountdown()
{
    // Zero means that no end message is due, either because no registration has finished or
    // because OnStateChange has already sent it.
    if (m_postRegCountdown <= 0)
        return;
    if (++m_postRegCountdown <= 5)
        return;
    SendRegistrationEnded();
    m_postRegCountdown = 0;
    if (m_bReloadOrganPending) {
        // The flag is cleared before the reload, which may show a modal question, so a nested call
        // during that question does not start another reload.
        m_bReloadOrganPending = false;
        ReloadOrganHistory();
    }
}

// Gives a default entity when there is no locator; callers check IsValid before using the entry.
CEntity CZoneGPS::GetLastOrganEntry() const
{
    if (!LocatorFactory::GetLocator(false))
        return CEntity();
    return IOrganRegister::GetLastOrgan(CString(Patient::GetPatientLocation() + L"\\organ.xml"));
}

// Compares the last stored organ's scheme with the active one and, if they differ, offers to apply
// the stored one. If the user declines, m_bSchemeMatches stays false and ReloadOrganHistory does
// nothing for this registration.
void CZoneGPS::CheckLastScheme()
{
    const CEntity last = GetLastOrganEntry();
    m_bSchemeMatches = IOrganRegister::IsEqualToActiveScheme(last);
    // There is nothing to ask when the schemes already agree or when no earlier organ exists.
    if (m_bSchemeMatches || !last.IsValid())
        return;
    const CEntity registration = last.Query(L"./Registration");
    const std::wstring scheme = registration.GetAttribute(L"scheme", L"");
    std::unique_ptr<IOrganRegister> loaded = LocatorFactory::GetLocator(CString(scheme));
    if (!loaded)
        return;
    // The stored scheme is loaded before the question because the text shows both the loaded and
    // the active scheme. It takes effect only through ApplyLoadedScheme after a yes.
    loaded->LoadScheme(registration);
    const std::wstring question = GetStr("zones.gps.confirm.applylastscheme", loaded->LoadedSchemeToString().str(),
                                         loaded->ActiveSchemeToString().str())
                                      .str();
    if (platform::gui::MessageBox(GetSafeHwnd(), question, L"", MB_ICONQUESTION | MB_YESNO) == IDYES) {
        loaded->ApplyLoadedScheme();
        m_bSchemeMatches = true;
    }
}

// Signals the date and one-based number of the history set: 3 May 2021 with index 0 reads "5/3
// 2021 1". An invalid date sends nothing, so the text signalled earlier stays.
void CZoneGPS::PublishHistorySet(IOrganRegister& locator)
{
    const COleDateTime date = locator.GetHistorySetTime(-1);
    if (date.GetStatus() != COleDateTime::valid)
        return;
    const std::wstring day = platform::wformat(L"%d/%d %d", date.GetMonth(), date.GetDay(), date.GetYear());
    gpsSignalText(m_info.name, L"GPS History Markers", "zones.gps.historymarkers",
               platform::wformat(L"%s %d", day.c_str(), locator.GetHistorySetIndex() + 1));
}

// Loads history at most once until StartRegistering clears m_bHistoryLoaded. It needs a finished
// registration, matching schemes and a valid last entry.
void CZoneGPS::ReloadOrganHistory()
{
    if (m_bHistoryLoaded)
        return;
    auto locator = LocatorFactory::GetLocator(false);
    if (!locator || !locator->IsDone() || !m_bSchemeMatches)
        return;
    const CEntity last = GetLastOrganEntry();
    if (!last.IsValid())
        return;
    // With AutoReloadOrgan set, the question is skipped. After a refusal m_bHistoryLoaded is still
    // false, so a later call asks again.
    if (!Setting(L"AutoReloadOrgan", 0) &&
        platform::gui::MessageBox(GetSafeHwnd(), GetStr("zones.gps.confirm.reload").str(), L"",
                                  MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    locator->LoadCompatibleHistoryOrgans(last);
    PublishHistorySet(*locator);
    m_bHistoryLoaded = true;
}

// Codes 17 and 18 step to the next and previous set, 19 and 20 fine-tune up and down, and 21
// toggles fine-tuning. Other codes do nothing beyond the registration check.
void CZoneGPS::HistoryAction(int code)
{
    if (!CheckRegistrationDone())
        return;
    auto locator = LocatorFactory::GetLocator(false);
    switch (code) {
    case 17:
        // The new set is published only if the step succeeded; at a refusal the signalled text
        // still fits the set in use.
        if (locator->NextHistorySet())
            PublishHistorySet(*locator);
        break;
    case 18:
        if (locator->PrevHistorySet())
            PublishHistorySet(*locator);
        break;
    case 19:
        locator->FinetuneHistorySetInc();
        break;
    case 20:
        locator->FinetuneHistorySetDec();
        break;
    case 21:
        gpsSignalText(m_info.name, L"GPS History Finetune", "zones.gps.finetune",
                   locator->ToggleFinetuneHistorySet().str());
        break;
    default:
        break;
    }
}

void CZoneGPS::StoreOrganToStudy(const std::wstring& studyFolder)
{
    if (!m_bActive)
        return;
    if (auto locator = LocatorFactory::GetLocator(false))
        locator->StoreOrgan(CString(studyFolder));
}

// Draws the registration points as triangles labelled from R1. They stay visible after completion
// unless HideOrganRegPointsAfterwards is set, and a registration in progress shows them regardless
// of that setting.
void CZoneGPS::DrawOrganPoints(CDC* dc, bool mask)
{
    auto locator = LocatorFactory::GetLocator(false);
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    if (!locator || !tracker || (locator->IsDone() && Setting(L"HideOrganRegPointsAfterwards", 0)))
        return;
    std::vector<CGpsMark> points;
    const int count = static_cast<int>(locator->GetOrganPoints(points));
    const MarkProfile profile = ReadMarkProfile(dc, mask);
    const bool logPositions = count != m_lastOrganPointCount;
    for (int i = 0; i < count; ++i) {
        const TrackedPoint point = Locate(*tracker, points[i]);
        if (logPositions)
            kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
                L"Organ Point[%d/%d]: usPt[%d, %d], point[%d, %d]", i, count, point.us.x, point.us.y, point.pixel.x,
                point.pixel.y);
        DrawMark(dc, mask, point.pixel.x, point.pixel.y, platform::wformat(L"R%d", i + 1), point.distance, profile,
                 1, 0);
    }
    m_lastOrganPointCount = count;
}

// Plots the registration points in a probe box, with lateral position across and distance from the
// image plane up or down from the middle. The zero tests protect the divisions by m_microns and by
// the drawing width.
void CZoneGPS::DrawOrganRegPointsOnProbe(CDC* dc, bool mask, const CRect& box)
{
    auto locator = LocatorFactory::GetLocator(false);
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    if (!Setting(L"DrawOrganRegPointsOnProbe", 1) || !locator || !tracker || locator->CountOrganPoints() == 0 ||
        m_microns.x == 0 || m_microns.y == 0 || m_drawArea.Width() == 0)
        return;
    std::vector<CGpsMark> points;
    const int count = static_cast<int>(locator->GetOrganPoints(points));
    const MarkProfile profile = ReadMarkProfile(dc, mask);
    const int mid = (box.top + box.bottom) / 2;
    const double scale = static_cast<double>(box.Width()) / m_drawArea.Width();
    for (int i = 0; i < count; ++i) {
        const TrackedPoint point = Locate(*tracker, points[i]);
        // Converting an infinite or NaN distance to int is undefined, so such a point is left out.
        if (!std::isfinite(point.distance))
            continue;
        // Millimetres become image pixels, then box pixels. With us.x 10, 100 microns per pixel,
        // origin 300, a drawing width of 800 and a box 200 wide starting at 50, x is (100 + 300) *
        // 0.25 + 50 = 150.
        const int x =
            static_cast<int>((static_cast<double>(point.us.x) * 1000 / m_microns.x + m_origin.x) * scale) + box.left;
        const int y = static_cast<int>(mid + point.distance * 1000 / m_microns.y);
        // The lowercase r gives these points their own cached positions. Sharing the R labels of
        // DrawOrganPoints would make the two views overwrite each other's anchors.
        DrawMark(dc, mask, x, y, platform::wformat(L"r%d", i + 1), point.distance, profile, 1, 0);
    }
}
