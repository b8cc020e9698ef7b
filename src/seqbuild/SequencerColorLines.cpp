/*
 * Builds the rayline list of one colour Doppler image: the B lines first, then the colour box in
 * groups of interleaved lines. CalcSequencingTable works out how many lines share a colour period
 * and writes the list through AddColorLine, which fills one record, starts its transfer entry and
 * adds its time to m_sequenceTime. The byte offset passes between the two in m_colorDataOffset, so
 * it must be set before a line that carries data. The frame rates are derived from m_sequenceTime,
 * and CountAcousticLines logs the totals of the list.
 */
#include "seqbuild/SequencerColor.h"

#include "seqbuild/Focus.h"
#include "seqbuild/Shoot.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>

bool SequencerColor::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    const int duration = sysutil::CalcLineDuration(m_colorRect.bottom, m_colorSamplingFreq, m_tempoDelayZero);
    const int p = colorPRPTicks();
    // A period too short for the line is logged but does not stop the build. n is then held at 1,
    // which also keeps the divisions by n below defined.
    if (p < duration)
        logError(__func__, __LINE__, L"Color PRP %d is too short for line duration %d", m_colorPRP, duration);
    const int n = std::max(1, sysutil::CalcFitLines(p, duration));
    const int first = m_colorLineRect.left;
    // Rounded up, so the last group may reach past the box: 10 lines at n = 4 give 3 groups and 12
    // places, and AddColorLine turns the two extra places into firings without data.
    m_lineGroups = sysutil::CeilDivide(m_colorLineRect.Width(true), n);
    m_colorLineDuration = sysutil::CeilDivide(p / n, 2) * 2;
    m_blankLineDuration = m_colorLineDuration;

    std::vector<SeqRLPrms> records;
    records.reserve(static_cast<size_t>(std::max(0, m_lineRect.Width(true) + n * m_lineGroups * m_colorEnsemble)));
    for (int line = m_lineRect.left; line <= m_lineRect.right; ++line)
        AddRFLine(records, line, 0, false, -1);
    if (hasTeeSensor())
        for (int mode : {1, 2, 3, 3, 4, 5})
            AddBlankLine(records, m_lineRect.right, mode, 0);
    const int dummies = GetNumDummyLines();
    for (int g = 0; g < m_lineGroups; ++g) {
        const int last = first + (g + 1) * n - 1;
        for (int line = last - dummies + 1; line <= last; ++line)
            AddColorLine(records, line, 0, true, false);
        for (int e = 0; e < m_colorEnsemble; ++e) {
            for (int k = 0; k < n; ++k) {
                const int line = first + g * n + k;
                // Data is stored by line although it is fired by period, so one line's ensemble
                // lies together. The box's third line at e = 3, with an ensemble of 8 and 256
                // two-byte samples, starts at (2 * 8 + 3) * 512 = 9728.
                m_colorDataOffset = ((line - first) * m_colorEnsemble + e) * m_colorLineSamples * 2;
                AddColorLine(records, line, g == 0 && e == 0 && k == 0 ? 1 : 0, false, false);
            }
        }
    }
    // A tick is 25 ns, so 1,000,000 ticks give 40 Hz. The time is read at each call:
    // m_frameRate[1] is the rate before LimitFR and m_frameRate[0] the rate after it.
    const auto rate = [this] { return m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) : 0.0; };
    m_frameRate[1] = rate();
    LimitFR(m_maxFrameRate, records);
    finishRaylineTable(records);
    m_frameRate[0] = rate();
    m_timerFrameRate = m_frameRate[0];
    bool result = true;
    if (m_probe && m_probe->hasMotor() && m_motorStatus != 0)
        result = loadMotorControlTable();
    CountAcousticLines(records, m_timerFrameRate);
    return result;
}

void SequencerColor::AddColorLine(std::vector<SeqRLPrms>& records, int line, int first, bool dummy,
                                  bool noLateralGain)
{
    const Shoot* shoot = nullptr;
    const Focus* focus = nullptr;
    SeqRLPrms record;
    record.txId = FindShoot(line, ltColor, 0, 0, &shoot, 0);
    if (line < m_colorLineRect.left || line > m_colorLineRect.right) {
        // Past the box: fired on its last line for timing, with no data.
        line = m_colorLineRect.right;
        dummy = true;
    }
    record.rxId = FindFocus(line, ltColor, &focus, 0, 0);
    m_sequenceTime += m_colorLineDuration;

    const int loadValue = loadValueOf(focus);
    const int tA = receiveStartTicks(shoot, focus);
    // Turns the top of the box from samples into 40 MHz ticks: 100 samples at 20 MHz are 200
    // ticks.
    const int tB = m_colorSamplingFreq > 0 ? sysutil::round(m_colorRect.top * 40e6 / m_colorSamplingFreq) : 0;
    const int tC = loadValue + m_tempoDelayZero + m_dlLoadOffset + tB + tA;

    int gainOffset = 0;
    if (!noLateralGain && !m_colorLateralOffsets.empty()) {
        const int at = std::clamp(std::min(line, m_colorLineDensity - 1), 0,
                                  static_cast<int>(m_colorLateralOffsets.size()) - 1);
        gainOffset = m_colorLateralOffsets[static_cast<size_t>(at)];
    }
    record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
    record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
    record.lineDuration = m_colorLineDuration;
    record.countL2L = m_colorLineDuration;
    record.iLine = line;
    record.tgcId = -1;
    record.lineType = ltColor;
    record.tgcOffset = gainOffset;
    // Counted in four-byte words: 256 samples are 512 bytes or 128 words. Zero marks a firing
    // without data, which is how CountAcousticLines tells blanks from colour lines.
    record.samples = dummy ? 0 : m_colorLineSamples * 2 / 4;
    record.rfMode = 1;
    record.hasHeader = first && !dummy ? 1 : 0;
    record.hdrId = m_colorLineMode;
    record.rfDecim = m_colorRfDecimation;
    record.maxCounter = GetMaxFrameIndex();
    record.tbs = m_tempoBeforeShoot;
    record.tbdl = tA;
    record.tbfsave = tC;
    record.tbsave = tC - m_dlLoadOffset;
    record.tinhib = m_colorTempoInhibOffset + tA;
    record.sync = m_outputSync == 1 || m_outputSync2 == 1 ? 1 : 0;
    record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
    records.push_back(record);
    DirectTransfer(ltColor, dummy ? 0 : m_colorLineSamples * 2, !dummy && first, m_colorDataOffset);
}

void SequencerColor::CountAcousticLines(const std::vector<SeqRLPrms>& table, double rate) const
{
    int color = 0;
    int b = 0;
    int blank = 0;
    for (const SeqRLPrms& r : table) {
        if (r.lineType == ltRF)
            ++b;
        else if (r.lineType == ltColor)
            ++(r.samples > 0 ? color : blank);
    }
    const int fr = static_cast<int>(rate);
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
        L"Num of line shooted: Color %d B %d Blank %d.  FR = %d (Hz) totalColor %d totalB %d", color, b, blank, fr,
        static_cast<int>(color * rate), static_cast<int>(rate * b));
}
