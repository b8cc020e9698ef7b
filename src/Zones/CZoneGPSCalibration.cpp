/*
 * Leads the operator through the probe and the needle calibration and writes the results as XML
 * files. A start method sizes the tracker's sample memory and resets the counter; after that,
 * clicks on the frozen image or calls of the step method move the procedure on by one sample or
 * one phase. The tracker does the computing, while the zone keeps the count, the phase and the
 * running flags, which the status text also reads. The middle point and needle tip vectors are
 * read back from the tracker once it has finished computing.
 */
#include "Zones/CZoneGPS.h"

#include "Zones/GpsCalibrationFiles.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/GPS.h"
#include "platform/Utf8.h"
#include "platform/gui/CFileDialog.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <filesystem>
#include <system_error>

namespace {


kvz::gps::Dll* gpsCalibrationTracker()
{
    return kvz::gps::Dll::getInstance(false);
}

}  // namespace

void CZoneGPS::StartProbeCalibration()
{
    // The first two sizes are the same constants that the click and step handlers count up to, so
    // the tracker's memory and the end of the sampling stay in step.
    gpsCalibrationTracker()->InitMemory(kProbeCalibSamples, kNeedleTipSamples, 5, 2);
    m_calibSamples = 0;
    m_bProbeCalibrating = true;
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneGPS::ProbeCalibrationClick(CPoint point)
{
    // A click counts only on a frozen image and only while m_bSampleTaken is clear. The flag is
    // set below and not cleared here, so further clicks are ignored until it is reset elsewhere.
    if (!m_frozen || m_bSampleTaken || !m_bProbeCalibrating)
        return;
    ++m_calibSamples;
    m_bSampleTaken = true;
    // The calibration target is clicked on the image as it stands, unflipped.
    const double lateral = static_cast<double>(point.x - m_origin.x) * m_microns.x / 1000;
    // Pixels times microns per pixel, over 1000, gives millimetres: 200 pixels below the origin at
    // 100 microns each are 20 mm.
    const double depth = static_cast<double>(point.y - m_origin.y) * m_microns.y / 1000;
    kvz::gps::Dll* tracker = gpsCalibrationTracker();
    tracker->SetPoint(lateral, depth);
    m_calibClick[0] = lateral;
    m_calibClick[1] = depth;
    // With a zero sensor position the increment above is undone, so the click brings the end of
    // the sampling no closer.
    if (m_sensorPos == 0.0)
        --m_calibSamples;
    if (m_calibSamples >= kProbeCalibSamples) {
        tracker->CalibrateProbe();
        // SendMessage returns only when the message has been handled, so the procedure still
        // counts as running during that time and the flag drops afterwards.
        SendMessage(kSaveCalibrationMessage, 0, 0);
        m_bProbeCalibrating = false;
    }
    Invalidate();
}

void CZoneGPS::OnSaveCalibration()
{
    ReleaseMouse();
    CFileDialog dialog(false, L"xml", L"", OFN_FILEMUSTEXIST, L"XML Files (*.xml)|*.xml|All Files (*.*)|*.*||",
                       this);
    // Cancelling writes no file and leaves the tracker's result as it is.
    if (dialog.DoModal() != IDOK)
        return;
    kvz::gps::Dll* tracker = gpsCalibrationTracker();
    if (!GpsCalibrationFiles::WriteGpsParamsFile(dialog.GetPathName(), tracker->GetMiddlePointVector(),
                                                 tracker->GetNeedleTipVector()))
        kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not write %s", dialog.GetPathName().c_str());
}

void CZoneGPS::StartNeedleCalibration()
{
    kvz::gps::Dll* tracker = gpsCalibrationTracker();
    tracker->InitMemory(kProbeCalibSamples, kNeedleTipSamples, 5, 2);
    // Method and phase come from the profile, so the procedure can begin at a later phase than 0.
    m_needleCaliMethod = sysutil::GetProfileIntW(kProfileSection, L"NeedleCaliMethod", 1);
    m_needleCaliPhase = sysutil::GetProfileIntW(kProfileSection, L"NeedleCaliPhase", 0);
    m_calibSamples = 0;
    m_bNeedleCalibrating = true;
    tracker->StopGPS();
    tracker->StartGPS();
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneGPS::NeedleCalibrationStep()
{
    if (!m_bNeedleCalibrating)
        return;
    kvz::gps::Dll* tracker = gpsCalibrationTracker();
    // Method 1 needs at least 32 calls: 30 that give a sample in phase 0, the last of which also
    // computes the tip, then one each for phases 1 and 2.
    if (m_needleCaliMethod == 1) {
        switch (m_needleCaliPhase) {
        case 0:
            ++m_calibSamples;
            m_sensorPos = tracker->GetSensorPosition(kvz::gps::Sensor2, kvz::gps::Sensor2);
            // All three coordinates at exactly zero count as no position, and the step has to be
            // repeated.
            if (m_sensorPos[0] == 0 && m_sensorPos[1] == 0 && m_sensorPos[2] == 0)
                --m_calibSamples;
            if (m_calibSamples >= kNeedleTipSamples) {
                tracker->CalibrateNeedleTip();
                m_needleCaliPhase = 1;
            }
            break;
        case 1:
            tracker->CalibrateNeedleStep2();
            m_needleCaliPhase = 2;
            break;
        case 2: {
            tracker->CalibrateNeedleStep3();
            m_bNeedleCalibrating = false;
            m_needleCaliPhase = 0;
            {
                // The result goes into the first VirtuTRAX needle of the list, and a copy of that
                // entry becomes the custom needle. Without such an entry m_bCustomNeedle stays as
                // it was, but the file is still written.
                CriticalSectionLock lock(m_csNeedles);
                for (CNeedleCalibration& needle : m_needleCalibrations) {
                    if (needle.getType() != GpsNeedleVirtuTRAX)
                        continue;
                    needle.setMiddlePoint(tracker->GetMiddlePointVector());
                    needle.setTip(tracker->GetNeedleTipVector());
                    m_customNeedle = needle;
                    m_bCustomNeedle = true;
                    break;
                }
            }
            // The needle lock has ended here, so drawing, which takes the same lock, does not wait
            // for the disk.
            const std::wstring path = kvzPath::getPath(kvzPath::TovixGps, L"CustomNeedleCalibration.xml");
            if (!GpsCalibrationFiles::WriteGpsParamsFile(path, tracker->GetMiddlePointVector(),
                                                         tracker->GetNeedleTipVector()))
                kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
                    L"Could not write %s", path.c_str());
            tracker->StartGPS();
            break;
        }
        // A phase outside 0 to 2, which the profile can supply, only resets to 0; sampling begins
        // with the next call.
        default:
            m_needleCaliPhase = 0;
            break;
        }
    } else if (m_needleCaliMethod == 2) {
        // Method 2 counts no samples: three calls starting from phase 0 complete it, and a phase
        // other than 0 or 1 runs the last step.
        switch (m_needleCaliPhase) {
        case 0:
            tracker->CalibrateNeedleMethod2Step1();
            m_needleCaliPhase = 1;
            break;
        case 1:
            tracker->CalibrateNeedleMethod2Step2();
            m_needleCaliPhase = 2;
            break;
        default:
            tracker->CalibrateNeedleMethod2Step3();
            m_needleCaliPhase = 0;
            m_bNeedleCalibrating = false;
            break;
        }
    }
    if (GetSafeHwnd())
        Invalidate();
}

// In the folder the profile names, by default "gps_params" in the user
// settings, made when it is missing.
void CZoneGPS::SaveCalibrationParameters()
{
    const std::wstring fallback = kvzPath::getPath(kvzPath::UserSettings, L"gps_params");
    const std::wstring folder = sysutil::GetProfileStringW(kProfileSection, L"CaliParamsFolder", fallback.c_str());
    std::error_code error;
    // This overload reports a file system failure in error instead of throwing. The code is not
    // looked at; a folder that could not be made shows up as the failed write logged below.
    std::filesystem::create_directories(std::filesystem::path(platform::toUtf8(folder)), error);
    const std::wstring path = folder + L"/gpsparams2.xml";
    kvz::gps::Dll* tracker = gpsCalibrationTracker();
    if (!GpsCalibrationFiles::WriteGpsParamsFile(path, tracker->GetMiddlePointVector(), tracker->GetNeedleTipVector()))
        kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not write %s", path.c_str());
}
