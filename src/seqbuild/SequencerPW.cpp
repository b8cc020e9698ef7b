/*
 * Plans and sequences Doppler firings, alone or interleaved with the B image, and hands over to
 * the CW_ methods when built for continuous wave. m_live picks the form: 0 is the B image, 1 and 3
 * the Doppler line alone, 2 both together. SetSequencingType must run before the sequence is
 * built, because it leaves the plan in m_linesBeforeSkip, m_framesSkipped, m_bLinesPerPW,
 * m_blankFill and the line durations. CalcSequencingTable, GetMaxFrameIndex and SetupDatablocks
 * then read that plan. The rule behind the timing is that Doppler firings stay on a grid of one
 * repetition period, even across a gap for B lines.
 */
#include "seqbuild/SequencerPW.h"

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/DAQSequencer.h"
#include "seqbuild/Focus.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/Shoot.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const wchar_t* lineTypeName(LineType type)
{
    switch (type) {
    case ltRF: return L"RF";
    case ltColor: return L"Color";
    case ltM: return L"M";
    case ltPW: return L"PW";
    case ltQLNE: return L"QLNE";
    case ltSDUVRF: return L"SDUVRF";
    case ltPlaneWave: return L"PlaneWave";
    case ltBlank: return L"Blank";
    }
    return L"Unknown";
}

// The caller passes its own function and line, so the log points at the failed check and not at
// this helper.
void logError(const char* function, int line, const wchar_t* format, int a, int b = 0)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_ERROR, 0)(format, a, b);
}

} // namespace

SequencerPW::SequencerPW(bool continuousWave) : m_continuousWave(continuousWave)
{
    if (continuousWave)
        m_scanController = std::make_unique<ScanController>();
}

// GetVariables switches the driver into continuous wave mode while live, so a continuous wave
// sequencer has to switch it off when it goes. A pulsed one leaves the driver alone.
SequencerPW::~SequencerPW()
{
    if (!m_continuousWave)
        return;
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setCWMode(false);
}

void SequencerPW::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerM::GetVariablesToAssign(assignments);
    struct Entry {
        const char* name;
        EVariableType type;
        EVarAccess access;
    };
    const Entry entries[] = {
        {"PW Tx Freq", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Num Pulses", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Max Pulses", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Live", VARTYPE_INTEGER, ACCESS_READ},
        {"PW TGC (Analog)", VARTYPE_CURVE, ACCESS_READ},
        {"PW Analog Gain Offset", VARTYPE_INTEGER, ACCESS_READ},
        {"PW PRP", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Interrupt Ratio", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Max Voltage 1", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Max Voltage 2", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Max Voltage 3", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Apt Cutoff", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Tx F Number", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Focus Gate Depth", VARTYPE_INTEGER, ACCESS_READ},
        {"Frames Before Skip", VARTYPE_INTEGER, ACCESS_WRITE},
        {"Frames Skipped", VARTYPE_INTEGER, ACCESS_WRITE},
        {"PW Min Tx Focus Distance", VARTYPE_INTEGER, ACCESS_READ},
        {"PW Plane Wave", VARTYPE_INTEGER, ACCESS_READ},
        {"B Gain Offset in Active Duplex", VARTYPE_INTEGER, ACCESS_READ},
        {"PW TEE Frames Multiple", VARTYPE_INTEGER, ACCESS_READ},
    };
    for (const Entry& e : entries)
        VariableUtility::AddAssignment(assignments, e.name, e.type, e.access);
    if (!m_continuousWave)
        return;
    const char* const cwNames[] = {
        "CW Max (+) Dop voltage", "CW Max (-) Dop Voltage", "CW Tx center", "CW Rx center", "CW Tx max aperture",
        "CW Rx max aperture", "CW FDist Min", "CW FDist Max", "CW TGC Val", "CW Read Freq", "CW Accum Samples",
        "CW Gain A/D", "CW VCA Max Channels", "CW VCA Amp", "CW VCA Lna Input Clamp", "CW Harmonic Filter",
        "CW I/V Amp Gain", "CW Tx Phase Shift", "CW Rx Chanel Config", "CW Fine Tap Calculation",
        "CW Tx TimeDelay Multiple", "CW Tx Focal Distance Multiple",
    };
    // The names are plain char pointers, so one side is made a std::string to compare the text and
    // not the addresses. That one entry is a gain curve; the rest are integers.
    for (const char* name : cwNames)
        VariableUtility::AddAssignment(assignments, name,
                                       std::string(name) == "CW VCA Max Channels" ? VARTYPE_GAINCURVE : VARTYPE_INTEGER,
                                       ACCESS_READ);
}

bool SequencerPW::GetVariables(bool force)
{
    const bool result = SequencerM::GetVariables(force);
    if (!result)
        return false;
    int& mask = m_updateMask;
    GetVariableInt("PW Live", m_live, mask, 0x8232, 0);
    if (m_continuousWave) {
        if (KvzDriverBase* driver = KvzDriverFactory::getInstance()) {
            if (m_live != 0)
                mask |= 0x400;
            driver->setCWMode(m_live != 0);
        }
    }
    GetVariableInt("PW PRP", m_prp, mask, 0x426, 200);
    GetVariableInt("PW Tx Freq", m_pwTxFreq, mask, 0x8006, 5000000);
    GetVariableInt("PW Num Pulses", m_numPulses, mask, 0x6, 4);
    GetVariableInt("PW Max Pulses", m_maxPulses, mask, 0x6, 15);
    GetVariableInt("PW Max Voltage 1", m_maxVoltage[0], mask, 0x20, 0);
    GetVariableInt("PW Max Voltage 2", m_maxVoltage[1], mask, 0x20, 0);
    GetVariableInt("PW Max Voltage 3", m_maxVoltage[2], mask, 0x20, 0);
    GetVariableInt("PW Apt Cutoff", m_aptCutoff, mask, 0x4, 14);
    GetVariableInt("PW Tx F Number", m_pwTxFNumber, mask, 0x4, 0);
    GetVariableInt("PW Analog Gain Offset", m_analogGainOffset, mask, 0x10, 0);
    GetVariableCurve("PW TGC (Analog)", m_pwAnalogTGC, mask, 0x10);
    GetVariableInt("PW Interrupt Ratio", m_interruptRatio, mask, 0x2, 0);
    GetVariableInt("PW Focus Gate Depth", m_focusGateDepth, mask, 0x6, 0);
    GetVariableInt("PW Min Tx Focus Distance", m_minTxFocusDistance, mask, 0x6, 0);
    GetVariableInt("PW TEE Frames Multiple", m_teeFramesMultiple, mask, 0x2, 0);
    GetVariableInt("PW Plane Wave", m_pwPlaneWave, mask, 0x4, 0);

    // With the Doppler line alone, the gate may grow to use the time left in the period. g is
    // shifted back to 40 MHz samples to time it, and it is taken only if the line still ends
    // before 40 * m_prp ticks. It never shrinks m_rfSamples, and it must come before m_pwSamples
    // is derived below.
    if (m_live == 1 && m_prp > 0) {
        const int g = sysutil::CalcMonoPWSamples(m_prp, m_svSize, m_soundVelocity, m_bRfDecimation);
        const int duration =
            sysutil::CalcLineDuration((g << m_bRfDecimation) + m_svStartSamples, 40000000, m_tempoDelayZero);
        if (duration < 40 * m_prp)
            m_rfSamples = std::max(m_rfSamples, g);
    }
    GetVariableInt("PW Decimation", m_pwDecimation, mask, 0x2, 1);
    // Converts from the B decimation to the Doppler one and rounds up to an even count: 303
    // samples with shifts of 0 and 1 give 151, then 152.
    m_pwSamples = 2 * sysutil::CeilDivide((m_rfSamples << m_bRfDecimation) >> m_pwDecimation, 2);
    if (m_continuousWave)
        m_pwSamples = 2;
    if (m_live == 2)
        GetVariableInt("B Gain Offset in Active Duplex", m_generalGainOffset, mask, 0x10, 0);
    m_cwTimeDelayMultiple = 100;
    m_cwFocalDistanceMultiple = 10;
    if (m_continuousWave)
        return CW_GetVariables();
    return result;
}

int SequencerPW::prpTicks() const
{
    return 40 * m_prp;
}

// SequencerM adds the steering for ltM alone, so without this case a Doppler line would get its
// angle without m_steerAngle.
int SequencerPW::GetLineAngle(int line, LineType type) const
{
    if (type == ltPW)
        return ComputeAngle(line, m_lineDensity, m_deviationAngle) + m_steerAngle;
    return SequencerM::GetLineAngle(line, type);
}

// In an interrupted duplex the frame counter must wrap at the end of a whole group. With 12 frames
// skipped and a ratio of 3 a group has 36 frames; 444 groups fit in 16000, so the last index is
// 444 * 36 - 1 = 15983. It reads m_framesSkipped, so it depends on SetSequencingType having run.
int SequencerPW::GetMaxFrameIndex() const
{
    if (m_live == 2 && !m_continuousWave && m_framesSkipped > 0) {
        const int a = m_framesSkipped * m_interruptRatio;
        if (a > 0)
            return a * (16000 / a) - 1;
    }
    return 16000;
}

// Goes to SequencerB directly, because SequencerM's version would also add an M block.
void SequencerPW::AddImageSpaces()
{
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtPWRF].push_back(std::make_unique<DataBlock>());
}

// The shares add up to one: 0.9 and 0.1 without a DAQ block, 0.45, 0.05 and 0.5 with one.
void SequencerPW::SetCinePercentages()
{
    const double x = DataBlockByType(udtDAQRF, 0) ? 0.5 : 1.0;
    if (DataBlock* block = DataBlockByType(udtRF, 0))
        block->SetMainPercentage(0.9 * x);
    if (DataBlock* block = DataBlockByType(udtPWRF, 0))
        block->SetMainPercentage(0.1 * x);
    if (DataBlock* block = DataBlockByType(udtDAQRF, 0))
        block->SetMainPercentage(0.5);
}

int SequencerPW::MaxShootPRFLimited() const
{
    return sysutil::MaxShootPRFLimited(m_prp, m_maxPulses);
}

// Repeats the pulse shape for as many transmit cycles as the gate is long. A gate of 400 samples
// at 40 MHz and a 5 MHz pulse, 8 samples a cycle, asks for 50, which MaxShootPRFLimited then caps.
// The floor of 4 is applied last, so it wins over a lower cap and over a zero frequency.
void SequencerPW::CalcExcitations()
{
    SequencerB::CalcExcitations();
    if (m_continuousWave)
        return;
    const int a = m_pwTxFreq > 0 ? sysutil::round((m_rfSamples << m_bRfDecimation) / (40000000.0 / m_pwTxFreq)) : 0;
    const int count = std::max(4, std::min(a, MaxShootPRFLimited()));
    m_pulseShapes[0].clear();
    const std::string shape = GetPulseShape(ltPW);
    for (int i = 0; i < count; ++i)
        m_pulseShapes[0] += shape;
}

// The shortest time a firing needs: the receive line plus the pulse. Each character of the shape
// counts as half a cycle, so 8 characters at 5 MHz add 8 * 8 / 2 = 32 ticks. It reads
// m_pulseShapes[0], so CalcExcitations has to come first.
int SequencerPW::CalcOriginalPWDuration() const
{
    const int h = m_pwTxFreq != 0 ? static_cast<int>(std::floor(40000000.0 / m_pwTxFreq + 0.5)) : 0;
    const unsigned shape = static_cast<unsigned>(m_pulseShapes[0].size() * static_cast<unsigned>(h)) / 2;
    return sysutil::CalcLineDuration((m_pwSamples << m_pwDecimation) + m_svStartSamples, 40000000, m_tempoDelayZero) +
           static_cast<int>(shape);
}

// Reached through the virtual calls in SequencerM's table steps. It keeps a single Doppler entry
// at the tail, and the previous one is removed before the continuous wave branch so that both
// modes start from the same table.
void SequencerPW::AddLineShoot()
{
    if (!m_shootTable)
        return;
    Shoot::shootInfo info;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    const int bEntries = m_lineRect.Width(true) * m_identicalLines * static_cast<int>(m_focusDepths.size()) + 1;
    if (m_shootTable->getShootCount() > bEntries)
        m_shootTable->removeLastShoot();
    if (m_continuousWave) {
        CW_AddLineShoot();
        return;
    }
    // Focuses on the middle of the gate, from the set gate depth if there is one and from the
    // sample counts otherwise. The minimum distance applies only when no F number governs the
    // aperture.
    int distance = m_focusGateDepth != 0 ? m_focusGateDepth + m_svSize / 2
                                         : GetUSDistance(0, (m_pwSamples << m_pwDecimation) / 2 + m_svStartSamples,
                                                         40000000, m_soundVelocity);
    if (m_pwTxFNumber == 0)
        distance = std::max(distance, m_minTxFocusDistance);
    const int line = GetDopplerLine();
    info.vsound = m_soundVelocity;
    info.focusDistance = distance;
    info.halfApt =
        static_cast<int32_t>(GetAperture(true, distance, static_cast<unsigned>(m_aptCutoff), m_pwTxFNumber != 0));
    // A plane wave is centred on the probe instead of on the Doppler line. A biplane toggle then
    // moves the centre by one full set of elements, for example by 128.
    info.centreElement = m_pwPlaneWave ? elementCount() / 2 : ComputeElement(line, m_lineDensity, 1);
    if (m_probe && m_probe->supportsBiplane())
        info.centreElement += elementCount() * m_biplaneToggle;
    info.steeringAngle = GetLineAngle(line, ltPW);
    info.txFreq = m_pwTxFreq;
    info.pulseShape = m_pulseShapes[0];
    info.flatten = m_pwPlaneWave;
    info.fNumber = m_pwTxFNumber;
    info.index = ShootTable::createIndex(line, ltPW, 0, 0, 0);
    m_shootTable->add(info, false);
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG,
                            0)(L"Line Shoot (M/PW) (Elem %4.2f) Tx Fnumber = %d half aperture %d", info.centreElement,
                               info.fNumber, info.halfApt);
}

void SequencerPW::AddLineFocus()
{
    if (m_continuousWave) {
        CW_AddLineFocus();
        return;
    }
    if (!m_focusTable)
        return;
    if (m_focusTable->getFocusCount() > m_lineDensity)
        m_focusTable->removeLastFocus();
    Focus::focusInfo info = dopplerLineFocus(ltPW);
    if (m_focusGateDepth != 0)
        info.auxValue = m_focusGateDepth - m_svStart;
    m_focusTable->add(&info, ftDynamic, -1);
}

// Fills the fields that real and silent firings share; adding the time, the record and the
// transfer is left to the callers. A line beyond the right edge, such as m_lineRect.right + 1,
// marks a silent firing: it has no samples and no header, and its receive entry is looked up at
// the right edge. The transmit lookup comes before that clamp and uses the line as given.
SeqRLPrms SequencerPW::pwRecord(int line, bool& silent) const
{
    const Shoot* shoot = nullptr;
    const Focus* focus = nullptr;
    SeqRLPrms record;
    record.txId = FindShoot(line, ltPW, 0, 0, &shoot, 0);
    silent = line > m_lineRect.right;
    if (silent)
        line = m_lineRect.right;
    record.rxId = FindFocus(line, ltPW, &focus, 0, 0);
    const int loadValue = loadValueOf(focus);
    const int tA = receiveStartTicks(shoot, focus);
    const int tC = loadValue + m_tempoDelayZero + m_dlLoadOffset + tA + m_svStartSamples;
    record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
    record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
    record.lineDuration = m_pwLineValue;
    record.countL2L = m_pwLineValue;
    record.iLine = line;
    record.tgcId = -1;
    record.lineType = ltPW;
    // dopplerFiringCorrect compares against this same expression, so the two must change together.
    record.samples = silent ? 0 : m_pwSamples * 2 / 4;
    record.rfMode = 1;
    record.hasHeader = silent ? 0 : 1;
    record.hdrId = 1;
    record.rfDecim = m_pwDecimation;
    record.maxCounter = GetMaxFrameIndex();
    record.tbs = m_tempoBeforeShoot;
    record.tbdl = tA;
    record.tbfsave = tC;
    record.tbsave = tC - m_dlLoadOffset;
    record.tinhib = m_tempoInhibOffset + tA;
    record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
    return record;
}

void SequencerPW::AddPWLine(std::vector<SeqRLPrms>& records, int line)
{
    if (m_continuousWave) {
        CW_AddPWLine(records, line);
        return;
    }
    bool silent = false;
    SeqRLPrms record = pwRecord(line, silent);
    const bool outputSync = m_outputSync == 1 || m_outputSync2 == 1;
    record.sync = outputSync && m_daqSyncMode != 1 && m_daqSyncMode != 3 ? 1 : 0;
    m_sequenceTime += m_pwLineValue;
    records.push_back(record);
    DirectTransfer(ltPW, silent ? 0 : m_pwSamples * 2, !silent, 0);
}

// Takes the place of a Doppler firing in time, and passes a sensor mode along with it. In
// continuous wave the mode is not used and an ordinary line is added.
void SequencerPW::AddBlankTEELine(std::vector<SeqRLPrms>& records, int line, int mode)
{
    if (m_continuousWave) {
        CW_AddPWLine(records, line);
        return;
    }
    bool silent = false;
    SeqRLPrms record = pwRecord(line, silent);
    record.countL2L = m_pwSamples;
    record.tinhib = record.tbdl;
    record.teeMode = mode;
    record.sync = m_outputSync == 1 || m_outputSync2 == 1 ? 1 : 0;
    m_sequenceTime += m_pwLineValue;
    records.push_back(record);
    DirectTransfer(ltPW, silent ? 0 : m_pwSamples * 2, !silent, 0);
}

void SequencerPW::logPrpTooShort(int line, int ticks, int duration) const
{
    logError("SetSequencingType", line, L"PW PRP %d is too short for line duration %d", ticks, duration);
}

// Decides how firings and B lines share time and publishes the result. d becomes
// m_linesBeforeSkip, the Doppler lines in one sequence. The two variables are written even when
// the plan is refused, so the return value is what tells a usable plan.
bool SequencerPW::SetSequencingType()
{
    if (m_continuousWave)
        return CW_SetSequencingType();
    const int p = prpTicks();
    const int l0 = CalcOriginalPWDuration();
    int d = 1;
    bool ok = true;
    if (m_prp <= 0) {
        // No repetition period: nothing can be timed against it.
        logPrpTooShort(__LINE__, p, l0);
        ok = false;
    } else if (m_live == 1 || m_live == 3) {
        m_bLinesPerPW = 0;
        m_framesSkipped = 0;
        // The 5 frames skipped match the five blank sensor lines that CalcSequencingTableMono
        // appends. With an M LRP of 10000, a PRP of 200 and a multiple of 2, they follow 100
        // Doppler lines.
        if (hasTeeSensor()) {
            m_framesSkipped = 5;
            d = (m_lrp / m_prp) * m_teeFramesMultiple;
        }
        // The board cannot fire a line again before its echoes are in: a
        // shorter period is refused rather than sequenced as if it could.
        if (p < l0) {
            logPrpTooShort(__LINE__, p, l0);
            ok = false;
        }
        m_pwLineValue = p;
    } else if (m_live == 2) {
        const int b = sysutil::CalcLineDuration(m_imageRect.bottom, m_samplingFreq, m_tempoDelayZero);
        // Tests whether one B line fits into every repetition period. With p = 8000, b = 3000 and
        // l0 = 2000, g is 2000 and k is 1; the fill is 3000, so the Doppler slot of 2000 + 3000
        // and the B line add up to p again. If k is 0, the Doppler has to be interrupted for the B
        // lines.
        const int g = std::max(l0, b / 2);
        const int k = b > 0 ? std::clamp((p - g) / b, 0, 1) : 0;
        const int width = m_lineRect.Width(true);
        m_bLinesPerPW = k;
        if (k == 1) {
            m_blankFill = p - b - g;
            d = sysutil::CeilDivide(width, k);
            m_framesSkipped = 0;
            m_pwLinePeriod = g;
            m_duplexBLineDuration = b;
        } else if (p < l0) {
            logPrpTooShort(__LINE__, p, g);
            ok = false;
        } else {
            ok = planGaps(p, b, d);
        }
        if (ok)
            useDuplexBLineDuration();
    }
    m_linesBeforeSkip = d;
    // The displays take this as the Doppler frames of each group, the gap
    // to bridge coming after every group's last: in an interrupted duplex a
    // group is the interrupt ratio times the frames skipped, and the
    // sequence holds as many groups as the B lines take.
    SetVariableInt("Frames Before Skip", m_framesSkipped > 0 && m_live == 2 ? m_interruptRatio * m_framesSkipped : d);
    SetVariableInt("Frames Skipped", m_framesSkipped);
    return ok;
}

// Finds the shortest gap, in whole M periods, that holds a B line, then fits in as many as it can.
// With PRP 100, M LRP 1000, b = 9000 and a minimum line of 400 ticks, s is 40000 and gap 39600, so
// r = 4 lines of 9900 and a fill of 400. The gap is thus exactly 10 repetition periods. With ratio
// 2 and 100 B lines, d is 2 * 10 * 25 = 500.
bool SequencerPW::planGaps(int p, int b, int& d)
{
    const int m = m_lrp / m_prp;
    const int s = m * p;
    if (m < 1 || s <= 0 || b <= 0) {
        // An M LRP below one PRP leaves no segment to place B lines in: the
        // search for a gap of one B line would never end.
        logPrpTooShort(__LINE__, p, b);
        return false;
    }
    const int minimum = GetMinLineDuration();
    int t = 1;
    int64_t gap = static_cast<int64_t>(s) - minimum;
    while (gap < b) {
        ++t;
        gap = static_cast<int64_t>(t) * s - minimum;
    }
    // The loop ends only when gap is at least b, so r is 1 or more and the division by it is
    // valid.
    const int r = static_cast<int>(gap / b);
    m_framesSkipped = t * m;
    m_duplexBLineDuration = static_cast<int>(gap / r);
    m_blankFill = p * m_framesSkipped - r * m_duplexBLineDuration;
    m_bLinesPerPW = r;
    d = m_interruptRatio * m_framesSkipped * sysutil::CeilDivide(m_lineRect.Width(true), r);
    m_pwLinePeriod = p;
    return true;
}

void SequencerPW::useDuplexBLineDuration()
{
    m_blankLineDuration = m_duplexBLineDuration;
    if (m_zoneLineDurations.empty())
        m_zoneLineDurations.push_back(m_duplexBLineDuration);
    else
        m_zoneLineDurations[0] = m_duplexBLineDuration;
}

// The plan comes first, because the sequence and its frame counter read it, and a refused plan
// skips the sequence through the short circuit. SetupCineBlocks runs in either case, and both
// results decide the return value.
bool SequencerPW::Calculate(bool)
{
    if (m_continuousWave)
        return CW_Calculate();
    if (!calculateTables())
        return false;
    if (daqEnabled()) {
        CalcDAQSequence();
        m_daqSequencer->m_frameCount = 0;
    }
    if (!calcStep(0x2))
        return true;
    const bool planned = SetSequencingType();
    const bool sequenced = planned && SetupSequencing(false) && CalcSequencingTable(false);
    const bool cine = SetupCineBlocks();
    return sequenced && cine;
}

// The mono table sets its own rates, so setRates is called for the two duplex forms alone.
// m_framesSkipped tells those apart: 0 means that a B line fits into every period.
bool SequencerPW::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    if (m_live == 0)
        return SequencerB::CalcSequencingTable(force);
    if (m_live == 1 || m_live == 3)
        return CalcSequencingTableMono();
    if (m_continuousWave)
        return true;
    const bool result = m_framesSkipped <= 0 ? CalcSequencingTableDuplex() : CalcSequencingTableDuplexInterrupted();
    setRates();
    return result;
}

// Without the sensor the sequence is one firing, repeated by its period. With it, the silent lines
// are asked for by passing the line just past the right edge.
bool SequencerPW::CalcSequencingTableMono()
{
    if (m_continuousWave)
        return CW_CalcSequencingTableMono();
    std::vector<SeqRLPrms> records;
    const int line = GetDopplerLine();
    if (hasTeeSensor()) {
        for (int i = 0; i < m_linesBeforeSkip; ++i)
            AddPWLine(records, line);
        for (int mode : {1, 2, 3, 4, 5})
            AddBlankTEELine(records, m_lineRect.right + 1, mode);
    } else {
        AddPWLine(records, line);
    }
    finishRaylineTable(records);
    setMonoRates();
    return true;
}

// The fill is added to the Doppler slot, so that slot and its B line together last one repetition
// period. The records are checked before the rayline table is finished, so a wrong sequence is
// refused and not loaded.
bool SequencerPW::CalcSequencingTableDuplex()
{
    std::vector<SeqLine> list;
    SeqLine doppler;
    doppler.line = GetDopplerLine();
    doppler.kind = 3;
    doppler.value = m_pwLinePeriod + m_blankFill;
    const int bDuration = m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0];
    int cursor = m_lineRect.left;
    for (int i = 0; i < m_linesBeforeSkip; ++i) {
        list.push_back(doppler);
        for (int k = 0; k < m_bLinesPerPW; ++k)
            AddBLine(list, cursor, bDuration);
    }
    std::vector<SeqRLPrms> records;
    AddLines(records, list);
    if (!raylineTableCorrectDuplex(records))
        return false;
    finishRaylineTable(records);
    return true;
}

// Each group is a silent line, the Doppler firings and then the B lines. From the last firing of
// one group to the first of the next, the B lines and the silent fill take m_framesSkipped whole
// periods: 4 * 9900 + 400 = 40000 ticks is 10 periods of 4000. The firings therefore resume on the
// same time grid.
bool SequencerPW::CalcSequencingTableDuplexInterrupted()
{
    SeqLine silent;
    silent.line = m_lineRect.right + 1;
    silent.kind = 3;
    silent.value = m_blankFill;
    SeqLine doppler;
    doppler.line = GetDopplerLine();
    doppler.kind = 3;
    doppler.value = m_pwLinePeriod;
    const int bDuration = m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0];
    const int groups = m_bLinesPerPW > 0 ? sysutil::CeilDivide(m_lineRect.Width(true), m_bLinesPerPW) : 0;
    std::vector<SeqLine> list;
    int cursor = m_lineRect.left;
    for (int g = 0; g < groups; ++g) {
        list.push_back(silent);
        for (int i = 0; i < m_interruptRatio * m_framesSkipped; ++i)
            list.push_back(doppler);
        for (int k = 0; k < m_bLinesPerPW; ++k)
            AddBLine(list, cursor, bDuration);
    }
    std::vector<SeqRLPrms> records;
    AddLines(records, list);
    finishRaylineTable(records);
    return true;
}

// Checks header, sample count and distance from the previous firing, in that order. A last of 0
// means that there is no earlier time to compare with.
bool SequencerPW::dopplerFiringCorrect(const SeqRLPrms& record, size_t position, int64_t now, int64_t& last) const
{
    const int expected = m_pwSamples * 2 / 4;
    if (record.hasHeader == 0) {
        logError(__func__, __LINE__, L"PW line missing header at %d", static_cast<int>(position));
        return false;
    }
    if (record.samples != expected) {
        logError(__func__, __LINE__, L"Incorrect PW samples: expected %d, sequenced %d", expected, record.samples);
        return false;
    }
    if (last != 0 && now - last != prpTicks()) {
        logError(__func__, __LINE__, L"Incorrect PW PRP: expected %d, sequenced %d", prpTicks(),
                 static_cast<int>(now - last));
        return false;
    }
    last = now;
    return true;
}

// start is the tick at which each record begins, so every duration is added, including those of
// records without samples, which are exempt from the checks themselves.
bool SequencerPW::raylineTableCorrectDuplex(const std::vector<SeqRLPrms>& records) const
{
    int64_t start = 0;
    int64_t lastDoppler = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const SeqRLPrms& r = records[i];
        if (r.samples != 0) {
            if (r.lineType == ltPW) {
                if (!dopplerFiringCorrect(r, i, start, lastDoppler))
                    return false;
            } else if (r.lineType != ltRF && r.lineType != ltBlank) {
                kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR,
                                        0)(L"Erroneous line type sequenced: %s", lineTypeName(r.lineType));
                return false;
            }
        }
        start += r.lineDuration;
    }
    return true;
}

// A negative depth becomes 1, the gain curve's own depth can raise the result, and 2040 caps it
// last.
int SequencerPW::dopplerGainDepth() const
{
    int depth = static_cast<int>((m_imageRect.bottom - m_imageRect.top) *
                                 sysutil::GetSampleSize(m_samplingFreq, m_soundVelocity) / 385);
    if (depth < 0)
        depth = 1;
    return std::min(std::max(depth, m_gainCurveDepth / 385), 2040);
}

// The Doppler curve and the copies go in after the B curves, and the load data is built once the
// ends are tied. The literal numbers here belong with the 11, 12 and 13 that GetTGCLine returns,
// so a change in the entries or their order must be matched there.
void SequencerPW::CalcTGCTable()
{
    SequencerB::CalcTGCTable();
    if (!m_gainTable)
        return;
    // The size is cast to int before the subtraction, so an empty zone list gives 0 and not a
    // wrapped unsigned value.
    m_gainTable->addCopy(std::max(0, static_cast<int>(m_zoneSampleCounts.size()) - 1));
    m_gainTable->setPWGainOffset(m_continuousWave ? 0 : m_analogGainOffset);
    m_gainTable->addCurve(m_pwAnalogTGC, dopplerGainDepth(), 0, 0);
    m_gainTable->addCopy(10);
    m_gainTable->addCopy(11);
    // Each line's gain ends where the next line's begins.
    m_gainTable->tieLastPoint(10, 10);
    m_gainTable->tieLastPoint(11, 11);
    m_gainTable->tieLastPoint(13, 10);
    m_gainTable->buildDataTableToLoad();
}

// The choice depends on the next line as well, because a curve ends where the following one
// begins: Doppler before B takes 13, Doppler before anything else 11, and B or blank before
// Doppler 12.
int SequencerPW::GetTGCLine(int line, LineType type, LineType nextType, int zone) const
{
    if (type == ltPW)
        return nextType == ltRF ? 13 : 11;
    if (type == ltRF) {
        if (nextType == ltPW)
            return 12;
        if (nextType == ltRF || nextType == ltBlank)
            return SequencerB::GetTGCLine(line, ltRF, nextType, zone);
        return 11;
    }
    if (type == ltBlank && nextType == ltPW)
        return 12;
    return 11;
}

// Builds on SequencerB's blocks and leaves SequencerM's version out, since that one sets up the M
// block. m_live decides which blocks record, and only the combined mode lowers the limit passed to
// SynchronizeBlocks.
bool SequencerPW::SetupDatablocks(bool force)
{
    if (!SequencerB::SetupDatablocks(force))
        return false;
    if (daqEnabled() && m_daqSequencer->m_transferMode)
        if (DataBlock* daq = DataBlockByType(udtDAQRF, 0))
            daq->SetActive(true);
    DataBlock* rf = DataBlockByType(udtRF, 0);
    DataBlock* pw = DataBlockByType(udtPWRF, 0);
    int limit = 0x7fffffff;
    const auto activate = [](DataBlock* block, bool active) {
        if (block)
            block->SetActive(active);
    };
    if (m_live == 1 || m_live == 3) {
        activate(pw, true);
        activate(rf, false);
    } else if (m_live == 0) {
        activate(rf, true);
        activate(pw, false);
    } else {
        activate(rf, true);
        activate(pw, true);
        limit = 4;
    }
    if (pw) {
        // Uses the plan from SetSequencingType. The period is given in nanoseconds, so a PRP of
        // 200 becomes 200000, and the cast comes before the product to keep it from overflowing.
        pw->SetupFrames()
            .SetLines(1)
            .SetLineSize(static_cast<uint32_t>(m_pwSamples * 2))
            .SetFramesPerSequence(static_cast<uint32_t>(m_linesBeforeSkip))
            .SetFramePeriod(static_cast<uint64_t>(m_prp) * 1000)
            .SetExtraA(static_cast<uint32_t>(m_framesSkipped))
            .SetExtraB(static_cast<uint32_t>(m_interruptRatio * m_framesSkipped));
        if (m_dmaController)
            m_dmaController->addBlock(ltPW, pw->GetFrameSize(), m_linesBeforeSkip);
    }
    return SynchronizeBlocks(limit, 0);
}

bool SequencerPW::LoadPower()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return false;
    if (m_continuousWave && m_live != 0)
        return CW_LoadPower();
    int v = m_maxMinusVoltage;
    // A live Doppler takes its negative limit by repetition period: 100 uses the first voltage,
    // 150 the second and 200 the third.
    if (m_live != 0)
        v = m_prp <= 100 ? m_maxVoltage[0] : m_prp < 200 ? m_maxVoltage[1] : m_maxVoltage[2];
    int neg = m_power + v - 15;
    int pos = m_power + m_maxPlusVoltage - 15;
    // The floor of 8 is applied before the driver version check below, which then makes both sides
    // equal to the negative one. With m_power 10 and v 0, neg is -5 and is raised to 8.
    if (driver->getModuleVersion() == 4 && (m_live != 0 || !m_continuousWave)) {
        if (neg <= 8) {
            std::printf("Power Board Ver 4: Limited Power index +%d -%d \n", pos, 8);
            neg = 8;
        }
        if (pos <= 8) {
            std::printf("Power Board Ver 4: Limited Power index +%d -%d \n", 8, neg);
            pos = 8;
        }
    }
    if (driver->getDriverVersion() == 4 && m_live != 0) {
        neg = std::max(neg, 1);
        pos = neg;
    }
    if (!driver->setPower(pos, neg, false, false, false)) {
        std::printf("--> PW - Power Failure vNeg %d, m_txPower %d voltageplus %d "
                    "voltageminus %d\n",
                    v, m_power, pos, neg);
        // A refused power must fail the load, not pass for a loaded one.
        logError(__func__, __LINE__, L"PW power refused: plus %d minus %d", pos, neg);
        return false;
    }
    return true;
}
