/*
 * Turns the M-mode settings into table entries and a firing sequence on top of what SequencerB
 * builds for the image. GetVariables reads the settings against m_updateMask; Calculate then runs
 * the table steps in a fixed order and builds the sequence last. The M line's transmit and receive
 * entries are appended to the B tables, and AddMLine finds them again by line, type and firing
 * number. In duplex, GetLineRepetitionParameters plans the slots between M lines and leaves the
 * slot length in m_zoneLineDurations and m_blankLineDuration as a side effect.
 */
#include "seqbuild/SequencerM.h"

#include "hwdriver/DmaControllerBase.h"
#include "seqbuild/Focus.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/RaylineParameterMap.h"
#include "seqbuild/RaylineParameterSet.h"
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

void logTooShort(const char* function, int line, int ticks, int period)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_ERROR,
                            0)(L"M LPRP %d is too short for line duration %d", ticks, period);
}

} // namespace

void SequencerM::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerB::GetVariablesToAssign(assignments);
    for (const char* name : {"M Mode", "M Horizontal Line Pos", "M LRP", "M Steer Angle", "M SV Start", "M SV Size"})
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerM::GetVariables(bool force)
{
    const bool result = SequencerB::GetVariables(force);
    if (!result)
        return false;
    // The hex words combine the step bits that calculateTables and Calculate test. 0x502 carries
    // 0x100 and 0x2, which cover the line's own entries and the sequence, while 0x546 adds 0x40
    // and 0x4 for the focal zones and the whole transmit table.
    int& mask = m_updateMask;
    GetVariableInt("M Mode", m_mMode, mask, 0x2, 0);
    GetVariableInt("M Horizontal Line Pos", m_horizontalPos, mask, 0x546, elementCount() / 2);
    GetVariableInt("M SV Start", m_svStart, mask, 0x502, 0);
    GetVariableInt("M Steer Angle", m_steerAngle, mask, 0x502, 0);
    GetVariableInt("M SV Size", m_svSize, mask, 0x546, 0);
    GetVariableInt("M LRP", m_lrp, mask, 0x442, 0);
    m_rfSamples = sysutil::CalcNumRFSamples(m_svSize, m_soundVelocity, m_bRfDecimation);
    const double sampleSize = sysutil::GetSampleSize(40000000, m_soundVelocity);
    m_svStartSamples = sampleSize > 0.0 ? sysutil::round(m_svStart / sampleSize) : 0;
    return result;
}

// NeedsUpdate is asked again at each step, so an update that arrives midway turns off the steps
// after it. The callers still return true then: a skipped step is not a failure.
bool SequencerM::calcStep(int bit) const
{
    return (m_updateMask & bit) != 0 && !NeedsUpdate();
}

// The order carries data forward: the line entries copy the element mask, and the line's transmit
// entry takes its depth from m_focusDepths and its pulses from the excitations. A step moved up
// would work from the previous values.
bool SequencerM::calculateTables()
{
    const auto step = [this](int bit) { return calcStep(bit); };
    if (step(0x800))
        CalcElementMask();
    // The B receive windows stay as the B image computes them.
    if (step(0x1000))
        m_rxWindow[0] = CalcAptWindow(m_rxWindowType[0], m_maxRxAperture[0]);
    if (step(0x2000))
        m_rxWindow[1] = CalcAptWindow(m_rxWindowType[1], m_maxRxAperture[1]);
    if (step(0x40) && !CalcFocusDistances())
        return false;
    if (step(0x80))
        CalcApertureTables();
    if (step(0x8))
        CalcFocusTable();
    if (step(0x4)) {
        CalcExcitations();
        CalcShootTable();
    }
    if (step(0x100))
        UpdateLineShootAndFocus();
    if (step(0x10))
        CalcTGCTable();
    return true;
}

bool SequencerM::Calculate(bool)
{
    if (!calculateTables())
        return false;
    if (!calcStep(0x2))
        return true;
    if (!SetupSequencing(false))
        return false;
    CalcSequencingTable(false);
    SetupCineBlocks();
    return true;
}

int SequencerM::GetMaxFrameIndex() const
{
    return 16000;
}

void SequencerM::SetCinePercentages()
{
    if (DataBlock* block = DataBlockByType(udtRF, 0))
        block->SetMainPercentage(0.9);
    if (DataBlock* block = DataBlockByType(udtMRF, 0))
        block->SetMainPercentage(0.1);
}

int SequencerM::GetDopplerLine() const
{
    const int elements = elementCount();
    if (elements <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(m_horizontalPos) * m_lineDensity / elements);
}

// Angles are in thousandths of a degree, as the division by 180000 in AddMLine shows. The M line
// gets the steer setting on top of the angle its position gives; other types go to the base.
int SequencerM::GetLineAngle(int line, LineType type) const
{
    if (type == ltM)
        return ComputeAngle(line, m_lineDensity, m_deviationAngle) + m_steerAngle;
    return SequencerB::GetLineAngle(line, type);
}

void SequencerM::AddImageSpaces()
{
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtMRF].push_back(std::make_unique<DataBlock>());
}

// The B entries must be in place first, because AddLineShoot appends to them and strips the tail
// by their expected count.
void SequencerM::CalcShootTable()
{
    SequencerB::CalcShootTable();
    AddLineShoot();
}

void SequencerM::CalcFocusTable()
{
    SequencerB::CalcFocusTable();
    AddLineFocus();
    // The load data is built after the line entry is added, so that it includes that entry.
    if (m_focusTable)
        m_focusTable->buildDataTableToLoad(1);
}

void SequencerM::UpdateLineShootAndFocus()
{
    AddLineShoot();
    AddLineFocus();
    if (m_focusTable)
        m_focusTable->buildDataTableToLoad(1);
}

// m_lrp is in microseconds, 40 ticks each: 1000 gives 40000. The 64-bit product matters from 53688
// on, where m_lrp * 40000 no longer fits an int.
int SequencerM::lrpTicks() const
{
    return static_cast<int>(static_cast<int64_t>(m_lrp) * 40000 / 1000);
}

bool SequencerM::hasTeeSensor() const
{
    return m_probe && m_probe->supportsTempAngleSensor();
}

int SequencerM::groupedLines() const
{
    return m_lineRect.Width(true) + (hasTeeSensor() ? 6 : 0);
}

double SequencerM::lineCentreElement() const
{
    const int biplaneOffset = m_probe && m_probe->supportsBiplane() ? elementCount() * m_biplaneToggle : 0;
    return ComputeElement(GetDopplerLine(), m_lineDensity, 1) + biplaneOffset;
}

// The line duration is worked out afresh from the image depth on each call, so the tables,
// AddMLine and SetupDatablocks can all ask for the plan. Mode 1 only reads m_zoneLineDurations;
// duplex overwrites its first entry.
bool SequencerM::GetLineRepetitionParameters(int& between, int& period)
{
    period = sysutil::CalcLineDuration(m_imageRect.bottom, m_samplingFreq, m_tempoDelayZero);
    const int p = lrpTicks();
    if (m_mMode == 1) {
        between = 0;
        // The M line alone: the rest of the period must leave a blank line
        // of at least one tick.
        const int first = m_zoneLineDurations.empty() ? period : m_zoneLineDurations[0];
        if (p - first - m_txDelay < 1) {
            logTooShort(__func__, __LINE__, p, first + m_txDelay);
            return false;
        }
        return true;
    }
    period = std::max(period, minLineTicks());
    const int k = std::max(1, m_identicalLines);
    if (p <= k * period) {
        logTooShort(__func__, __LINE__, p, period);
        return false;
    }
    // Stretches the slot so that whole slots fill the repetition period. With p = 40000, one
    // identical line and a 7000 tick line, a fit of 5 gives a slot of 8000 and between = 40000 /
    // 8000 - 1 = 4: one slot for the M line, four for the rest.
    const int e = sysutil::CalcFitLines(p, k * period);
    if (e > 0)
        period = p / (k * e);
    if (m_zoneLineDurations.empty())
        m_zoneLineDurations.push_back(period);
    else
        m_zoneLineDurations[0] = period;
    between = p / (k * period) - 1;
    m_blankLineDuration = period;
    if (between < 1) {
        logTooShort(__func__, __LINE__, p, period);
        return false;
    }
    return true;
}

// Appends one record per identical line and adds its time to m_sequenceTime, from which setRates
// gets the frame rate. With noData the timing stays, but the record asks for no samples and no
// header.
void SequencerM::AddMLine(std::vector<SeqRLPrms>& records, int line, bool noData)
{
    int between = 0;
    int period = 0;
    GetLineRepetitionParameters(between, period);
    period = std::max(period, minLineTicks()) + m_prfAdjust + m_txDelay;

    int gainOffset = 0;
    if (m_probe && m_probe->isPhasedArray() && m_phaseArrayGainComp != 0) {
        // Makes up for the sin x / x fall-off of an element one pitch wide when the line is
        // steered. x is pi * pitch * sin(theta) / lambda; x = 1 gives 2000 * ln(1 / 0.8415), about
        // 345.
        const double theta = GetLineAngle(line, ltM) * std::numbers::pi / 180000.0;
        const double lambda = m_txFreq > 0 ? m_soundVelocity * 1e6 / m_txFreq : 0.0;
        const double x = lambda > 0.0 ? std::sin(theta) * m_probe->m_pitch * std::numbers::pi / lambda : 0.0;
        // x / sin x tends to 1 as the line straightens: no offset there.
        gainOffset = x != 0.0 ? sysutil::round(20 * 100 * std::log(x / std::sin(x))) : 0;
    } else {
        gainOffset = LineGainOffset(std::min(line, m_lineDensity - 1));
    }

    const int zoneDelay = m_zoneStartDelays.empty() ? 0 : m_zoneStartDelays[0];
    for (int d = 0; d < m_identicalLines; ++d) {
        const Shoot* shoot = nullptr;
        const Focus* focus = nullptr;
        SeqRLPrms record;
        record.txId = FindShoot(line, ltM, 0, d, &shoot, 0);
        record.rxId = FindFocus(line, ltM, &focus, 0, m_useSecondRxCurve != 0 ? d : 0);
        m_sequenceTime += period;
        const int shootDuration = shoot ? shoot->getShootDuration() : 0;
        const int shootCentre = shoot ? shoot->getTimeTillCenterAperture() : 0;
        const int focusCentre = focus ? focus->getTimeTillCenterAperture() : 0;
        const int loadValue = focus ? focus->getLoadFiFoValue() : 0;
        // The load value is subtracted here and added back in tC, so it shifts tbdl and tinhib but
        // not the two save times. A missing shoot or focus counts as zero.
        const int tA = shootDuration / 2 + shootCentre + m_tempoBeforeShoot + focusCentre + m_txDelay - loadValue;
        const int tC = loadValue + m_dlLoadOffset + m_tempoDelayZero + zoneDelay + m_svStartSamples + tA + m_txDelay;

        record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
        record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
        record.lineDuration = period;
        record.countL2L = period;
        record.iFocus = 0;
        record.iLine = line;
        record.tgcId = -1;
        record.lineType = ltM;
        record.tgcOffset = gainOffset;
        record.samples = noData ? 0 : m_rfSamples * 2 / 4;
        record.rfMode = 1;
        record.hasHeader = !noData && d == 0 ? 1 : 0;
        record.hdrId = 1;
        record.rfDecim = m_bRfDecimation;
        record.tag = 0;
        record.maxCounter = GetMaxFrameIndex();
        record.tbs = m_tempoBeforeShoot + m_txDelay;
        record.tbdl = tA;
        record.tbfsave = tC;
        record.tbsave = tC - m_dlLoadOffset;
        record.tinhib = m_tempoInhibOffset + tA;
        record.sync = m_outputSync == 1 || m_outputSync2 == 1 ? 1 : 0;
        record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
        records.push_back(record);
        DirectTransfer(ltM, noData ? 0 : m_rfSamples * 2, record.hasHeader != 0, 0);
    }
}

void SequencerM::AddLineShoot()
{
    if (m_focusDepths.empty() || !m_shootTable)
        return;
    // Entries past this count are taken off the tail, so repeated calls do not make the table
    // grow: 128 lines, two identical lines and one depth keep 257.
    const int bEntries = m_lineRect.Width(true) * m_identicalLines * static_cast<int>(m_focusDepths.size()) + 1;
    while (m_shootTable->getShootCount() > bEntries)
        m_shootTable->removeLastShoot();

    Shoot::shootInfo info;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    info.vsound = m_soundVelocity;
    info.focusDistance = m_focusDepths[0];
    info.fNumber = m_txFNumber;
    info.halfApt = static_cast<int32_t>(
        GetAperture(true, info.focusDistance, static_cast<unsigned>(m_maxTxAperture), m_txFNumber != 0));
    const int line = GetDopplerLine();
    info.centreElement = lineCentreElement();
    info.steeringAngle = GetLineAngle(line, ltM);
    // The firing number goes into the index because AddMLine looks each entry up by it.
    for (int i = 0; i < m_identicalLines && i < kTransmitSlots; ++i) {
        info.txFreq = m_excitationFreq[static_cast<size_t>(i)];
        info.pulseShape = m_excitation[static_cast<size_t>(i)];
        info.index = ShootTable::createIndex(line, ltM, 0, i, 0);
        m_shootTable->add(info, false);
    }
}

void SequencerM::AddLineFocus()
{
    if (!m_focusTable)
        return;
    if (m_focusTable->getFocusCount() > m_lineDensity)
        m_focusTable->removeLastFocus();
    Focus::focusInfo info = dopplerLineFocus(ltM);
    m_focusTable->add(&info, ftDynamic, -1);
}

Focus::focusInfo SequencerM::dopplerLineFocus(LineType type)
{
    Focus::focusInfo info;
    const int line = GetDopplerLine();
    info.centreElement = lineCentreElement();
    info.steeringAngle = GetLineAngle(line, type);
    // Samples become ticks, 40 ticks a microsecond, halved for the one-way path, times the speed
    // of sound: 8000 ticks give 200, then 100, then 154000 at 1540.
    info.focusDistance = ((m_imageRect.bottom * ticksPerSample()) / 40) / 2 * m_soundVelocity;
    info.receptionFunction = &m_receptionFunctions[0];
    info.index = FocusTable::createIndex(line, type, 0, 0, 0);
    info.vsound = m_soundVelocity;
    info.numChannels = getChannelCount();
    info.weightType = m_weightType;
    info.fNumber = m_rxFNumber;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    info.useCustomWindow = 0;
    return info;
}

bool SequencerM::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    if (m_mMode == 1)
        return CalcSequencingTableMono();
    return CalcSequencingTableDuplex();
}

bool SequencerM::CalcSequencingTableDuplex()
{
    const int first = m_lineRect.left;
    const int width = m_lineRect.Width(true);
    const int dopplerLine = GetDopplerLine();
    const bool tee = hasTeeSensor();
    int between = 0;
    int period = 0;
    if (!GetLineRepetitionParameters(between, period))
        return false;
    // A group is one M line followed by between slots. Without the sensor, width 10 and between 4
    // give 3 groups and 15 slots: 3 M lines, 10 B lines and 15 - 3 - 10 = 2 blanks, which keep the
    // last group as long as the others.
    const int groups = sysutil::CeilDivide(groupedLines(), between);
    const int slotCount = groups * (between + 1);
    const int blanks = slotCount - groups - width;
    std::vector<SeqRLPrms> records;
    records.reserve(static_cast<size_t>(slotCount));
    int bPlaced = 0;
    int blanksPlaced = 0;
    for (int s = 0; s < slotCount; ++s) {
        if (s % (between + 1) == 0) {
            AddMLine(records, dopplerLine, false);
        } else if (bPlaced < width) {
            AddRFLine(records, first + bPlaced++, 0, false, -1);
        } else if (blanksPlaced < blanks) {
            if (tee && blanksPlaced == blanks - 1)
                for (int mode : {1, 2, 3, 3, 4, 5})
                    AddBlankLine(records, m_lineRect.right, mode, 0);
            AddBlankLine(records, first, 0, 0);
            ++blanksPlaced;
        } else {
            AddRFLine(records, first + bPlaced++, 0, false, -1);
        }
    }
    finishRaylineTable(records);
    setRates();
    // The parameter goes on the last rayline, so the table must be finished first; the empty check
    // keeps the index from becoming -1.
    if (m_probe && m_probe->hasMotor() && m_motorStatus != 0 && !m_raylines.empty()) {
        if (m_raylineParams)
            m_raylineParams->setParameter(static_cast<int>(m_raylines.size()) - 1, 0, rpPostInc3DAddr, 1);
        loadMotorControlTable();
    }
    return true;
}

bool SequencerM::CalcSequencingTableMono()
{
    const int first = m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0];
    // Blank time fills what the M line leaves of the period: 40000 ticks less a first line of 8000
    // and no delay leaves 32000, which one blank line covers.
    const int fill = lrpTicks() - first - m_txDelay;
    if (fill < 1) {
        logTooShort(__func__, __LINE__, lrpTicks(), first + m_txDelay);
        return false;
    }
    const int pieces = static_cast<int>(std::ceil(fill / 65536.0));
    std::vector<SeqRLPrms> records;
    records.reserve(static_cast<size_t>(pieces) + 1);
    AddMLine(records, GetDopplerLine(), false);
    m_blankLineDuration = 65535;
    for (int i = 0; i < pieces - 1; ++i)
        AddBlankLine(records, 0, 0, 0);
    m_blankLineDuration = fill % 65536;
    // A fill of whole pieces leaves nothing for the last one.
    if (m_blankLineDuration > 0)
        AddBlankLine(records, 0, 0, 0);
    finishRaylineTable(records);
    setRates();
    return true;
}

// A tick is 25 ns, so a sequence of 1000000 ticks lasts 25 ms and gives 40 frames a second. A zero
// time or period gives a rate of 0 instead of a division by zero.
void SequencerM::setRates()
{
    m_frameRate[0] = m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) : 0.0;
    m_frameRate[1] = m_frameRate[0];
    m_timerFrameRate = m_frameRate[0];
    m_lineRate = m_lrp > 0 ? 1e6 / m_lrp : 0.0;
}

void SequencerM::setMonoRates()
{
    // One line per frame: the frame comes at the line rate.
    m_lineRate = m_lrp > 0 ? 1e6 / m_lrp : 0.0;
    m_frameRate[0] = m_frameRate[1] = m_timerFrameRate = m_lineRate;
}

bool SequencerM::SetupDatablocks(bool force)
{
    int between = 0;
    int period = 0;
    if (!SequencerB::SetupDatablocks(force) || !GetLineRepetitionParameters(between, period))
        return false;
    int framesPerSequence = 1;
    if (m_mMode != 0) {
        if (DataBlock* block = DataBlockByType(udtRF, 0))
            block->SetActive(false);
    } else {
        // The same division as in CalcSequencingTableDuplex, so the block expects one M frame for
        // each group of the sequence.
        framesPerSequence = sysutil::CeilDivide(groupedLines(), between);
    }
    DataBlock* block = DataBlockByType(udtMRF, 0);
    if (block) {
        block->SetupFrames()
            .SetLines(static_cast<uint32_t>(m_identicalLines))
            .SetLineSize(static_cast<uint32_t>(m_rfSamples * 2))
            .SetFramesPerSequence(static_cast<uint32_t>(framesPerSequence));
        if (m_dmaController)
            m_dmaController->addBlock(ltM, block->GetFrameSize(), framesPerSequence);
    }
    return SynchronizeBlocks(2147483647, 0);
}
