/*
 * Carries port assignments and calibrations from the profile and the XML files to the position
 * tracker. ApplyTrackingConfig settles the ports, the needle type and the drawing switches, sends
 * the sensor setup to the tracker and, unless the zone is frozen, goes on to LoadParams.
 * LoadParams depends on that order: it uses the m_probePort and m_needleType set just before,
 * looks up the probe by id and sensor serial, rebuilds the needle list and passes both
 * calibrations on. The needle list, its index and the needle type are shared state guarded by
 * m_csNeedles.
 */
#include "Zones/CZoneGPS.h"

#include "Zones/CGPSProbeWarn.h"
#include "Zones/GpsCalibrationFiles.h"
#include "Zones/GpsPortConfig.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/StateChangeTypes.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "gps/CProbeCalibration.h"
#include "gps/GPS.h"
#include "gps/LocatorFactory.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The system state that tells a modal dialog is open.
constexpr int kGpsModalDialogState = 17;

// Ports 0 to 3 map straight onto the enum. Every other number, such as 4 or the -1 that
// FindProbePort returns without a probe, becomes SensorNone.
kvz::gps::SensorPort gpsParamsSensorPort(int port)
{
    return port < 0 || port > 3 ? kvz::gps::SensorNone : static_cast<kvz::gps::SensorPort>(port);
}

// Reports one failure twice: the message itself goes to the log, while the user sees the localized
// text behind the balloon key. Both go through a "%s" format, so a percent sign in the text is not
// taken for a format code.
void gpsParamsLoadFailed(const char* function, int line, const wchar_t* message, const char* balloon)
{
    kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", function, line, kvzLogger::LOG_ERROR, 0)(L"%s", message);
    BalloonMessageService(__FILE__, function, line, false, BalloonMessageService::eWarning)(
        GetStr("balloon.tovixgps.header").str().c_str(), L"%s", GetStr(balloon).str().c_str());
}

// The first calibration of "probes.xml" for the probe and its sensor.
std::optional<CProbeCalibration> gpsProbeCalibration(int probeId, int serial)
{
    kvzXMLFile file;
    if (!file.open(GpsCalibrationFiles::probesFile(), false))
        return std::nullopt;
    // The search stops at the first match, so the order in the file decides between duplicates. A
    // file that does not open gives the same empty result as a file without a match.
    for (kvzXMLNode child = file.getRootElement().getFirstChild(); child.isValid(); child = child.getNextElement()) {
        // The try block sits inside the loop so that one entry that throws is reported and
        // skipped, and the entries after it are still tried.
        try {
            CProbeCalibration calibration(child);
            if (calibration.getProbeId() == probeId && calibration.isSensorMatch(serial, false))
                return calibration;
        } catch (const wchar_t* message) {
            gpsParamsLoadFailed(__func__, __LINE__, message, "tovixgps.probecalifailed");
        }
    }
    return std::nullopt;
}

}  // namespace

// Gives -1 without a probe. The port comes from the profile on each call, not from m_probePort, so
// the answer does not depend on ApplyTrackingConfig having run.
int CZoneGPS::FindProbePort() const
{
    if (!m_probe)
        return -1;
    const auto kind = IsLinear()   ? GpsPortConfig::ProbeKind::Linear
                      : IsConvex() ? GpsPortConfig::ProbeKind::Convex
                                   : GpsPortConfig::ProbeKind::Other;
    return GpsPortConfig::fromProfile().probePort(kind, m_probe->getName());
}

bool CZoneGPS::HasProbeSensorSignal() const
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    const int port = FindProbePort();
    if (!tracker || port < 0)
        return false;
    // A position of exactly (0, 0, 0) counts as no signal; a single coordinate other than zero is
    // enough for true.
    const XVector3by1 position = tracker->GetSensorPosition(gpsParamsSensorPort(port), kvz::gps::SensorNone);
    return position.x != 0 || position.y != 0 || position.z != 0;
}

// LoadNeedleCalibrations sets the index to the list size when no type matches, so with three
// needles an index of 3 means none. LoadParams calls this while it already holds m_csNeedles, so
// the lock must stay one that the same thread can enter twice.
bool CZoneGPS::HasValidNeedle() const
{
    CriticalSectionLock lock(m_csNeedles);
    return !m_needleCalibrations.empty() && m_needleIndex >= 0 &&
           m_needleIndex < static_cast<int>(m_needleCalibrations.size());
}

// True means that both the probe and the needle calibration reached the tracker. A frozen zone
// returns false although its ports and switches have been applied.
bool CZoneGPS::ApplyTrackingConfig()
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    if (!tracker || !tracker->IsGPSAvailable() || !m_probe || !m_probe->supportsGPS())
        return false;
    // Cleared only after the checks above, so a reload request stays pending while the tracker or
    // a suitable probe is not there.
    m_bReloadParams = false;
    const GpsPortConfig config = GpsPortConfig::fromProfile();
    m_probePort = FindProbePort();
    m_needlePort = config.needlePort(Setting(L"LastUsedNeedlePort", -1));
    std::vector<int> fiducials = config.fiducialPorts();
    // Must run before m_fiducialPorts is overwritten, since it compares with the old list. Only
    // the count matters: a change from two ports to three resets the marks, a move of two marks to
    // other ports does not.
    if (fiducials.size() != m_fiducialPorts.size())
        ResetMarks(LocatorFactory::GetLocator(false).get());
    m_fiducialPorts = fiducials;
    std::vector<kvz::gps::SensorPort> ports;
    for (int port : m_fiducialPorts)
        ports.push_back(gpsParamsSensorPort(port));
    tracker->SetSensorConfig(gpsParamsSensorPort(m_probePort), gpsParamsSensorPort(m_needlePort), ports);
    if (m_needlePort >= 0) {
        CriticalSectionLock lock(m_csNeedles);
        m_needleType = config.needleTypeOn(m_needlePort);
    }
    m_debugInfo = Setting(L"DebugInfo", 0) != 0;
    m_drawNeedle = Setting(L"DrawNeedle", 1) != 0;
    m_drawSideBar = Setting(L"DrawSideBar", 0) != 0;
    m_drawProbeHead = Setting(L"DrawProbeHead", 1) != 0;
    m_drawArrows = Setting(L"DrawArrows", 1) != 0;
    m_drawProbeImage = Setting(L"DrawProbeImage", 1) != 0;
    m_showHints = Setting(L"ShowHints", 1) != 0;
    m_drawCircleIntersect = Setting(L"DrawCircleIntersect", 0) != 0;
    // Needle tracking goes off only when NeedleTrackOff and ResearchPackage are both set; either
    // one alone leaves it on.
    m_bNeedleTrackOn = !(Setting(L"NeedleTrackOff", 0) &&
                         sysutil::GetProfileIntW(L"Settings\\Research", L"ResearchPackage", 0));
    SetImageDimension();
    ReadTrackingVariables();
    if (m_frozen)
        return false;
    const bool loaded = LoadParams();
    if (loaded && m_bNeedleTrackOn)
        ShowStartHint();
    if (GetSafeHwnd())
        Invalidate();
    return loaded;
}

bool CZoneGPS::LoadParams()
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    // Cleared first, so each early return below leaves the probe marked as not calibrated.
    m_bProbeCalibration = false;
    if (!tracker || !m_probe || m_probePort < 0)
        return false;
    const int serial = tracker->GetSensorSN(gpsParamsSensorPort(m_probePort));
    std::optional<CProbeCalibration> calibration = gpsProbeCalibration(m_probe->getId(), serial);
    if (calibration)
        m_greenMarkDist = calibration->getGreenXMarkDist();
    const GpsCalibrationFiles::OldConvexEntry oldConvex = GpsCalibrationFiles::oldConvexEntry(serial);
    const kvz::gps::DriveBayRevision revision = tracker->ProbeAdjustment(static_cast<std::uint16_t>(m_probePort));
    GpsCalibrationFiles::StoredOffsets stored;
    // Stored offsets matter only for revision 0 and a serial that needs them. If none are found
    // the user is asked in a modal dialog, and the load then carries on with the entry as it
    // stands. This function takes m_csNeedles only further down, so it does not hold the lock
    // while the dialog is open.
    if (revision == kvz::gps::DriveBayRevision0 && !GpsCalibrationFiles::needsNoOffsets(serial)) {
        stored = GpsCalibrationFiles::storedOffsets(serial);
        if (!stored.found)
            AskForSensorOffsets(serial);
    }
    if (!calibration)
        return false;
    m_bProbeCalibration = true;
    LoadNeedleCalibrations();
    // The overrides change the local copy only, and m_greenMarkDist was taken before them, so it
    // keeps the value from the file.
    m_calibOverrides.applyTo(*calibration, tracker->GetMRTFlag());
    // The offsets the tracker found on the sensor itself come first.
    const bool sensorOffsets = revision != kvz::gps::DriveBayRevision0 && tracker->GetNewProbeFlag();
    tracker->SetProbeCaliParams(*calibration, stored.offsets, stored.base, stored.baseFound, oldConvex.found,
                                oldConvex.axialFactor, oldConvex.upOffset, sensorOffsets, tracker->GetSTIProbeFlag());
    CriticalSectionLock lock(m_csNeedles);
    // The probe parameters have been sent by now. Returning false here leaves m_bProbeCalibration
    // true: the probe is calibrated, the needle is not. The lock is held from this check to the
    // use of the index, so the list cannot be rebuilt in between.
    if (!HasValidNeedle())
        return false;
    tracker->SetNeedleCaliParams(m_needleCalibrations[m_needleIndex],
                                 m_needleType == GpsNeedle05mmNerve || m_needleType == GpsNeedle05mmTIPSS);
    return true;
}

// Tracking is stopped before the dialog opens and comes back only when the dialog's result is 1;
// any other result leaves it off. The two state signals form a pair around DoModal, so listeners
// see the modal state end as well as begin.
void CZoneGPS::AskForSensorOffsets(int serial)
{
    DeactivateGPS();
    ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(kGpsModalDialogState), true);
    CGPSProbeWarn dialog(this);
    dialog.m_serial = serial;
    dialog.DoModal();
    ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(kGpsModalDialogState), false);
    if (dialog.m_result == 1)
        ActivateGPS();
}

void CZoneGPS::LoadNeedleCalibrations()
{
    CriticalSectionLock lock(m_csNeedles);
    // Emptied before the file is opened, so a failed open leaves no old needles behind: the list
    // is empty, the index becomes 0 and HasValidNeedle is false.
    m_needleCalibrations.clear();
    kvzXMLFile file;
    if (file.open(GpsCalibrationFiles::needlesFile(), false)) {
        for (kvzXMLNode child = file.getRootElement().getFirstChild(); child.isValid();
             child = child.getNextElement()) {
            try {
                CNeedleCalibration needle(child);
                if (needle.getType() != GpsNeedleUnknown)
                    m_needleCalibrations.push_back(needle);
            } catch (const wchar_t* message) {
                gpsParamsLoadFailed(__func__, __LINE__, message, "tovixgps.needlefileloadfailed");
            }
        }
    }
    // The custom needle takes the place of the first VirtuTRAX entry and is not added if there is
    // none. This comes before the index search, which therefore compares the custom needle's own
    // type.
    if (m_bCustomNeedle)
        for (CNeedleCalibration& needle : m_needleCalibrations)
            if (needle.getType() == GpsNeedleVirtuTRAX) {
                needle = m_customNeedle;
                break;
            }
    // The size serves as the "not found" index. With two needles and no match it stays 2;
    // otherwise the first needle of the wanted type wins.
    m_needleIndex = static_cast<int>(m_needleCalibrations.size());
    for (std::size_t i = 0; i < m_needleCalibrations.size(); ++i)
        if (m_needleCalibrations[i].getType() == m_needleType) {
            m_needleIndex = static_cast<int>(i);
            break;
        }
}
