/*
 * Fills the tables that a B frame is fired and amplified with: excitations per transmit slot,
 * shoots per line, focal zone and firing, and gain curves per zone. The shoot entries copy the
 * frequencies and patterns that CalcExcitations stores, so those must be current first.
 * CalcTGCTable ends by rebuilding the lateral gains, which LineGainOffset later reads line by
 * line.
 */
#include "seqbuild/SequencerB.h"

#include "seqbuild/GainTable.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// Both outputs keep the caller's values unless a record supplies others, so defaults must be set
// before the call. The first matching record wins, and a missing, zero or non-numeric frequency
// leaves the default in place.
void SequencerB::FindExcitation(const std::vector<std::string>& lines, int style, std::string& pattern,
                                int& frequency)
{
    const std::string key = RecordKey(style);
    // Records of four lines: key, a free line, the pattern, the frequency.
    for (size_t at = 0; at < lines.size(); at += 4) {
        if (lines[at] != key)
            continue;
        if (at + 2 < lines.size())
            pattern = lines[at + 2];
        const int recorded = at + 3 < lines.size() ? std::atoi(lines[at + 3].c_str()) : 0;
        if (recorded != 0)
            frequency = recorded;
        return;
    }
}

void SequencerB::CalcExcitations()
{
    const std::vector<std::string> lines = SettingsLines(L"pulses.txt");
    for (int k = 0; k < kTransmitSlots; ++k) {
        int frequency = m_txFreq;
        std::string pattern = "+-";
        FindExcitation(lines, m_excitationStyle[static_cast<size_t>(k)], pattern, frequency);
        std::string excitation;
        // Three pulses of the default pattern give "+-+-+-"; a count of zero gives an empty
        // string.
        for (int i = 0; i < m_pulseCount; ++i)
            excitation += pattern;
        m_excitation[static_cast<size_t>(k)] = excitation;
        m_excitationFreq[static_cast<size_t>(k)] = frequency;
    }
}

Shoot::shootInfo SequencerB::RestartShootTable()
{
    // Shoots are appended after one blank entry, and the returned info carries the values shared
    // by the whole table, so callers fill in only what differs per shoot.
    m_shootTable->deleteAll();
    m_shootTable->addBlankLine();
    Shoot::shootInfo info;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    info.vsound = m_soundVelocity;
    return info;
}

void SequencerB::CalcShootTable()
{
    if (!m_shootTable)
        return;
    Shoot::shootInfo info = RestartShootTable();

    const int elements = elementCount();
    const int biplaneOffset = m_probe && m_probe->supportsBiplane() ? elements * m_biplaneToggle : 0;
    const int half = (m_acousticTestWidth - 1) / 2;
    const int windowStart = std::max(m_lineRect.left, m_acousticTestCenter - half);
    const int windowEnd = std::min(m_lineRect.right, m_acousticTestCenter + half);
    // A step of at least 1 keeps the line loop from running forever when m_mla is 0.
    const int step = std::max(1, m_mla);
    for (int line = m_lineRect.left; line <= m_lineRect.right; line += step) {
        const bool outside = m_acousticTestCenter >= 0 && (line < windowStart || line > windowEnd);
        const LineType type = outside ? LineBlank : LineRF;
        AddBShoots(info, line, type, 0, biplaneOffset, m_planeWave);
    }
    // Saved for the log line below, because the DAQ entry overwrites these fields of info.
    const double lastElement = info.centreElement;
    const int fNumber = info.fNumber;
    const int halfAperture = info.halfApt;
    if (daqSynchronised()) {
        info.txFreq = m_excitationFreq[0];
        info.pulseShape = m_excitation[0];
        info.halfApt = 63;
        info.fNumber = 0;
        info.centreElement = elements / 2;
        info.steeringAngle = 0;
        info.flatten = 1;
        info.index = ShootTable::createIndex(0, LineDAQ, 0, 0, 0);
        m_shootTable->add(info, false);
    }
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"B (Last Elem %4.2f) Tx Fnumber = %d half aperture %d", lastElement, fNumber, halfAperture);
}

void SequencerB::AddBShoots(Shoot::shootInfo& info, int line, LineType type, int plane, double offset,
                            int planeWave)
{
    // Two zones and two firings give a line four consecutive entries. The second limit on k keeps
    // it inside the excitation arrays. info is the caller's, so it holds the last shoot's values
    // on return.
    for (size_t z = 0; z < m_focusDepths.size(); ++z) {
        for (int k = 0; k < m_identicalLines && k < kTransmitSlots; ++k) {
            info.focusDistance = m_focusDepths[z];
            info.fNumber = m_txFNumber;
            info.halfApt = static_cast<int32_t>(
                GetAperture(true, info.focusDistance, static_cast<unsigned>(m_maxTxAperture), m_txFNumber != 0));
            info.txFreq = m_excitationFreq[static_cast<size_t>(k)];
            info.pulseShape = m_excitation[static_cast<size_t>(k)];
            info.centreElement = (planeWave ? elementCount() / 2 : ComputeElement(line, m_lineDensity, m_mla)) + offset;
            info.steeringAngle = GetLineAngle(line, LineRF);
            info.flatten = planeWave;
            info.index = ShootTable::createIndex(line, type, static_cast<int>(z), k, plane);
            m_shootTable->add(info, false);
        }
    }
}

void SequencerB::CalcTGCTable()
{
    if (!m_gainTable)
        return;
    const double s = sysutil::GetSampleSize(m_samplingFreq, m_soundVelocity);
    m_gainTable->deleteAll();
    // Each conversion truncates on its own, so g and total are sums of whole steps: with s at 77,
    // 40 samples make 8 steps and 12 samples make 2.
    const auto steps = [s](int samples) { return static_cast<int>(samples * s / 385); };
    int g = steps(m_imageRect.top + 40);
    const int depth = m_gainCurveDepth / 385;
    int total = steps(40);
    for (int count : m_zoneSampleCounts)
        total += steps(count);
    const int zones = static_cast<int>(m_zoneSampleCounts.size());
    for (int i = 0; i < kGainCurves; ++i) {
        if (i < zones) {
            g += steps(m_zoneSampleCounts[static_cast<size_t>(i)]);
            // The limit is written back to g, so the next zone continues from the limited value.
            if (g > 2040)
                g = 2040;
            else if (g < 0)
                g = 40;
            m_gainTable->addAnalogAndDigitalTGCsForB(UCurve(m_analogTGC), depth, g, total, false, m_gainVOffset);
        } else {
            m_gainTable->addLinear(0, 0, 0, 0, 2);
        }
    }
    m_gainTable->buildDataTableToLoad();
    AddLateralTGC();
}

void SequencerB::GetTGCLateralOffset(std::vector<int>& out, int count) const
{
    out = m_lateralTGCOffset;
    // Short lists are padded with zeros; longer ones are not cut.
    if (static_cast<int>(out.size()) < count)
        out.resize(static_cast<size_t>(count), 0);
}

void SequencerB::AddLateralTGC()
{
    const int n = m_lineDensity;
    const int h = n / 2;
    GetTGCLateralOffset(m_lateralOffsets, h);
    m_lateralTGC.clear();
    const auto offset = [this, h](int i) {
        // An odd density has one line more on the right than on the left:
        // the mirror then stops at the first offset.
        const int at = std::clamp(i, 0, std::max(0, h - 1));
        return at < static_cast<int>(m_lateralOffsets.size()) ? m_lateralOffsets[static_cast<size_t>(at)] : 0;
    };
    const auto value = [this, h](int offsetValue, int x) {
        const double height = m_lateralTGCCurve.GetHeightAtX(h, 2000, x);
        return std::clamp(static_cast<int>(offsetValue + height), 0, 2000);
    };
    for (int i = 0; i < h; ++i)
        m_lateralTGC.push_back(value(offset(i), i));
    for (int i = h; i < n; ++i)
        m_lateralTGC.push_back(value(offset(h - 1 - (i - h)), n - 1 - i));
}

int SequencerB::LineGainOffset(int line) const
{
    if (m_probe && m_probe->isPhasedArray() && m_phaseArrayGainComp != 0) {
        // Line angles are in thousandths of a degree, hence 180000 in the conversion to radians.
        const double theta = GetLineAngle(line, LineRF) * std::numbers::pi / 180000.0;
        if (m_txFreq == 0)
            return 0;
        const double lambda = m_soundVelocity * 1000000.0 / m_txFreq;
        const double x = std::sin(theta) * std::numbers::pi * m_probe->m_pitch / lambda;
        // x / sin x tends to 1 as x goes to 0: no compensation straight ahead.
        if (std::abs(x) < 1e-12 || std::sin(x) == 0.0)
            return 0;
        // x / sin x is the same for both signs of x, so left and right steering get equal gain. At
        // x = pi / 2 the ratio is 1.571 and the result 903.
        return sysutil::round(2000.0 * std::log(x / std::sin(x)));
    }
    if (m_lateralTGC.empty())
        return 0;
    // Lines outside the table take the gain of the nearest edge line.
    const int at = std::clamp(std::min(line, m_lineDensity - 1), 0, static_cast<int>(m_lateralTGC.size()) - 1);
    return m_lateralTGC[static_cast<size_t>(at)];
}
