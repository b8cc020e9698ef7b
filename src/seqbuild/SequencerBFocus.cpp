/*
 * Works out where the focal zones lie and fills the receive focus table. CalcFocusDistances turns
 * manual or automatic depths into boundaries, then into a start delay, sample count and duration
 * per zone, which the line code later reads by zone index. CalcFocusTable adds an entry per line
 * and receive curve under an index that the sequence looks up again. Apertures and element masks
 * come from text files in the settings folder. Reading an aperture window also sets the threshold
 * that goes into the focus entries, so it has to come before the table is built.
 */
#include "seqbuild/SequencerB.h"

#include "seqbuild/FocusTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Four samples past the image top at least: zones start on whole groups.
int roundUpFrom(int sample, int top)
{
    const int offset = sample - top;
    return top + 4 * ((offset + (offset > 0 ? 3 : 0)) / 4);
}

// Rounds up to a multiple of four counted from zero: 13 becomes 16 and 12 stays.
int ceil4(int sample)
{
    return 4 * ((sample + (sample > 0 ? 3 : 0)) / 4);
}

} // namespace

// Builds the line that heads a record in the settings file, such as <3> for number 3.
std::string SequencerB::RecordKey(int number)
{
    // Appended in turn: GCC 12 reads "<" + a temporary string as a copy of
    // an impossible length (-Wstringop-overflow).
    std::string key = "<";
    key += std::to_string(number);
    key += '>';
    return key;
}

// Blank lines are kept, because callers find their data by line position. A file that cannot be
// opened gives an empty list.
std::vector<std::string> SequencerB::SettingsLines(const wchar_t* name)
{
    std::vector<std::string> lines;
    std::ifstream file(std::filesystem::path(kvzPath::getPath(kvzPath::Settings, name)));
    std::string line;
    while (std::getline(file, line)) {
        // Files edited on the scanner itself end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Fails before anything is cleared, so the zones of the last good calculation stay in place. On
// success the delays, sample counts and durations have one entry per zone.
bool SequencerB::CalcFocusDistances()
{
    // Below 1 kHz the ticks per sample have no integer divisor.
    if (!m_probe || m_focusCount < 0 || m_samplingFreq < 1000) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not calc focus distances, focus count %d, sampling frequency %d", m_focusCount, m_samplingFreq);
        return false;
    }
    m_autoFocusing = false;
    const double spacing = sysutil::GetSampleSize(m_samplingFreq, m_soundVelocity);
    const int ticks = ticksPerSample();
    m_focusDepths.clear();
    m_zoneStartDelays.clear();
    m_zoneSampleCounts.clear();
    m_zoneLineDurations.clear();

    int zones = 0;
    if (m_focusCount == 0) {
        m_autoFocusing = true;
        zones = SetAutoFocusDistances();
    } else {
        zones = m_focusCount;
        SetVariableInt("B Focus Depth Sequenced", m_focusDepth);
        // Spreads the depths evenly around the chosen one. With depth 30000 and span 10000, three
        // zones give 20000, 30000 and 40000; two give 25000 and 35000.
        int depth = zones % 2 == 1 ? m_focusDepth - ((zones - 1) / 2) * m_focusSpan
                                   : m_focusDepth - m_focusSpan / 2 - (zones / 2 - 1) * m_focusSpan;
        for (int i = 0; i < zones; ++i, depth += m_focusSpan)
            m_focusDepths.push_back(depth);
    }

    const int top = m_imageRect.top;
    const int bottom = m_imageRect.bottom;
    std::vector<int> boundaries;
    for (size_t i = 0; i + 1 < m_focusDepths.size(); ++i) {
        const int near = m_focusDepths[i];
        const int far = m_focusDepths[i + 1];
        // The blend position is a percentage of the way from one focus to the next: 50 between
        // 20000 and 30000 puts the boundary at 25000.
        const int depth = sysutil::round((far - near) * m_focusBlendPos / 100.0 + near);
        const int truncatedSpacing = static_cast<int>(spacing);
        const int sample = truncatedSpacing > 0 ? depth / truncatedSpacing : 0;
        const int boundary = roundUpFrom(sample, top);
        // A boundary at or below the image bottom would leave an empty zone, so it is dropped and
        // the zone count falls with it.
        if (boundary < bottom)
            boundaries.push_back(boundary);
        else
            --zones;
    }
    // Called before the bottom is added: overrides take the zone count as the number of boundaries
    // plus one, so the bottom would count as an extra zone.
    UpdateFocusBoundaries(boundaries);
    boundaries.push_back(bottom);
    m_focusBoundaries = boundaries;

    const bool motorLimit = m_probe->hasMotor() && m_motorStatus != 0 && UseMotor();
    int start = top;
    for (int z = 0; z < zones && z < static_cast<int>(boundaries.size()); ++z) {
        const bool last = z == zones - 1;
        // Neighbouring zones overlap by the blend length. With top 0, boundaries 100 and 200 and a
        // blend of 16, the first zone takes samples 0 to 116 and the second 100 to 200.
        int end = ceil4(boundaries[static_cast<size_t>(z)]);
        if (!last)
            end += m_focusBlendLength;
        m_zoneStartDelays.push_back(start * ticks);
        m_zoneSampleCounts.push_back(end - start);
        int duration = sysutil::CalcLineDuration(end, m_samplingFreq, m_tempoDelayZero);
        if (last)
            duration += 256;
        if (motorLimit && m_stepsPerFrame > 0) {
            const int k = m_stepsPerFrame;
            const int lines = sysutil::CeilDivide(m_lineRect.Width(true), k) * k;
            const int minimum = m_probe->m_motorMinTimeBetweenPulses;
            // Stretches lines until the motor has enough time between steps. With 100 lines, 10
            // steps and a duration of 4000, a step lasts 40000 ticks; a minimum of 49000 needs
            // 50000, so the duration becomes 5000. The 64-bit product keeps the test from
            // overflowing.
            if (static_cast<int64_t>(lines) * duration / k - 1000 < minimum && lines > 0)
                duration = (minimum + 1000) * k / lines;
        }
        m_zoneLineDurations.push_back(duration);
        start = end - m_focusBlendLength;
    }
    return true;
}

// Appends to the depth list, which the caller must have cleared, and returns how many depths it
// added. There is at least one: the first entry, moved down to the image top if needed, or the
// middle of the image when that entry is zero.
int SequencerB::SetAutoFocusDistances()
{
    const double spacing = sysutil::GetSampleSize(m_samplingFreq, m_soundVelocity);
    const int topDepth = sysutil::round(m_imageRect.top * spacing);
    if (m_probe && !m_probe->isLinearArray() && m_autoFocus1Off == 1)
        m_autoFocus[0] = 0;

    const auto logFocus = [](int index, int depth) {
        kvzLogger::kvzLogHelper(__FILE__, "SequencerB::SetAutoFocusDistances", __LINE__, kvzLogger::LOG_TRACE, 0)(
            L"focus [%d]: %d um\n", index, depth);
    };
    int first = 0;
    if (m_autoFocus[0] != 0) {
        first = std::max(m_autoFocus[0], topDepth);
        logFocus(0, m_autoFocus[0]);
    } else {
        first = std::max(0, sysutil::round((m_imageRect.top + m_imageRect.bottom) * spacing * 0.5));
        logFocus(0, first);
    }
    m_focusDepths.push_back(first);
    int64_t sum = first;
    int count = 1;
    for (int i = 1; i < 8; ++i) {
        const int value = m_autoFocus[i];
        if (value <= 0)
            break;
        // An entry above the image is passed over, while a zero, a depth beyond the image or one
        // that does not increase ends the list.
        if (value < topDepth)
            continue;
        if (value > m_imageDepth || value <= m_autoFocus[i - 1])
            break;
        m_focusDepths.push_back(value);
        logFocus(i, value);
        sum += value;
        ++count;
    }
    // Reports the mean depth: 10000, 20000 and 40000 give 23333.
    SetVariableInt("B Focus Depth Sequenced", static_cast<int>(sum / count));
    return count;
}

Focus::focusInfo SequencerB::BFocusInfo() const
{
    Focus::focusInfo info;
    // At 40 ticks per microsecond, dividing by 80 gives the one-way travel time. Sample 2000 at 2
    // ticks lies 50 microseconds deep, which at 1540 makes 77000.
    info.focusDistance = (m_imageRect.bottom * ticksPerSample() / 80) * m_soundVelocity;
    info.vsound = m_soundVelocity;
    info.numChannels = getChannelCount();
    info.compound = 0;
    info.weightType = m_weightType;
    info.fNumber = m_rxFNumber;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    info.useCustomWindow = 0;
    info.windowThresh = m_windowThreshold;
    return info;
}

// Must run before the lines of its set are added, since they take curve and window from the info.
// The entry points into this object's curves, and set 1 shares the first curve when the
// second-curve setting is 1. The flag is raised only if the window type changed since this set was
// last used.
void SequencerB::UseRxWindow(Focus::focusInfo& info, int set)
{
    info.receptionFunction = &m_receptionFunctions[set == 0 || m_useSecondRxCurve == 1 ? 0 : 1];
    info.window = m_rxWindow[set];
    info.winIDFlag = m_rxWindowType[set] != m_lastRxWindowType[set] ? 1 : 0;
    m_lastRxWindowType[set] = m_rxWindowType[set];
}

void SequencerB::AddBFocusLines(Focus::focusInfo& info, int plane, int firing, double offset)
{
    for (int i = 0; i < m_lineDensity; ++i) {
        // Entries cover the full line density, not just the image, so moving the rectangle
        // sideways needs no other lines here.
        info.centreElement = ComputeElement(i, m_lineDensity, 1) + offset;
        info.steeringAngle = GetLineAngle(i, LineRF);
        info.index = FocusTable::createIndex(i, LineRF, plane, firing, 0);
        m_focusTable->add(&info, ftDynamic, -1);
    }
}

void SequencerB::CalcFocusTable()
{
    if (!m_probe || !m_focusTable)
        return;
    m_focusTable->deleteAll();
    Focus::focusInfo info = BFocusInfo();
    const int biplaneOffset = m_probe->supportsBiplane() ? m_probe->m_numberOfElements * m_biplaneToggle : 0;
    UseRxWindow(info, 0);
    AddBFocusLines(info, 0, 0, biplaneOffset);

    // The second curve belongs to the repeat firing, so it needs more than one firing per line.
    if (m_useSecondRxCurve != 0 && m_identicalLines > 1) {
        UseRxWindow(info, 1);
        AddBFocusLines(info, 0, 1, 0);
    }
    if (daqSynchronised()) {
        info.centreElement = 64;
        info.steeringAngle = 0;
        info.index = FocusTable::createIndex(0, LineDAQ, 0, 0, 0);
        m_focusTable->add(&info, ftDynamic, -1);
    }
    // Comes last, once the entries it builds from are all in.
    m_focusTable->buildDataTableToLoad(1);
}

// Resamples the stored window to the given size by linear interpolation over a common range of 0
// to 1. The values 0, 1, 0 stretched to five give 0, 0.5, 1, 0.5, 0. No type, no size or no record
// gives an empty result.
std::vector<double> SequencerB::CalcAptWindow(int type, int size)
{
    if (type == 0 || size <= 0)
        return {};
    const std::vector<double> source = ReadAptWindow(type);
    if (source.empty())
        return {};
    const int m = static_cast<int>(source.size());
    std::vector<double> result(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const double t = size > 1 ? static_cast<double>(i) / (size - 1) : 0.0;
        // A single value has no spacing to interpolate over, and m - 1 would divide by zero.
        if (m == 1) {
            result[static_cast<size_t>(i)] = source[0];
            continue;
        }
        const auto position = [m](int j) { return static_cast<double>(j) / (m - 1); };
        int k = 0;
        for (int j = 1; j < m; ++j)
            if (std::abs(position(j) - t) <= std::abs(position(k) - t))
                k = j;
        const double xk = position(k);
        if (std::abs(t - xk) < 0.001) {
            result[static_cast<size_t>(i)] = source[static_cast<size_t>(k)];
            continue;
        }
        const int k2 = std::clamp(t > xk ? k + 1 : k - 1, 0, m - 1);
        const double wk = 1.0 - std::abs(xk - t) * (m - 1);
        const double wk2 = 1.0 - std::abs(position(k2) - t) * (m - 1);
        result[static_cast<size_t>(i)] =
            source[static_cast<size_t>(k)] * wk + source[static_cast<size_t>(k2)] * wk2;
    }
    return result;
}

std::vector<double> SequencerB::ReadAptWindow(int type)
{
    const std::vector<std::string> lines = SettingsLines(L"windows.txt");
    const std::string key = RecordKey(type);
    const auto it = std::find(lines.begin(), lines.end(), key);
    if (it == lines.end())
        return {};
    const size_t at = static_cast<size_t>(it - lines.begin());
    std::vector<double> window;
    // The threshold stands three lines below the key and the values five below; a record cut short
    // leaves the threshold as it was.
    if (at + 5 >= lines.size())
        return window;
    m_windowThreshold = std::atoi(lines[at + 3].c_str());
    std::istringstream values(lines[at + 5]);
    double value = 0.0;
    while (values >> value)
        window.push_back(value);
    return window;
}

void SequencerB::CalcElementMask()
{
    m_elementMask.fill(1);
    if (m_elementMaskNumber <= 0)
        return;
    const std::vector<std::string> lines = SettingsLines(L"mask.txt");
    if (static_cast<size_t>(m_elementMaskNumber) >= lines.size())
        return;
    const std::string& mask = lines[static_cast<size_t>(m_elementMaskNumber)];
    // Elements beyond the end of a short mask stay on, and surplus characters are ignored.
    for (size_t i = 0; i < mask.size() && i < m_elementMask.size(); ++i)
        if (mask[i] == '0')
            m_elementMask[i] = 0;
}
