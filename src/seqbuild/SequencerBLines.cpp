/*
 * Builds the records of a B frame and sizes the memory they fill. CalcSequencingTable adds RF
 * lines, then blank lines for motor and sensor, then channel-data lines, and passes the list to
 * FinishFrame, which pads it down to the frame rate limit and closes the table. RF and blank lines
 * add their duration to a shared sequence time, from which the rate is computed. AddLines is a
 * second way in: it plays a prepared list of mixed line kinds and sets the state each kind depends
 * on just before adding it.
 */
#include "seqbuild/SequencerB.h"

#include "hwdriver/DmaControllerBase.h"
#include "seqbuild/DAQSequencer.h"
#include "seqbuild/Focus.h"
#include "seqbuild/Shoot.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <limits>
#include <numeric>

bool SequencerB::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    std::vector<SeqRLPrms> records;
    records.reserve(static_cast<size_t>(std::max(0, m_lineRect.Width(true))));
    // A step of zero would keep the loop on its first line for good.
    const int step = std::max(1, m_mla);
    for (int line = m_lineRect.left; line < m_lineRect.right; line += step)
        AddRFLine(records, line, 0, false, -1);
    // Fired apart from the loop so the frame ends on the right edge whatever the step: 0 to 10 in
    // steps of 4 gives 0, 4, 8 and 10.
    AddRFLine(records, m_lineRect.right, 0, false, -1);

    if (motorShapesFrame() && m_stepsPerFrame > 0) {
        const int k = m_stepsPerFrame;
        const int r = static_cast<int>(records.size()) % k;
        // Fills up the last motor step. With one firing per line, 97 records and 10 steps leave a
        // remainder of 7, so three blank lines make it 100.
        if (r != 0 && !m_zoneLineDurations.empty()) {
            m_blankLineDuration = m_zoneLineDurations[0];
            for (int i = 0; i < k - r; ++i)
                AddBlankLine(records, m_lineRect.right, 0, 0);
        }
    }
    if (m_probe && m_probe->supportsTempAngleSensor())
        for (int mode : {1, 2, 3, 3, 4, 5})
            AddBlankLine(records, m_lineRect.right, mode, 0);
    // The same condition adds the channel-data entry to the focus table, so the lookup in
    // AddDAQLine has something to find.
    if (daqSynchronised())
        for (int i = 0; i < m_daqPlaneWaves; ++i)
            AddDAQLine(records);

    return FinishFrame(records);
}

bool SequencerB::FinishFrame(std::vector<SeqRLPrms>& records)
{
    // The sequence time counts ticks of 25 ns: 400000 ticks are 10 ms, or 100 Hz. An empty
    // sequence reports zero.
    const auto rate = [this] { return m_sequenceTime > 0 ? 1e9 / (25.0 * m_sequenceTime) : 0.0; };
    m_frameRate[1] = rate();
    // Limiting appends blank lines and so lengthens the sequence. It has to run between the two
    // rate readings, the first being the unlimited rate, and before the table is finished.
    LimitFR(m_maxFrameRate, records);
    finishRaylineTable(records);
    m_frameRate[0] = rate();
    m_timerFrameRate = m_frameRate[0];
    if (motorShapesFrame())
        return loadMotorControlTable();
    return true;
}

// Derives the record's delays from one receive start. A missing shoot or focus counts as zero. The
// line type must be set already, so fillCommon has to run first.
void SequencerB::timeRecord(SeqRLPrms& record, const Shoot* shoot, const Focus* focus, int zoneDelay) const
{
    const int shootDuration = shoot ? shoot->getShootDuration() : 0;
    const int shootCentre = shoot ? shoot->getTimeTillCenterAperture() : 0;
    const int focusCentre = focus ? focus->getTimeTillCenterAperture() : 0;
    const int loadValue = focus ? focus->getLoadFiFoValue() : 0;
    // A shoot of 100 ticks, a lead of 200, centres of 30 and 20 and a load value of 40 start
    // reception at 50 + 200 + 50 - 40 = 260.
    const int rxStart = shootDuration / 2 + m_tempoBeforeShoot + shootCentre + focusCentre - loadValue;
    // The load value taken off the receive start is added back here, so it drops out of tbfsave
    // unless the start was clamped to zero.
    const int delays = loadValue + m_dlLoadOffset + m_tempoDelayZero + zoneDelay;
    if (record.lineType == LineRF) {
        record.tbdl = rxStart + m_txDelay;
        record.tbfsave = delays + record.tbdl + m_txDelay;
    } else {
        record.tbdl = std::max(0, rxStart);
        record.tbfsave = delays + record.tbdl;
    }
    record.tinhib = m_tempoInhibOffset + record.tbdl;
}

void SequencerB::fillCommon(SeqRLPrms& record, int line, LineType type, int tag, const Focus* focus) const
{
    record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
    record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
    record.iLine = line;
    record.tgcId = -1;
    record.lineType = type;
    record.rfMode = 1;
    record.tag = tag;
    // Virtual, so a derived sequence can set its own limit; the two-image B sequence returns
    // 16000.
    record.maxCounter = GetMaxFrameIndex();
    record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
}

// Adds a record per firing and zone, running through all zones before the next firing. Summed
// lines are the exception: one record covers all zones, with their sample counts added up. A fixed
// duration of 1 or more replaces the computed one and skips the probe's minimum.
void SequencerB::AddRFLine(std::vector<SeqRLPrms>& records, int line, int tag, bool summed, int fixedDuration)
{
    const int zones = summed ? 1 : static_cast<int>(m_zoneSampleCounts.size());
    const int firings = summed ? 1 : m_identicalLines;
    const int gainOffset = LineGainOffset(line);
    const int perSample = m_samplingFreq > 0 ? 40000000 / m_samplingFreq : 0;
    for (int k = 0; k < firings; ++k) {
        for (int z = 0; z < zones; ++z) {
            int samples = 0;
            if (summed) {
                for (int count : m_zoneSampleCounts)
                    samples += (perSample * count) >> m_bRfDecimation;
            } else {
                // Counts ticks, then decimates: at 20 MHz a tick count of 2 per sample turns 100
                // samples into 200, and a decimation of 1 halves that to 100. The record then
                // holds 50 and the transfer takes 200.
                samples = (perSample * m_zoneSampleCounts[static_cast<size_t>(z)]) >> m_bRfDecimation;
            }
            SeqRLPrms record;
            // Only the very first record of the left line carries the header; with two planes,
            // each plane has one.
            record.hasHeader = line == m_lineRect.left && z == 0 && k == 0 ? 1 : 0;
            const Shoot* shoot = nullptr;
            const Focus* focus = nullptr;
            record.txId = FindShoot(line, LineRF, z, k, &shoot, tag);
            // Without a second curve the focus table holds firing 0 only, so repeat firings share
            // that entry.
            record.rxId = FindFocus(line, LineRF, &focus, tag, m_useSecondRxCurve != 0 ? k : 0);
            const int duration = fixedDuration >= 1 ? fixedDuration : CalcBLineDuration(summed, z);
            m_sequenceTime += duration;
            fillCommon(record, line, LineRF, tag, focus);
            record.lineDuration = duration;
            record.countL2L = duration;
            record.iFocus = summed ? static_cast<int>(m_zoneSampleCounts.size()) : z;
            record.tgcOffset = gainOffset;
            record.samples = 2 * samples / 4;
            record.hdrId = m_headerId;
            record.rfDecim = m_bRfDecimation;
            record.tbs = m_tempoBeforeShoot + m_txDelay;
            const int zoneDelay = m_zoneStartDelays.empty() ? 0 : m_zoneStartDelays[summed ? 0 : static_cast<size_t>(z)];
            timeRecord(record, shoot, focus, zoneDelay);
            // Depends on tbfsave, which timeRecord has just filled.
            record.tbsave = record.tbfsave - m_dlLoadOffset;
            // In sync modes 2 and 3 the RF lines stay silent, while the channel-data line still
            // sets its own sync.
            record.sync = m_daqSyncMode == 2 || m_daqSyncMode == 3 ? 0 : (m_outputSync == 1 || m_outputSync2 == 1);
            records.push_back(record);
            DirectTransfer(LineRF, 2 * samples, record.hasHeader != 0, 0);
        }
    }
}

int SequencerB::loadValueOf(const Focus* focus)
{
    return focus ? focus->getLoadFiFoValue() : 0;
}

// The same sum as the receive start inside timeRecord, before the transmit delay and clamping; a
// change to one has to be made in the other.
int SequencerB::receiveStartTicks(const Shoot* shoot, const Focus* focus) const
{
    const int shootDuration = shoot ? shoot->getShootDuration() : 0;
    const int shootCentre = shoot ? shoot->getTimeTillCenterAperture() : 0;
    const int focusCentre = focus ? focus->getTimeTillCenterAperture() : 0;
    return shootDuration / 2 + m_tempoBeforeShoot + shootCentre + focusCentre - loadValueOf(focus);
}

int SequencerB::scaledDuration(int a, bool scale) const
{
    const int minimum = minLineTicks();
    // Automatic focusing shortens a line to its scaled duration only where
    // that falls below the probe's minimum, and then the minimum is fired:
    // never a line shorter than the probe allows.
    if (scale) {
        // With a minimum of 3000 and a line of 5000, an adjustment of 50 percent gives 2500 and so
        // returns 3000, while 80 percent gives 4000 and the line stays at 5000.
        const int adjusted = static_cast<int>(static_cast<int64_t>(m_autoFocusDurationAdjust) * a / 100);
        if (minimum > adjusted)
            return minimum;
    }
    return std::max(a, minimum);
}

// Adds one record per firing, without samples or header, each as long as m_blankLineDuration
// allows after the probe's minimum. Callers set that member first. The time counts towards the
// frame, which is how blank lines lower the rate.
void SequencerB::AddBlankLine(std::vector<SeqRLPrms>& records, int line, int mode, int tag)
{
    const int gainOffset = LineGainOffset(line);
    for (int k = 0; k < m_identicalLines; ++k) {
        SeqRLPrms record;
        const Shoot* shoot = nullptr;
        const Focus* focus = nullptr;
        record.txId = FindShoot(line, LineBlank, 0, k, &shoot, 0);
        record.rxId = FindFocus(line, LineBlank, &focus, 0, m_useSecondRxCurve > 0 ? k : 0);
        const int duration = scaledDuration(m_blankLineDuration, m_autoFocusing) + m_prfAdjust;
        m_sequenceTime += duration;
        fillCommon(record, line, LineBlank, tag, focus);
        record.lineDuration = duration;
        record.countL2L = duration;
        record.tgcOffset = gainOffset;
        record.rfDecim = m_bRfDecimation;
        record.tbs = m_tempoBeforeShoot;
        timeRecord(record, shoot, focus, m_zoneStartDelays.empty() ? 0 : m_zoneStartDelays[0]);
        record.tbsave = record.tbfsave - m_dlLoadOffset;
        record.teeMode = mode;
        records.push_back(record);
    }
}

int SequencerB::CalcBLineDuration(bool summed, int zone) const
{
    int a = 0;
    if (summed)
        a = std::accumulate(m_zoneLineDurations.begin(), m_zoneLineDurations.end(), 0);
    else if (zone >= 0 && zone < static_cast<int>(m_zoneLineDurations.size()))
        a = m_zoneLineDurations[static_cast<size_t>(zone)];
    // A single automatic zone is not scaled.
    const bool scale = m_autoFocusing && m_zoneLineDurations.size() > 1;
    return m_txDelay + m_prfAdjust + scaledDuration(a, scale);
}

void SequencerB::AddLines(std::vector<SeqRLPrms>& records, const std::vector<SeqLine>& list)
{
    for (const SeqLine& entry : list) {
        if (entry.kind == 1) {
            // A negative offset marks a colour line without data: the stored offset becomes zero,
            // and the sign is passed on as a flag below.
            m_colorDataOffset = std::max(0, entry.colorOffset);
            m_colorLineMode = entry.colorSecond ? 3 : 2;
        } else if (entry.kind == 3) {
            m_pwLineValue = entry.value;
        }
        // The block is selected before the line is added, so that its transfer goes to the right
        // one.
        if (m_dmaController)
            m_dmaController->selectBlock(entry.kind == 1 ? entry.colorSecond : 0);
        switch (entry.kind) {
        case 0: AddRFLine(records, entry.line, 0, false, entry.value); break;
        case 1: AddColorLine(records, entry.line, entry.first, entry.colorOffset < 0, false); break;
        case 2: AddMLine(records, entry.line, entry.first == 0); break;
        case 3: AddPWLine(records, entry.line); break;
        default: {
            // A blank line's own duration holds for that line alone; the shared value is put back
            // afterwards. Kind 7 from AddBLine ends up here.
            const int kept = m_blankLineDuration;
            if (entry.value > 0)
                m_blankLineDuration = entry.value;
            AddBlankLine(records, entry.line, 0, 0);
            m_blankLineDuration = kept;
        }
        }
    }
}

void SequencerB::AddBLine(std::vector<SeqLine>& list, int& line, int value) const
{
    SeqLine entry;
    if (line > m_lineRect.right) {
        entry.line = m_lineRect.left;
        entry.kind = 7;
    } else {
        entry.line = line;
        entry.kind = 0;
    }
    entry.first = line == m_lineRect.left ? 1 : 0;
    entry.value = value;
    list.push_back(entry);
    ++line;
}

void SequencerB::AddColorBlankLine(std::vector<SeqLine>& list, int line, int ensemble) const
{
    SeqLine entry;
    entry.kind = 1;
    entry.line = line;
    entry.first = line == m_colorLineRect.left && ensemble == 0 ? 1 : 0;
    entry.colorSecond = 0;
    entry.colorOffset = line > m_colorLineRect.right
                            ? -1
                            : ((line - m_colorLineRect.left) * m_colorEnsemble + ensemble) * m_colorLineSamples * 2;
    list.push_back(entry);
}

bool SequencerB::LimitFR(int tenthsOfHertz, std::vector<SeqRLPrms>& records)
{
    // The lowest limit is 0.3 Hz, so 1 and 2 are raised to 3; zero or less means no limit.
    if (tenthsOfHertz == 1 || tenthsOfHertz == 2)
        tenthsOfHertz = 3;
    if (tenthsOfHertz < 1)
        return false;
    return LimitFR(records, tenthsOfHertz / 10.0, -1, 0);
}

// Returns true when the limit applies, even if the gap is too short for a blank line and nothing
// is added. A duration of -1 stands for the whole sequence so far.
bool SequencerB::LimitFR(std::vector<SeqRLPrms>& records, double maxRate, int duration, int tag)
{
    const int d = duration == -1 ? m_sequenceTime : duration;
    // An empty sequence runs infinitely fast: every limit applies.
    const double rate = d > 0 ? 1e9 / (25.0 * d) : std::numeric_limits<double>::infinity();
    if (maxRate <= 0.0 || !(rate > maxRate))
        return false;
    const int firings = std::max(1, m_identicalLines);
    // The missing ticks are shared among the firings, as each blank line is fired that many times.
    // Going from 400000 ticks, 100 Hz, to 50 Hz leaves 400000 to fill with one firing.
    const int p = (sysutil::round(1e9 / (25.0 * maxRate)) - d) / firings;
    if (p < GetMinLineDuration())
        return true;
    constexpr int kLongest = 8192;
    m_blankLineDuration = kLongest;
    // Stops one full line early, so the last takes the remainder on top and is never a tiny rest:
    // 400000 gives 47 lines of 8192 and one of 14976.
    for (int i = 1; i < p / kLongest; ++i)
        AddBlankLine(records, m_lineRect.left, 0, tag);
    m_blankLineDuration = p % kLongest + (p >= kLongest ? kLongest : 0);
    AddBlankLine(records, m_lineRect.left, 0, tag);
    return true;
}

void SequencerB::AddImageSpaces()
{
    Sequencer::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
    // The same condition guards SetupDAQDatablock, which fails if this block is absent.
    if (daqEnabled() && !m_daqSequencer->m_transferMode)
        m_dataBlocks[udtDAQRF].push_back(std::make_unique<DataBlock>());
}

bool SequencerB::SetupDatablocks(bool)
{
    bool ok = SetupDatablock(0, "B Image Rect", 0, m_zoneCount, 1);
    // The setup stands before ok, so the channel-data block is sized even when the B block failed.
    if (daqEnabled() && !m_daqSequencer->m_transferMode)
        ok = SetupDAQDatablock(0) && ok;
    return SynchronizeBlocks(2147483647, 0) && ok;
}

bool SequencerB::SetupDatablock(unsigned index, const char* rectVariable, unsigned active, int zones,
                                unsigned framesPerSequence)
{
    DataBlock* block = DataBlockByType(udtRF, index);
    if (!m_probe)
        return false;
    // No block means nothing to size and is no error, unlike a missing probe.
    if (!block)
        return true;
    URect rect;
    // The rectangle is read only for its size, so a change seen here goes to a throwaway mask.
    int unusedMask = 0;
    GetVariableRect(rectVariable, rect, unusedMask, 0);
    URect lines;
    sysutil::ConvertRect(rect, m_lineDensity, elementCount(), lines);
    const int lineCount = lines.Width(true) * m_identicalLines;
    const int t = ticksPerSample();
    // Adds the overlap of neighbouring zones to the image height. A height of 1000 at 2 ticks and
    // a decimation of 1 gives 1000 samples; two zones with a blend of 16 add 16, making 1016
    // samples and 2032 bytes per line.
    const int samples = 4 * sysutil::CeilDivide((t * lines.Height()) >> m_bRfDecimation, 4) +
                        (((zones - 1) * m_focusBlendLength * t) >> m_bRfDecimation);
    const int lineSize = 2 * samples;
    block->SetupFrames()
        .SetLines(static_cast<uint32_t>(lineCount))
        .SetLineSize(static_cast<uint32_t>(lineSize))
        .SetFramesPerSequence(framesPerSequence)
        .SetGroup(index);
    block->SetMLA(m_mla);
    block->SetActive(index == active);
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"Data Block Size: NumLines %d LineSize %d FramesPerSeq %d GroupNumber %d", lineCount, lineSize,
        static_cast<int>(framesPerSequence), static_cast<int>(index));
    if (m_dmaController) {
        // The frame size is asked for only after lines and line size have been set on the block.
        m_dmaController->addBlock(LineRF, block->GetFrameSize(), static_cast<int32_t>(framesPerSequence));
        m_dmaController->selectBlock(static_cast<int32_t>(active));
    }
    return true;
}
