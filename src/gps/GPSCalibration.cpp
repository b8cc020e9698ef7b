/*
 * Turns the collected sensor samples and image points into the probe and needle calibrations and
 * hands them to the transform under the data lock. The first needle method runs in order:
 * CalibrateNeedleTip finds the tip, step 2 records where that tip is in tracker space, and step 3
 * expresses the recorded point in the sensor's frame as the middle point. The second method does
 * the same with fixture values, and its step 3 replaces the middle point its step 1 set.
 */
#include "gps/GPS.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/CalibrationFit.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

// The probe and needle calibrations the tracking zone runs through the
// session.
namespace kvz::gps {

namespace {

// Where the fixture of the second needle method holds the needle's middle
// point (tracker space) and the offset it gives the tip (sensor frame).
const XVector3by1 kFixturePoint(140.11095187744138, 31.250421557617184, 20.372712009277365);
const XVector3by1 kFixtureOffset(10.70903667629787, -0.8097259566124837, -0.8935186997651636);

constexpr uint16_t kMethod1Sensor = 2;
constexpr uint16_t kMethod2Sensor = 1;

void logTooFew(const char* function, const wchar_t* what, size_t have, int want)
{
    kvzLogger::kvzLogHelper(__FILE__, function, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"Calibration needs %d %s but has %d; the calibration is left as it was", want, what,
        static_cast<int>(have));
}

} // namespace

int Dll::SetPoint(double a, double b)
{
    m_imagePoints.emplace_back(b, a);
    return 1;
}

// Samples and image points are paired by their place in the two lists. With 12 samples of which 2
// are for testing, wanted is 10 and samples 1 to 9 enter the fit. Both lists are emptied only on
// success, so after a refusal more samples can be added.
int Dll::CalibrateProbe()
{
    const int wanted = m_probeCount - m_probeTestCount;
    const size_t have = std::min(m_probeSamples.size(), m_imagePoints.size());
    // Sample 0 is not used: the fit needs two samples at least.
    if (wanted < 2 || have < static_cast<size_t>(wanted)) {
        logTooFew("Dll::CalibrateProbe", L"probe samples", have, wanted < 2 ? 2 : wanted);
        return 0;
    }
    const CalibrationFit::ProbeResult fit =
        CalibrationFit::FitProbe(m_probeSamples, m_imagePoints, 1, static_cast<size_t>(wanted - 1));
    {
        CriticalSectionLock data(m_csData);
        m_transform.SetCaliProbe(fit.calibration);
    }
    m_probeSamples.clear();
    m_imagePoints.clear();
    return 1;
}

int Dll::CalibrateNeedleTip()
{
    const int wanted = m_needleCount - m_needleTestCount;
    if (wanted < 1 || m_needleSamples.size() < static_cast<size_t>(wanted)) {
        logTooFew("Dll::CalibrateNeedleTip", L"needle samples", m_needleSamples.size(), wanted < 1 ? 1 : wanted);
        return 0;
    }
    const XVector3by1 tip = CalibrationFit::FitPivot(m_needleSamples, static_cast<size_t>(wanted));
    {
        CriticalSectionLock data(m_csData);
        m_transform.SetNeedleTipVector(tip);
    }
    m_needleSamples.clear();
    return 1;
}

std::pair<XMatrix3by3, XVector3by1> Dll::ReadPose(uint16_t sensor)
{
    Record record{};
    errorHandler(ReadRecord(sensor, record));
    return {XMatrix3by3(record), XVector3by1(record.x, record.y, record.z)};
}

int Dll::RecordOffsetPoint(uint16_t sensor, const XVector3by1& offset)
{
    const auto [rotation, position] = ReadPose(sensor);
    m_method2Offset = offset;
    // With no rotation, a sensor at (10, 0, 0) and an offset of (1, 2, 3) record (11, 2, 3); if
    // the sensor is at (5, 0, 0) in the last step, the middle point becomes (6, 2, 3).
    m_recordedPoint = rotation * m_method2Offset + position;
    return 1;
}

int Dll::MiddleFromRecordedPoint(uint16_t sensor)
{
    const auto [rotation, position] = ReadPose(sensor);
    // The pose is read before this lock is taken, so a tracking cycle is not held up while the
    // device answers.
    CriticalSectionLock data(m_csData);
    m_transform.SetMiddlePointVector(XMatrix3by3::invert(rotation) * (m_recordedPoint - position));
    return 1;
}

int Dll::CalibrateNeedleStep2()
{
    return RecordOffsetPoint(kMethod1Sensor, GetNeedleTipVector());
}

int Dll::CalibrateNeedleStep3()
{
    return MiddleFromRecordedPoint(kMethod1Sensor);
}

int Dll::CalibrateNeedleMethod2Step1()
{
    const auto [rotation, position] = ReadPose(kMethod2Sensor);
    CriticalSectionLock data(m_csData);
    m_transform.SetMiddlePointVector(XMatrix3by3::invert(rotation) * (kFixturePoint - position));
    return 1;
}

int Dll::CalibrateNeedleMethod2Step2()
{
    return RecordOffsetPoint(kMethod2Sensor, kFixtureOffset);
}

int Dll::CalibrateNeedleMethod2Step3()
{
    return MiddleFromRecordedPoint(kMethod2Sensor);
}

} // namespace kvz::gps
