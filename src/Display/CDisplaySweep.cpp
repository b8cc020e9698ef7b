// The display base's services to the kinds: measurement regions, the sweep
// rate of scrolling displays, the speckle-reduction settings and the
// transoesophageal probe's temperature and angle sensor.
#include "Display/CDisplay.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/CStatusProbeSensor.h"
#include "imgchain/prmsFilterB.h"
#include "platform/PerformanceCounter.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

namespace {

// Scrolling modes whose sweep wraps: M, PW, triplex, CW, triplex CW,
// colour M, anatomical M and vector Doppler.
bool sweepsByWrap(int mode)
{
    switch (mode) {
    case 1: case 3: case 4: case 11: case 14: case 15: case 17: case 19:
        return true;
    default:
        return false;
    }
}

// The modes that draw line by line as the lines arrive.
bool sweepsByLine(int mode)
{
    // Modes 15 and 17 wrap too but get no line stamps from RecordDrawLineTime, which leaves
    // GetLineRate the wrap time or the nominal line duration to go by.
    return sweepsByWrap(mode) && mode != 15 && mode != 17;
}

constexpr int kMiniTeeProbe = 4;
constexpr double kTemperatureLogPeriodMs = 30000.0;
constexpr double kStaticTemperature = 28.3;

// A null probe counts as one without a sensor, so after a true result the pointer can be used
// without a further test.
bool hasSensor(const KvzProbe* probe)
{
    return probe && probe->supportsTempAngleSensor();
}

} // namespace

CValue CDisplay::GetDeltaPerPixelX()
{
    int x = 0, y = 0;
    GetMicronsPP(x, y);
    return CValue(x, CValue::UNIT_UM);
}

CValue CDisplay::GetDeltaPerPixelY()
{
    int x = 0, y = 0;
    GetMicronsPP(x, y);
    return CValue(y, CValue::UNIT_UM);
}

// The list is emptied first, so an override with extra regions has to call this before it appends
// its own, as the vector Doppler display does.
int CDisplay::GetRegions(std::vector<SRegion>& regions)
{
    regions.clear();
    SRegion region;
    region.displayType = m_info.m_type;
    region.imagingMode = GetImagingMode();
    region.name = CString(m_info.m_name);
    GetDisplayRect(region.pixelRect);
    region.deltaX = GetDeltaPerPixelX();
    region.deltaY = GetDeltaPerPixelY();
    regions.push_back(region);
    return static_cast<int>(regions.size());
}

// Takes the time between two calls as one full sweep across the client area. With a width of 800
// and 4 seconds between calls the rate becomes 200 lines per second. The first call after a reset
// only leaves its stamp, since a stamp of 0 means there is no earlier sweep to measure from.
void CDisplay::ComputeRealtimeLR()
{
    if (!sweepsByWrap(GetImagingMode()))
        return;
    const std::int64_t now = platform::PerformanceCounter();
    if (m_lastSweepStamp > 0) {
        const double seconds = static_cast<double>(now - m_lastSweepStamp) / static_cast<double>(m_counterFrequency);
        m_lineRate = m_clientRect.Width() / seconds;
    }
    m_lastSweepStamp = now;
}

void CDisplay::RecordDrawLineTime()
{
    if (!sweepsByLine(GetImagingMode()))
        return;
    const std::int64_t now = platform::PerformanceCounter();
    // The first stamp stays put while the last one moves on, so the pair spans all lines drawn
    // since the stamps were last zeroed.
    if (m_firstLineStamp == 0)
        m_firstLineStamp = now;
    m_lastLineStamp = now;
}

// Tries the sources in order: the rate measured over a whole sweep, then the average over the
// lines stamped so far, then the nominal line duration. A rate of zero or below means no sweep has
// been measured.
double CDisplay::GetLineRate()
{
    if (m_lineRate > 0)
        return m_lineRate;
    if (m_firstLineStamp > 0 && m_lastLineStamp > 0) {
        const double seconds =
            static_cast<double>(m_lastLineStamp - m_firstLineStamp) / static_cast<double>(m_counterFrequency);
        return GetFrameCount() / seconds;
    }
    // The duration counts in microseconds here: 5000 gives 200 lines per second.
    return 1000000.0 / m_lineDuration;
}

void CDisplay::PopulateASRVariables(prmsFilterB& filter) const
{
    struct Setting {
        const char* id;
        int fallback;
        // The pointer to member lets one loop fill every field, so a new setting needs only a row
        // in the table.
        std::int32_t prmsFilterB::*member;
    };
    static const Setting settings[] = {
        {"ASR Smooth Level", 0, &prmsFilterB::m_asrSmoothLevel},
        {"ASR Line Strength", 0, &prmsFilterB::m_asrLineStrength},
        {"ASR Weight", 0, &prmsFilterB::m_asrWeight},
        {"ASR Contrast", 0, &prmsFilterB::m_asrContrast},
        {"ASR LP Cut", 0, &prmsFilterB::m_asrLpCut},
        {"New ASR Flag", 0, &prmsFilterB::m_newAsrFlag},
        {"New ASR Weight Value", 0, &prmsFilterB::m_newAsrWeight},
        {"New ASR Full Norm", 0, &prmsFilterB::m_newAsrFullNorm},
        {"New ASR Tensor Sigma", 3, &prmsFilterB::m_newAsrTensorSigma},
        {"New ASR Sigma m p", 0, &prmsFilterB::m_newAsrSigmaMP},
        {"New ASR Sigma m m", 0, &prmsFilterB::m_newAsrSigmaMM},
        {"New ASR LPC Cut Off", 0, &prmsFilterB::m_newAsrLpcCutOff},
        {"New ASR LPF Cut Off", 0, &prmsFilterB::m_newAsrLpfCutOff},
        {"New ASR Tensor Size", 7, &prmsFilterB::m_newAsrTensorSize},
        {"New ASR Index", 1, &prmsFilterB::m_newAsrIndex},
        {"New ASR Dec X", 1, &prmsFilterB::m_newAsrDecX},
        {"New ASR Dec Y", 1, &prmsFilterB::m_newAsrDecY},
        {"Seed Detect Flag", 0, &prmsFilterB::m_seedDetectFlag},
        {"Seed Detect Threshold", 0, &prmsFilterB::m_seedDetectThreshold},
        {"Seed Brightness Threshold", 0, &prmsFilterB::m_seedBrightnessThreshold},
        {"Seed Initial Threshold", 0, &prmsFilterB::m_seedInitialThreshold},
        {"Seed Background Threshold", 0, &prmsFilterB::m_seedBackgroundThreshold},
        {"Seed Slope", 0, &prmsFilterB::m_seedSlope},
        {"Seed A Value", 0, &prmsFilterB::m_seedAValue},
    };
    for (const Setting& setting : settings)
        filter.*setting.member = GetIntVariable(setting.id, setting.fallback, 0, nullptr, nullptr);
}

// Decodes the 16-bit sensor word that travels with the current frame and publishes the result. The
// top two bits are the multiplexer version, 0x8000 must be set for a reading, 0x2000 reports an
// error, 0x1000 selects temperature over angle, and the low 12 bits hold the raw value. The word
// 0x9ABC thus gives version 2 and a raw temperature of 2748.
void CDisplay::UpdateTnTeeInfo()
{
    // Starting from the published state matters because a word carries either a temperature or an
    // angle; the value it lacks keeps its previous reading.
    CStatusProbeSensor::SensorData state = CStatusProbeSensor::getState();
    const KvzProbe* probe = m_probe;
    state.isSensorSupported = hasSensor(probe);
    if (state.isSensorSupported) {
        const auto word = static_cast<std::uint16_t>(m_currentFrames[0].extra);
        state.muxVersion = word >> 14;
        state.isStaticInfo = false;
        if (word & 0x8000) {
            state.errorStatus = (word & 0x2000) != 0;
            const int raw = word & 0x0FFF;
            const bool miniTee = probe->getId() == kMiniTeeProbe;
            if (state.errorStatus) {
                // no reading in this word
            } else if (word & 0x1000) {
                state.temperature =
                    miniTee ? sysutil::RawMiniTeeToTemperature(raw) : sysutil::RawTeeToTemperature(raw);
                EndTiming(TIMER_SENSOR);
                // The timer restarts here only when an entry is written, so later readings are
                // timed from that entry and do not flood the log.
                if (CalcTiming(TIMER_SENSOR) >= kTemperatureLogPeriodMs) {
                    kvzLogger::kvzLogHelper("src/Display/Display", "CDisplay::UpdateTnTeeInfo", __LINE__,
                                            kvzLogger::LOG_INFO, 0)(L"TnTEE Temperature: %d", raw);
                    StartTiming(TIMER_SENSOR);
                }
            } else {
                const double angle = miniTee ? sysutil::RawMiniTnTeeToPhase(raw) : sysutil::RawTnTeeToPhase(raw);
                state.phase = angle;
                // Only angles above 0 and up to 180 are remembered for SetStaticTnTeeInfo; others
                // are still published in the state.
                if (angle > 0 && angle <= 180)
                    m_tnteePhase = angle;
            }
        }
    }
    CStatusProbeSensor::setState(state);
}

// Publishes a stand-alone state when no live word is decoded: a fixed temperature and the last
// angle that UpdateTnTeeInfo remembered. The static mark stays until UpdateTnTeeInfo next runs
// with a sensor probe.
void CDisplay::SetStaticTnTeeInfo()
{
    if (!hasSensor(m_probe))
        return;
    CStatusProbeSensor::SensorData state;
    state.isSensorSupported = true;
    state.temperature = kStaticTemperature;
    state.phase = m_tnteePhase;
    state.errorStatus = false;
    state.muxVersion = 2;
    state.isStaticInfo = true;
    CStatusProbeSensor::setState(state);
}
