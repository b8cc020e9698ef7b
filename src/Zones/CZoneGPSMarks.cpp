/*
 * Turns screen positions into tracked marks, steps the current marker index and draws the stored
 * marks over the ultrasound image. A marking command runs from PushMark to MarkBiopsyLocation,
 * which takes the position from the biopsy guide or the needle tip, or else opens manual
 * placement. The marks live in the locator, so each drawing pass reads them back and Locate
 * projects them to a pixel and a distance from the image plane. PushMark, MarkerInc and MarkerDec
 * need a finished organ registration and notify the user when there is none. DrawMark and
 * DrawMarks keep caches between passes, and ResetMarks clears these together with the locator.
 */
#include "Zones/CZoneGPS.h"

#include "Zones/CZoneBiopsy.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneNotification.h"
#include "Zones/GpsNeedleGeometry.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CValue.h"
#include "gps/GPS.h"
#include "gps/IOrganRegister.h"
#include "gps/LocatorFactory.h"
#include "platform/SystemSounds.h"
#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdlib>

namespace {


// The finished text goes in as an argument to a fixed %s format, so a percent sign inside it is
// not parsed a second time. The line number is a parameter because __LINE__ expands where it is
// written.
void gpsLogDebug(int line, const std::wstring& text)
{
    kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", "CZoneGPS", line, kvzLogger::LOG_DEBUG, 0)(L"%s", text.c_str());
}

void gpsSignalMarker(const std::wstring& name, const std::wstring& value)
{
    ActionState::Signal(ActionStateInfo(name, ActionStateType(0), L"GPS Marker"), GetStr("zones.gps.marker").str(),
                        value);
}

}  // namespace

// True only with a nonzero mode ID and both variable collections present. The methods that toggle
// the placement user mode test this first, which is what lets them dereference m_systemvariables.
bool CZoneGPS::MarkPlacementMode()
{
    return m_modevariables && m_modevariables->GetModeID() != 0 && m_systemvariables;
}

// Converts a window position to millimetres from the image origin: the pixel offset after Flip,
// times microns per pixel, over 1000. With m_microns.x at 100, a point 50 pixels right of
// m_origin.x is 5.0 mm lateral. The pair holds depth first and lateral second, the reverse of the
// x, y arguments and of the log text.
std::pair<double, double> CZoneGPS::GetUSPoint(int x, int y, bool log) const
{
    const CPoint point = Flip(CPoint(x, y));
    const double depth = static_cast<double>(point.y - m_origin.y) * m_microns.y / 1000;
    const double lateral = static_cast<double>(point.x - m_origin.x) * m_microns.x / 1000;
    if (log)
        gpsLogDebug(__LINE__, platform::wformat(L"m_origin[%d %d], point[%d %d], US pt[%.2f %.2f]", m_origin.x,
                                             m_origin.y, point.x, point.y, lateral, depth));
    return {depth, lateral};
}

// If no tracker is loaded, the conversion is skipped and the mark comes back as constructed for
// this index.
CGpsMark CZoneGPS::GetGpsPoint(int x, int y, int index, bool log) const
{
    const auto us = GetUSPoint(x, y, log);
    CGpsMark mark(index);
    if (kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll)
        tracker->UsPtToGpsPt(kvz::gps::QRParams{us.first, us.second}, mark, 0);
    if (log)
        gpsLogDebug(__LINE__, platform::wformat(L"Result gpsPt[%d]: [%.2f %.2f %.2f]", index, mark.x, mark.y, mark.z));
    return mark;
}

// Counterpart of GetGpsPoint for registration by calipers. OnStateChange calls MarkProbeLocation
// when such a registration starts, and OnCaliperPoint hands the result to the locator's Next, not
// to a numbered marker slot, hence the ID of -1.
CGpsMark CZoneGPS::GetGpsPointByMarkedProbe(int x, int y, bool log) const
{
    const auto us = GetUSPoint(x, y, log);
    CGpsMark mark(-1);
    if (kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll)
        tracker->UsPtToGpsPtByMarkedProbe(kvz::gps::QRParams{us.first, us.second}, mark, 0);
    if (log)
        gpsLogDebug(__LINE__, platform::wformat(L"result gpsPt[%.2f %.2f %.2f]", mark.x, mark.y, mark.z));
    return mark;
}

// A true result proves that GetLocator(false) gave a locator, so MarkerInc, MarkerDec and
// HistoryAction use it without a null test of their own. A registration in progress counts as not
// done, whatever the locator reports.
bool CZoneGPS::CheckRegistrationDone()
{
    auto locator = LocatorFactory::GetLocator(false);
    if (!m_bOrganRegistering && locator && locator->IsDone())
        return true;
    Notify(GetStr("organreg.msg.notdone").str());
    return false;
}

void CZoneGPS::MarkerInc()
{
    if (!CheckRegistrationDone())
        return;
    auto locator = LocatorFactory::GetLocator(false);
    if (locator->IncMarkerIndex())
        BeginMarkPlacement(locator->GetMarkerIndex());
}

void CZoneGPS::MarkerDec()
{
    if (!CheckRegistrationDone())
        return;
    auto locator = LocatorFactory::GetLocator(false);
    // A negative index means that no marker is current, so placement ends here instead of moving
    // to another marker.
    if (locator->DecMarkerIndex() < 0) {
        gpsSignalMarker(m_info.name, L"");
        EndMarkPlacement();
    } else {
        BeginMarkPlacement(locator->GetMarkerIndex());
    }
}

void CZoneGPS::PushMark()
{
    auto locator = LocatorFactory::GetLocator(false);
    if (m_bOrganRegistering || !locator || !locator->IsDone()) {
        Notify(GetStr("organreg.msg.notdone").str());
        return;
    }
    const int i = locator->GetMarkerIndex();
    // One command both places and deletes. An index out of range or a slot that was reset gets a
    // new mark, while a filled slot is emptied below. With two filled markers, index 2 places a
    // third and index 1 deletes the second.
    if (i < 0 || i >= static_cast<int>(locator->CountMarkers()) || locator->GetMarker(i).IsReset()) {
        MarkBiopsyLocation(locator.get());
        return;
    }
    locator->ResetMarker(i);
    if (Setting(L"AutoDecrementOnDeleteMark", 0)) {
        // MarkerDec switches placement on when it lands on an earlier marker, so EndMarkPlacement
        // has to come after it. In the other order, a deletion would leave the user in placement
        // mode.
        MarkerDec();
        EndMarkPlacement();
    }
}

// An index at or past the count appends, so the mark lands at the end of the list. With three
// markers, index 2 overwrites the last one and index 3 adds a fourth.
void CZoneGPS::StoreMark(IOrganRegister& locator, int index, const CGpsMark& mark)
{
    if (index < static_cast<int>(locator.CountMarkers()))
        locator.SetMarker(index, mark);
    else
        locator.AppendMarker(mark);
}

void CZoneGPS::MarkBiopsyLocation(IOrganRegister* locator)
{
    // The index is advanced only when it is negative, that is, when no marker is current yet. An
    // existing index is kept, so that marking fills the current slot.
    if (!locator || (locator->GetMarkerIndex() < 0 && !locator->IncMarkerIndex()))
        return;
    const int i = locator->GetMarkerIndex();
    if (i < 0)
        return;
    CGpsMark mark(i);
    auto* biopsy = m_pZones ? dynamic_cast<CZoneBiopsy*>(m_pZones->FindType(ZONE_BIOPSY)) : nullptr;
    // The biopsy guide takes precedence over a tracked needle when both are available.
    if (m_pZones && m_pZones->IsBiopsyOn() && biopsy) {
        const CPoint guide = biopsy->GetGuidePoint();
        gpsLogDebug(__LINE__, platform::wformat(L"ptBiopsy[%d %d]", guide.x, guide.y));
        mark = GetGpsPoint(guide.x, guide.y, i, true);
    } else if (m_classes.needle > 1 && m_bNeedleTrackOn) {
        if (kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll)
            tracker->MarkNeedleTip(mark, 1);
    } else {
        // With neither source the user has to point at the spot, so nothing is stored and the
        // index stays where it is.
        BeginMarkPlacement(i);
        return;
    }
    StoreMark(*locator, i, mark);
    // Advancing also opens placement for the next marker, so a successful automatic mark can leave
    // placement mode on.
    MarkerInc();
    PlayMarkingSound();
}

void CZoneGPS::PlayMarkingSound() const
{
    const std::wstring sound =
        sysutil::GetProfileStringW(kProfileSection, L"SoundFile_Marking", L"Windows XP Menu Command.wav");
    // The asynchronous flag returns at once instead of blocking the marking, and the no-stop flag
    // leaves a sound that is already playing alone.
    platform::PlaySound(sound.c_str(), platform::SND_ALIAS | platform::SND_NOSTOP | platform::SND_ASYNC);
}

// The user mode can only be toggled here, so its state is tested first. A blind toggle would
// switch placement off when MarkerInc moves from one marker to the next. The signalled number is
// one-based: index 0 goes out as 1.
void CZoneGPS::BeginMarkPlacement(int index)
{
    if (MarkPlacementMode() && !m_systemvariables->IsUserModeGpsMarkPlacement())
        m_systemvariables->ToggleUserModeGpsMarkPlacement();
    gpsSignalMarker(m_info.name, std::to_wstring(index + 1));
    OnReleaseMouse();
    m_bMarking = true;
}

void CZoneGPS::EndMarkPlacement()
{
    m_bMarking = false;
    if (MarkPlacementMode() && m_systemvariables->IsUserModeGpsMarkPlacement())
        m_systemvariables->ToggleUserModeGpsMarkPlacement();
}

// Accepts a null locator and still clears the cached drawing state. The label positions must go,
// or a new mark with a reused label would snap to the old spot when it falls within the jitter
// tolerance. Zeroed counts make the drawing methods log positions again once there are points.
void CZoneGPS::ResetMarks(IOrganRegister* locator)
{
    if (locator)
        locator->Reset();
    gpsSignalMarker(m_info.name, L"");
    m_markLabels.clear();
    m_lastRegPoint = CPoint(0, 0);
    m_lastMarkCount = 0;
    m_lastHistoryCount = 0;
    m_lastOrganPointCount = 0;
    m_lastHistoryIndex = 0;
}

// Passes with exactly three fiducial ports, or with any number when Force3Fiducials is 0. A
// refusal warns the user and signals organ registration as off, so callers only have to return.
bool CZoneGPS::ValidateFiducial()
{
    if (m_fiducialPorts.size() == 3 || !Setting(L"Force3Fiducials", 1))
        return true;
    BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eWarning)(
        GetStr("balloon.tovixgps.header").str().c_str(), L"%s", GetStr("organreg.msg.3fiducialrequired").str().c_str());
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1), L"GPS Organ Reg"), 0);
    return false;
}

// Besides reading the settings, this sets the text colour and background mode that DrawMark relies
// on for its labels, so it has to run on the same device context before the first mark of a pass.
CZoneGPS::MarkProfile CZoneGPS::ReadMarkProfile(CDC* dc, bool mask) const
{
    dc->SetTextColor(mask ? RGB(0, 0, 0) : RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    MarkProfile profile;
    profile.depths = GpsMarkStyle::Checked(Setting(L"InplaneInMM", 2), Setting(L"MaxViewDepthInMM", 10));
    profile.scaleBrightness = Setting(L"ScaleBrightness", 0) != 0;
    profile.fadeOut = Setting(L"FadeoutMarker", 1) != 0;
    profile.sameSize = Setting(L"UseSameMarkerSize", 0) != 0;
    return profile;
}

// The inverse path of GetUSPoint, with Flip applied last instead of first. The distance is
// converted to millimetres because the depth limits in MarkProfile are in that unit.
CZoneGPS::TrackedPoint CZoneGPS::Locate(const kvz::gps::Dll& tracker, const CGpsMark& mark) const
{
    TrackedPoint point;
    point.us = tracker.GpsPtToUsPt(mark, 0);
    point.pixel = Flip(GpsNeedleGeometry::PixelOfMm(point.us.x, point.us.y, m_origin, m_microns));
    CValue distance = tracker.DistanceToPlane(mark);
    distance.convert(CValue::UNIT_MM);
    point.distance = distance.getValue();
    return point;
}

// Shape 1 is a triangle, 2 a pie whose angle comes from pieIndex, and other values give a circle.
// The label is also the key of the position cache, so marks drawn side by side need distinct
// labels; the H, R and r prefixes keep the kinds apart.
void CZoneGPS::DrawMark(CDC* dc, bool mask, int x, int y, const std::wstring& label, double d,
                        const MarkProfile& profile, int shape, int pieIndex)
{
    const GpsMarkStyle style = GpsMarkStyle::Of(d, profile.depths, profile.scaleBrightness, profile.fadeOut,
                                                profile.sameSize);
    if (!style.drawn)
        return;
    // Small tracker jitter leaves the mark where it was drawn.
    const int tolerance = Setting(L"VibrationTolerance", 5);
    // The anchor moves only when the tolerance is exceeded on either axis. With tolerance 5 and an
    // anchor at (100, 100), a mark at (104, 97) is still drawn at (100, 100), while (106, 100)
    // becomes the new anchor. Since small moves do not update it, slow drift shows as a jump once
    // it adds up.
    auto known = m_markLabels.find(label);
    if (known != m_markLabels.end() && std::abs(known->second.x - x) <= tolerance &&
        std::abs(known->second.y - y) <= tolerance) {
        x = known->second.x;
        y = known->second.y;
    } else {
        m_markLabels[label] = CPoint(x, y);
    }
    const COLORREF colour = mask ? RGB(0, 0, 0) : style.colour;
    CPen pen(PS_SOLID, shape == 2 ? 1 : 2, colour);
    CBrush white(RGB(255, 255, 255));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&white);
    const int v = style.size;
    if (shape == 1) {
        dc->BeginPath();
        dc->MoveTo(x, y - v);
        // 0.866 is the sine of 60 degrees, which makes the triangle equilateral about its centre.
        // With size 10 at (100, 100), the corners are (100, 90), (108, 105) and (91, 105) after
        // truncation.
        dc->LineTo(static_cast<int>(x + 0.866 * v), y + v / 2);
        dc->LineTo(static_cast<int>(x - 0.866 * v), y + v / 2);
        dc->CloseFigure();
        dc->EndPath();
        dc->StrokeAndFillPath();
    } else if (shape == 2) {
        // The end ray steps 30 degrees clockwise per history set, from a start ray at twelve
        // o'clock. Index 0 gives 60 degrees and index 2 gives 0, or three o'clock; index 12 looks
        // like index 0 again.
        const double angle = (90.0 - (pieIndex + 1) * 30.0) * 3.14159265358979 / 180;
        const POINT start{x, y - v};
        const POINT end{static_cast<int>(x + v * std::cos(angle)), static_cast<int>(y - v * std::sin(angle))};
        dc->Pie(CRect(x - v, y - v, x + v, y + v), start, end);
    } else {
        dc->Ellipse(CRect(x - v, y - v, x + v, y + v));
    }
    // The pen and brush are locals, so the old objects must be selected back before these are
    // destroyed at the end of the method.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    CFont* oldFont = dc->SelectObject(style.nearFont ? &m_font9 : &m_font8);
    CRect text(x - v - 2, y - v - 15, x - v + 13, y - v);
    dc->DrawText(label, &text, DT_CENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
}

void CZoneGPS::DrawMarks(CDC* dc, bool mask)
{
    auto locator = LocatorFactory::GetLocator(false);
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    if (!locator || !tracker)
        return;
    const MarkProfile profile = ReadMarkProfile(dc, mask);
    const int count = static_cast<int>(locator->CountMarkers());
    // Positions are logged only on the first pass after the number of markers changes, which keeps
    // repeated repaints from filling the log.
    const bool logPositions = count != m_lastMarkCount;
    for (int i = 0; i < count; ++i) {
        const CGpsMark& mark = locator->GetMarker(i);
        if (mark.IsReset())
            continue;
        const TrackedPoint point = Locate(*tracker, mark);
        if (logPositions)
            gpsLogDebug(__LINE__, platform::wformat(L"Current Marker[%d/%d]: usPt[%d, %d], point[%d, %d]", i, count,
                                                 point.us.x, point.us.y, point.pixel.x, point.pixel.y));
        DrawMark(dc, mask, point.pixel.x, point.pixel.y, platform::wformat(L"%d", mark.GetID() + 1), point.distance,
                 profile, 0, 0);
    }
    m_lastMarkCount = count;
    const int h = locator->GetHistorySetIndex();
    // A negative index means that no history set is selected, and only the current markers are
    // shown.
    if (h < 0)
        return;
    std::vector<CGpsMark> history;
    const int size = static_cast<int>(locator->GetHistorySet(h, history));
    const bool logHistory = h != m_lastHistoryIndex || size != m_lastHistoryCount;
    for (int i = 0; i < size; ++i) {
        if (history[i].IsReset())
            continue;
        const TrackedPoint point = Locate(*tracker, history[i]);
        if (logHistory)
            gpsLogDebug(__LINE__, platform::wformat(L"History Set[%d] Point[%d/%d]: usPt[%d, %d], point[%d, %d]", h, i,
                                                 size, point.us.x, point.us.y, point.pixel.x, point.pixel.y));
        DrawMark(dc, mask, point.pixel.x, point.pixel.y, platform::wformat(L"H%d", history[i].GetID() + 1),
                 point.distance, profile, 2, h);
    }
    m_lastHistoryIndex = h;
    m_lastHistoryCount = size;
}
