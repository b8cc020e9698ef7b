/*
 * Measures flow with two Doppler lines steered to opposite sides, both crossing at the centre of
 * the sample volume. Each side has its own transmit and receive entry, stored under the Doppler
 * line number for the negative angle and the next number for the positive one; AddPWLine finds
 * them again by those numbers. m_receiveAngle is shared by the geometry, the tables and the
 * receive timing, and AddLineFocus may lower it. Calculate settles the tables first, then the
 * timing, then the sequence built from both.
 */
#include "seqbuild/SequencerVecDop.h"

#include "hwdriver/DmaControllerBase.h"
#include "seqbuild/Focus.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/Shoot.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double radians(int millidegrees)
{
    return millidegrees * std::numbers::pi / 180000.0;
}

} // namespace

void SequencerVecDop::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerPW::GetVariablesToAssign(assignments);
    VariableUtility::AddAssignment(assignments, "VEC TD Zero Value", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "VEC Receive angle", VARTYPE_INTEGER, static_cast<EVarAccess>(-1));
}

bool SequencerVecDop::GetVariables(bool force)
{
    // A failed base read does not stop the reads below; its result is only handed back at the end.
    const bool result = SequencerPW::GetVariables(force);
    int& mask = m_updateMask;
    GetVariableInt("PW Live", m_live, mask, 0x632, 0);
    GetVariableInt("VEC TD Zero Value", m_tdZero, mask, 0x2, 0);
    GetVariableInt("VEC Receive angle", m_receiveAngle, mask, 0xa, 23000);
    SetVariableInt("PW Decimation", 1);
    return result;
}

int SequencerVecDop::GetMaxFrameIndex() const
{
    // The same limit is written as maxCounter in each record of AddPWLine, so the two must change
    // together.
    return 15999;
}

double SequencerVecDop::SampleVolumeDepth() const
{
    // Half the sampled window plus its start gives the middle of the volume: 100 samples shifted
    // by 1 and a start of 1000 give 200 * 0.5 + 1000 = 1100 samples, which are then turned into a
    // depth.
    return ((m_rfSamples << m_bRfDecimation) * 0.5 + m_svStartSamples) *
           sysutil::GetSampleSize(40000000, m_soundVelocity);
}

double SequencerVecDop::SteeredCentre(int sign) const
{
    const double pitch = m_probe && m_probe->m_pitch > 0 ? m_probe->m_pitch : 0.0;
    // Moves the beam centre sideways by as many elements as the slanted path covers on its way to
    // the volume. At 23 degrees, depth 20 and pitch 0.3 in the same unit, that is 0.424 * 20 /
    // 0.3, about 28 elements to either side. Without a usable pitch the shift is 0.
    const double shift = pitch > 0.0 ? std::tan(radians(sign * m_receiveAngle)) * SampleVolumeDepth() / pitch : 0.0;
    return ComputeElement(GetDopplerLine(), m_lineDensity, 1) + shift;
}

int SequencerVecDop::steeredStartSamples() const
{
    // The slanted path to the same depth is longer by 1 / cos: 1000 samples at 23 degrees become
    // 1086.
    return static_cast<int>(m_svStartSamples / std::cos(radians(m_receiveAngle)));
}

void SequencerVecDop::AddLineFocus()
{
    if (!m_focusTable)
        return;
    // The second test ends the loop on an empty table even when m_lineDensity is 0.
    while (m_focusTable->getFocusCount() >= m_lineDensity && m_focusTable->getFocusCount() > 0)
        m_focusTable->removeLastFocus();
    const int a = GetDopplerLine();
    const double c = ComputeElement(a, m_lineDensity, 1);
    // The beams must reach the sample volume centre from inside the array:
    // the nearer end of this probe's own array (half an element beyond its
    // outer element) bounds the angle.
    const double e = std::min(c + 0.5, elementCount() - 0.5 - c);
    const double pitch = m_probe ? m_probe->m_pitch : 0.0;
    // The angle is cut to whole degrees before it becomes thousandths. A pitch of 0.3, 20 elements
    // to the edge and a depth of 20 give 16.7 degrees, hence 16000.
    const int limit = static_cast<int>(std::atan2(pitch * e, SampleVolumeDepth()) * 180.0 / std::numbers::pi) * 1000;
    // The angle is only ever lowered here, and the new value is published. AddLineShoot reads the
    // same member, so it has to run after this for transmit and receive to use one angle.
    if (limit < m_receiveAngle) {
        m_receiveAngle = limit;
        SetVariableInt("VEC Receive angle", m_receiveAngle);
    }
    for (int i = 0; i < 2; ++i) {
        const int sign = i == 0 ? -1 : 1;
        Focus::focusInfo info;
        info.steeringAngle = sign * m_receiveAngle;
        info.centreElement = SteeredCentre(sign);
        info.focusDistance = ((m_imageRect.bottom * ticksPerSample()) / 40) / 2 * m_soundVelocity;
        info.receptionFunction = &m_receptionFunctions[0];
        info.vsound = m_soundVelocity;
        info.numChannels = getChannelCount();
        info.weightType = m_weightType;
        info.fNumber = m_rxFNumber;
        std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
        // The line number in the index is the only link to AddPWLine: a is the negative side and a
        // + 1 the positive one, and AddLineShoot numbers its entries the same way.
        info.index = FocusTable::createIndex(a + i, ltPW, 0, 0, 0);
        m_focusTable->add(&info, ftDynamic, -1);
    }
}

void SequencerVecDop::AddLineShoot()
{
    if (!m_shootTable)
        return;
    // Tells whether an earlier Doppler pair is still at the end of the table. With 64 B lines, 1
    // repeat and 2 depths the bound is 129: 128 entries are B alone and stay, 130 include the pair
    // and lose two.
    const int bEntries = m_lineRect.Width(true) * m_identicalLines * static_cast<int>(m_focusDepths.size()) + 1;
    if (m_shootTable->getShootCount() > bEntries) {
        m_shootTable->removeLastShoot();
        m_shootTable->removeLastShoot();
    }
    int distance = GetUSDistance(0, static_cast<int>((m_rfSamples << m_bRfDecimation) * 0.5 + m_svStartSamples),
                                 40000000, m_soundVelocity);
    if (m_pwTxFNumber == 0)
        distance = std::max(distance, m_minTxFocusDistance);
    const int line = GetDopplerLine();
    for (int i = 0; i < 2; ++i) {
        const int sign = i == 0 ? -1 : 1;
        Shoot::shootInfo info;
        std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
        info.vsound = m_soundVelocity;
        info.steeringAngle = sign * m_receiveAngle;
        info.centreElement = SteeredCentre(sign);
        info.focusDistance = distance;
        info.fNumber = m_pwTxFNumber;
        info.halfApt =
            static_cast<int32_t>(GetAperture(true, distance, static_cast<unsigned>(m_aptCutoff), m_pwTxFNumber != 0));
        info.pulseShape = m_pulseShapes[0];
        info.txFreq = m_pwTxFreq;
        info.index = ShootTable::createIndex(line + i, ltPW, 0, 0, 0);
        m_shootTable->add(info, false);
    }
}

void SequencerVecDop::AddPWLine(std::vector<SeqRLPrms>& records, int line)
{
    const Shoot* shoot = nullptr;
    const Focus* focus = nullptr;
    SeqRLPrms record;
    // Both lookups need the line number as it was passed in, so they come before a silent line is
    // moved back to the right edge.
    record.txId = FindShoot(line, ltPW, 0, 0, &shoot, 0);
    record.rxId = FindFocus(line, ltPW, &focus, 0, 0);
    const bool silent = line > m_lineRect.right;
    if (silent)
        line = m_lineRect.right;
    // Only lines with data take turns: a silent fill between the pairs must
    // not hand the header to the +theta line.
    if (m_signState != 0 && !silent)
        m_signState = -m_signState;
    // The callers start the sign at 1, so the first data line turns it to -1 and carries the
    // header, and the second turns it back and carries none. Two lines therefore share one header,
    // which matches the two lines per frame in SetupDatablocks. A sign of 0 stays 0 and gives no
    // header.
    const bool headerLine = m_signState == -1;
    m_sequenceTime += m_pwLineValue;
    const int loadValue = loadValueOf(focus);
    const int tA = receiveStartTicks(shoot, focus);
    // Saving starts after the receive start, the load time and the slanted way to the volume.
    // tbfsave keeps m_dlLoadOffset, while tbsave is earlier by exactly that amount.
    const int tC = loadValue + m_tdZero + m_dlLoadOffset + tA + steeredStartSamples();
    record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
    record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
    record.lineDuration = m_pwLineValue;
    record.countL2L = m_pwSamples;
    record.iLine = line;
    record.tgcId = -1;
    record.lineType = ltPW;
    record.samples = silent ? 0 : m_pwSamples * 2 / 4;
    record.rfMode = 1;
    record.hasHeader = !silent && headerLine ? 1 : 0;
    record.hdrId = 1;
    record.rfDecim = 1;
    record.maxCounter = 15999;
    record.tbs = m_tempoBeforeShoot;
    record.tbdl = tA;
    record.tbfsave = tC;
    record.tbsave = tC - m_dlLoadOffset;
    record.tinhib = tA;
    record.sync = m_outputSync == 1 || m_outputSync2 == 1 ? 1 : 0;
    record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
    records.push_back(record);
    DirectTransfer(ltPW, silent ? 0 : m_pwSamples * 2, record.hasHeader != 0, 0);
}

bool SequencerVecDop::SetSequencingType()
{
    const int p = prpTicks();
    const int ls =
        sysutil::CalcLineDuration((m_rfSamples << m_bRfDecimation) + steeredStartSamples(), 40000000, m_tempoDelayZero);
    int d = 1;
    bool ok = true;
    if (m_prp <= 0) {
        logPrpTooShort(__LINE__, p, ls);
        ok = false;
    } else if (m_live == 1) {
        m_bLinesPerPW = 0;
        m_framesSkipped = 0;
        if (p < ls)
            logPrpTooShort(__LINE__, p, ls);
        m_pwLineValue = p;
    } else if (m_live == 2) {
        int b = sysutil::CalcLineDuration(m_imageRect.bottom, m_samplingFreq, m_tempoDelayZero);
        // At most one B line goes into a period, and only if p still holds ls and three times b.
        // With p = 1000, b = 200 and ls = 300 the quotient is 300 / 200, so k = 1; a negative
        // quotient is clamped to 0, and a b of 0 is never divided by.
        const int k = b > 0 ? std::clamp((p - 2 * b - ls) / b, 0, 1) : 0;
        m_bLinesPerPW = k;
        // In the example above this leaves 500. CalcSequencingTableDuplex takes the 200 of its
        // second silent line from it, and 300 remain for the first.
        m_blankFill = p - k * b - ls;
        if (k == 1) {
            // With one B line per period, a full image takes as many periods as it has lines.
            d = sysutil::CeilDivide(m_lineRect.Width(true), k);
            m_framesSkipped = 0;
            m_pwLinePeriod = ls;
            m_duplexBLineDuration = b;
        } else {
            if (p < ls)
                logPrpTooShort(__LINE__, p, ls);
            // No B line fits between the firings, so Doppler has to pause for the image; planGaps
            // can refuse, and that becomes the result.
            ok = planGaps(p, b, d);
        }
        if (ok)
            useDuplexBLineDuration();
    }
    // The counts are published even when the timing failed; d is then still 1 if the period was
    // not positive.
    m_linesBeforeSkip = d;
    SetVariableInt("Frames Before Skip", d);
    SetVariableInt("Frames Skipped", m_framesSkipped);
    return ok;
}

bool SequencerVecDop::Calculate(bool)
{
    if (!calculateTables())
        return false;
    // When this step is not due, the existing timing and sequence stay as they are and the call
    // still counts as a success.
    if (!calcStep(0x2))
        return true;
    if (!SetSequencingType())
        return false;
    if (!SetupSequencing(false))
        return false;
    CalcSequencingTable(false);
    SetupCineBlocks();
    CalcTGCTable();
    return true;
}

bool SequencerVecDop::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    if (m_live == 1)
        return CalcSequencingTableMono();
    if (m_live == 0)
        return SequencerB::CalcSequencingTable(force);
    // m_framesSkipped, set by the timing step, picks the layout: below 1 the Doppler pair runs
    // without pauses, otherwise it is interrupted by bursts of B lines.
    const bool result = m_framesSkipped < 1 ? CalcSequencingTableDuplex() : CalcSequencingTableDuplexInterrupted();
    setRates();
    return result;
}

bool SequencerVecDop::CalcSequencingTableMono()
{
    std::vector<SeqRLPrms> records;
    // The sign must be reset before each new table; otherwise the header could land on the second
    // line of the pair.
    m_signState = 1;
    AddPWLine(records, GetDopplerLine());
    AddPWLine(records, GetDopplerLine() + 1);
    finishRaylineTable(records);
    setMonoRates();
    return true;
}

bool SequencerVecDop::CalcSequencingTableDuplex()
{
    const auto entry = [](int line, int duration) {
        SeqLine e;
        e.line = line;
        e.kind = 3;
        e.value = duration;
        return e;
    };
    const int silentLine = m_lineRect.right + 1;
    const int line = GetDopplerLine();
    const int bDuration = m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0];
    std::vector<SeqLine> list;
    int cursor = m_lineRect.left;
    for (int i = 0; i < m_linesBeforeSkip; ++i) {
        // Each round is silent, negative side, positive side, silent, then B. The silent entries
        // use a line right of the image, which AddPWLine treats as carrying no data and no turn of
        // the sign.
        list.push_back(entry(silentLine, m_blankFill - m_duplexBLineDuration));
        list.push_back(entry(line, m_pwLinePeriod));
        list.push_back(entry(line + 1, m_pwLinePeriod));
        list.push_back(entry(silentLine, m_duplexBLineDuration));
        for (int k = 0; k < m_bLinesPerPW; ++k)
            AddBLine(list, cursor, bDuration);
    }
    std::vector<SeqRLPrms> records;
    m_signState = 1;
    AddLines(records, list);
    finishRaylineTable(records);
    return true;
}

bool SequencerVecDop::CalcSequencingTableDuplexInterrupted()
{
    SeqLine first;
    first.line = GetDopplerLine();
    first.kind = 3;
    first.value = m_pwLinePeriod;
    SeqLine second = first;
    second.line = first.line + 1;
    const int bDuration = m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0];
    // The B image is cut into bursts, rounded up: 64 lines in bursts of 10 need 7 groups. With no
    // B lines per burst there are no groups, and the division is avoided.
    const int groups = m_bLinesPerPW > 0 ? sysutil::CeilDivide(m_lineRect.Width(true), m_bLinesPerPW) : 0;
    std::vector<SeqLine> list;
    int cursor = m_lineRect.left;
    for (int g = 0; g < groups; ++g) {
        // Before each burst the pair repeats m_interruptRatio * m_framesSkipped times: a ratio of
        // 2 and 5 skipped give 10 pairs, or 20 Doppler lines.
        for (int i = 0; i < m_interruptRatio * m_framesSkipped; ++i) {
            list.push_back(first);
            list.push_back(second);
        }
        for (int k = 0; k < m_bLinesPerPW; ++k)
            AddBLine(list, cursor, bDuration);
    }
    std::vector<SeqRLPrms> records;
    m_signState = 1;
    AddLines(records, list);
    finishRaylineTable(records);
    return true;
}

bool SequencerVecDop::SetupDatablocks(bool force)
{
    if (!SequencerB::SetupDatablocks(force))
        return false;
    DataBlock* rf = DataBlockByType(udtRF, 0);
    DataBlock* pw = DataBlockByType(udtPWRF, 0);
    // The limit stays open while a single kind of data runs and drops to 4 when B and Doppler run
    // together.
    int limit = 0x7fffffff;
    if (rf)
        rf->SetActive(m_live != 1);
    if (pw)
        pw->SetActive(m_live != 0);
    if (m_live != 0 && m_live != 1)
        limit = 4;
    if (pw) {
        // Two lines make one frame because both steering directions are needed for one
        // measurement. m_linesBeforeSkip comes from SetSequencingType, which therefore has to run
        // first.
        pw->SetupFrames()
            .SetLines(2)
            .SetLineSize(static_cast<uint32_t>(m_pwSamples * 2))
            .SetFramesPerSequence(static_cast<uint32_t>(m_linesBeforeSkip))
            .SetFramePeriod(static_cast<uint64_t>(m_prp) * 1000);
        if (m_dmaController)
            m_dmaController->addBlock(ltPW, pw->GetFrameSize(), m_linesBeforeSkip);
    }
    return SynchronizeBlocks(limit, 0);
}
