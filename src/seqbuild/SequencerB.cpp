/*
 * Turns the B-mode variables into the tables of one B sequence. GetVariables reads them into
 * members and collects in m_updateMask which tables a change affects; Calculate then rebuilds just
 * the marked tables, in an order where later steps can use earlier results. SetupSequencing clears
 * the rayline table and prepares the data blocks before the sequence is filled, and Load sends the
 * motor table to the driver for probes with a motor. Derived sequencers change the result by
 * overriding the virtual steps.
 */
#include "seqbuild/SequencerB.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/DAQSequencer.h"
#include "seqbuild/DizeMuxTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

namespace {

// The file is fixed here, while function and line come from the caller, so a trace entry points at
// the place that asked for it.
kvzLogger::kvzLogHelper traceLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_TRACE, 0);
}

} // namespace

SequencerB::SequencerB()
{
    // The element mask has no initialiser in the class, so it is filled here and never holds
    // indeterminate bytes.
    m_elementMask.fill(1);
    m_motorTable.reserve(kMaxMotorWords);
    m_daqChannelMask.fill(0xFFFFFFFFu);
    // The parameters point into this object's own mask array, so the pointer is good only as long
    // as the sequencer lives.
    m_daqRaylineParams.channelMasks = m_daqChannelMask.data();
    m_daqRaylineParams.lineDuration = 200;
    m_daqRaylineParams.numSamples = 1022;
    m_daqRaylineParams.rxDelay = 6;
    m_daqRaylineParams.sampling = 40;
    m_daqSequenceParams.divisor = 15;
    m_daqSequenceParams.startSelect = 1;
    m_daqSequenceParams.tgcManual = 1;
    m_daqSequenceParams.tgcLevel = 100;
    m_daqSequenceParams.antiAliasSelect = 3;
    m_daqSequenceParams.lnaGain = 2;
    m_daqSequenceParams.pgaGain = 3;
    m_daqSequenceParams.biasCurrent = 1;
}

SequencerB::~SequencerB()
{
    daqReleaseMem(0);
}

void SequencerB::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    Sequencer::GetVariablesToAssign(assignments);
    // The last column holds raw EVarAccess values, cast in the loop below: "B Focus Boundaries",
    // which UpdateFocusBoundaries writes, has 1, while "B Image Rect", which GetVariables reads,
    // has 0. The names are the same strings that the reads use, so a renamed variable has to
    // change in both places.
    static const struct {
        const char* name;
        EVariableType type;
        int access;
    } kList[] = {
        {"B Image Rect", VARTYPE_RECTANGLE, 0},
        {"B Deviation Angle", VARTYPE_INTEGER, 0},
        {"B Tx Freq", VARTYPE_INTEGER, 0},
        {"B Focus Count", VARTYPE_INTEGER, 0},
        {"B Sampling Freq", VARTYPE_INTEGER, 0},
        {"B Line Density", VARTYPE_INTEGER, 0},
        {"B Weight Type", VARTYPE_INTEGER, 0},
        {"B Line Density (Adjust)", VARTYPE_INTEGER, 0},
        {"Gain V Offset", VARTYPE_INTEGER, 0},
        {"B Analog TGC", VARTYPE_CURVE, 0},
        {"B Rx Aperture curve", VARTYPE_CURVE, 0},
        {"B Tx Aperture curve", VARTYPE_CURVE, 0},
        {"B Max Tx Aperture", VARTYPE_INTEGER, 0},
        {"B Max Rx Aperture", VARTYPE_INTEGER, 0},
        {"B receive focus curve depth", VARTYPE_INTEGER, 0},
        {"B Identical Lines", VARTYPE_INTEGER, 0},
        {"MLA", VARTYPE_INTEGER, 0},
        {"B Excitation Style", VARTYPE_INTEGER, 0},
        {"B Max Frame Rate", VARTYPE_INTEGER, 0},
        {"B Focus Depth", VARTYPE_INTEGER, 0},
        {"B Focus Depth Sequenced", VARTYPE_INTEGER, 1},
        {"B Focus Span", VARTYPE_INTEGER, 0},
        {"B Excitation Style 2", VARTYPE_INTEGER, 0},
        {"B Element Mask Number", VARTYPE_INTEGER, 0},
        {"B Gain curve depth", VARTYPE_INTEGER, 0},
        {"B Transmit curve depth", VARTYPE_INTEGER, 0},
        {"B General gain offset (optional, per mode)", VARTYPE_INTEGER, 0},
        {"B Rx Aperture Curve 2", VARTYPE_CURVE, 0},
        {"B Use 2nd Rx Curve", VARTYPE_INTEGER, 0},
        {"B # Pulses", VARTYPE_INTEGER, 0},
        {"B VCA Amplification", VARTYPE_INTEGER, 0},
        {"B Rx Aperture Max 2", VARTYPE_INTEGER, 0},
        {"B Tempo Delay Curve", VARTYPE_CURVE, 0},
        {"B Rx Window Type", VARTYPE_INTEGER, 0},
        {"B Rx Window Type 2", VARTYPE_INTEGER, 0},
        {"B tempo delay curve max value", VARTYPE_INTEGER, 0},
        {"B tempo delay zero value", VARTYPE_INTEGER, 0},
        {"B tempo delay zero value with extension angle", VARTYPE_INTEGER, 0},
        {"B Extension Angle", VARTYPE_INTEGER, 0},
        {"B Lateral TGC curve", VARTYPE_CURVE, 0},
        {"B Sound Velocity", VARTYPE_INTEGER, 0},
        {"B Rx F Number", VARTYPE_INTEGER, 0},
        {"B Tx F Number", VARTYPE_INTEGER, 0},
        {"B Focus Blend Length", VARTYPE_INTEGER, 0},
        {"LineDuration Adjust", VARTYPE_INTEGER, 0},
        {"LineDuration Reference Depth", VARTYPE_INTEGER, 0},
        {"B Focus Blend (Pos)", VARTYPE_INTEGER, 0},
        {"Harmonics Flash Suppress", VARTYPE_INTEGER, 0},
        {"B Focus Boundaries", VARTYPE_ARRAY, 1},
        {"B PRF Adjust", VARTYPE_INTEGER, 0},
        {"B Tx Delay", VARTYPE_INTEGER, 0},
        {"Plane Wave", VARTYPE_INTEGER, 0},
        {"Write DAQ Params", VARTYPE_INTEGER, 0},
        {"B Phase Array Gain Compensation", VARTYPE_INTEGER, 0},
        {"B Auto Focus 1", VARTYPE_INTEGER, 0},
        {"B Auto Focus 2", VARTYPE_INTEGER, 0},
        {"B Auto Focus 3", VARTYPE_INTEGER, 0},
        {"B Auto Focus 4", VARTYPE_INTEGER, 0},
        {"B Auto Focus 5", VARTYPE_INTEGER, 0},
        {"B Auto Focus 6", VARTYPE_INTEGER, 0},
        {"B Auto Focus 7", VARTYPE_INTEGER, 0},
        {"B Auto Focus 8", VARTYPE_INTEGER, 0},
        {"B Auto Focus 1 Off", VARTYPE_INTEGER, 0},
        {"B Image Depth", VARTYPE_INTEGER, 0},
        {"B AutoFocusing Adjust Line Duration", VARTYPE_INTEGER, 0},
        {"B Tempo Inhib Offset", VARTYPE_INTEGER, 0},
        {"B Lateral TGC Offset", VARTYPE_ARRAY, 0},
        {"Steps Per Frame", VARTYPE_INTEGER, 0},
        {"Frames Per Volume", VARTYPE_INTEGER, 0},
        {"Motor Status", VARTYPE_INTEGER, 0},
        {"Frames Off Center", VARTYPE_INTEGER, 0},
        {"daqRLP_decimation", VARTYPE_INTEGER, 0},
        {"daqRLP_gainDelay", VARTYPE_INTEGER, 0},
        {"daqRLP_gainOffset", VARTYPE_INTEGER, 0},
        {"daqRLP_numSamples", VARTYPE_INTEGER, -1},
        {"daqRLP_rxDelay", VARTYPE_INTEGER, 0},
        {"daqRLP_sampling", VARTYPE_INTEGER, 0},
        {"daqSqP_biasCurrent", VARTYPE_INTEGER, 0},
        {"daqSqP_divisor", VARTYPE_INTEGER, -1},
        {"daqSqP_freeRun", VARTYPE_INTEGER, 0},
        {"daqSqP_hpfBypass", VARTYPE_INTEGER, 0},
        {"daqSqP_lnaGain", VARTYPE_INTEGER, 0},
        {"daqSqP_pgaGain", VARTYPE_INTEGER, 0},
        {"daqSyncMode", VARTYPE_INTEGER, 0},
        {"daqTransferMode", VARTYPE_INTEGER, 0},
    };
    for (const auto& entry : kList)
        VariableUtility::AddAssignment(assignments, entry.name, entry.type, static_cast<EVarAccess>(entry.access));
}

bool SequencerB::GetVariables(bool force)
{
    if (!Sequencer::GetVariables(force))
        return false;
    // A reference to the member, so the bits passed with each read gather in m_updateMask, whose
    // bits Calculate tests.
    int& mask = m_updateMask;
    // Copied before the read overwrites the member, because the size comparison near the end needs
    // the previous rectangle.
    const URect oldRect = m_imageRect;

    // Without MLA support the variable is not read and m_mla keeps its value, which starts at 1.
    if (isMlaSupported())
        GetVariableInt("MLA", m_mla, mask, 0xE, 1);
    GetVariableInt("B Extension Angle", m_extensionAngle, mask, 0x1001E, 0);
    // ComputeAngle uses this copy and not m_extensionAngle itself.
    m_lineExtensionAngle = m_extensionAngle;
    GetVariableInt("B Deviation Angle", m_deviationAngle, mask, 0x1004E, 0);
    GetVariableInt("B Sampling Freq", m_samplingFreq, mask, 0x10056, 0);
    GetVariableInt("B Line Density", m_lineDensity, mask, 0x1001E, elementCount());
    GetVariableInt("B Weight Type", m_weightType, mask, 0x1001E, 1);
    GetVariableInt("B Line Density (Adjust)", m_lineDensityAdjust, mask, 0x1001E, 0);
    // The line rectangle at the end of this method is computed from the adjusted density: 128
    // lines with an adjustment of -32 count as 96.
    m_lineDensity += m_lineDensityAdjust;

    const int halfChannels = getChannelCount() / 2;
    // Each row gives a variable, the member it fills, the table bits that go with it and its
    // default. The bits are those Calculate tests: 0x10056 is 0x10000 + 0x40 + 0x10 + 0x4 + 0x2,
    // which stands for the mux table, the focus distances, the gain table, the shoots and the
    // sequence.
    const struct {
        const char* name;
        int* member;
        int bits;
        int defaultValue;
    } reads[] = {
        {"B Identical Lines", &m_identicalLines, 0x10006, 1},
        {"B Element Mask Number", &m_elementMaskNumber, 0x80C, 0},
        {"B Excitation Style", &m_excitationStyle[0], 0x10006, 0},
        {"B Excitation Style 2", &m_excitationStyle[1], 0x10006, 0},
        {"B Tx Freq", &m_txFreq, 0x4, 0},
        {"B Focus Count", &m_focusCount, 0x10056, 1},
        {"B Focus Depth", &m_focusDepth, 0x10056, 10000},
        {"B Focus Span", &m_focusSpan, 0x10056, 5000},
        {"B # Pulses", &m_pulseCount, 0x10006, 1},
        {"B Focus Blend Length", &m_focusBlendLength, 0x10056, 0},
        {"B General gain offset (optional, per mode)", &m_generalGainOffset, 0x10, 0},
        {"B Gain curve depth", &m_gainCurveDepth, 0x10, 20000},
        {"Gain V Offset", &m_gainVOffset, 0x10, 0},
        {"B Max Frame Rate", &m_maxFrameRate, 0x10002, 0},
        {"B VCA Amplification", &m_vcaAmplification, 0x200, 7},
        {"B receive focus curve depth", &m_rxFocusCurveDepth, 0x9C, 0},
        {"B Transmit curve depth", &m_txCurveDepth, 0x9C, 0},
        {"B Max Rx Aperture", &m_maxRxAperture[0], 0x130CA, halfChannels},
        {"B Rx Aperture Max 2", &m_maxRxAperture[1], 0x1008A, halfChannels},
        {"B Use 2nd Rx Curve", &m_useSecondRxCurve, 0x1000A, 0},
        {"B Max Tx Aperture", &m_maxTxAperture, 0x10086, 16},
        {"B Rx Window Type", &m_rxWindowType[0], 0x110CA, 0},
        {"B Rx Window Type 2", &m_rxWindowType[1], 0x110CA, 0},
        {"B tempo delay zero value", &m_tempoDelayZero, 0x1000E, 0},
        {"B tempo delay zero value with extension angle", &m_markOnly[1], 0x1000E, 100},
        {"B Sound Velocity", &m_soundVelocity, 0x1008E, 1540},
        {"B Rx F Number", &m_rxFNumber, 0x1008A, 40},
        {"B Focus Blend (Pos)", &m_focusBlendPos, 0x10056, 50},
        {"LineDuration Adjust", &m_markOnly[2], 0x10006, 0},
        {"LineDuration Reference Depth", &m_markOnly[3], 0x10006, 0},
        {"Harmonics Flash Suppress", &m_markOnly[4], 0x6, 0},
        {"B Tx Delay", &m_txDelay, 0x10002, 0},
        {"B Tx F Number", &m_txFNumber, 0x4, 0},
        {"B PRF Adjust", &m_prfAdjust, 0x10002, 0},
        {"Plane Wave", &m_planeWave, 0x4, 0},
        {"Write DAQ Params", &m_markOnly[5], 0x10002, 0},
        {"B Phase Array Gain Compensation", &m_phaseArrayGainComp, 0x12, 0},
        {"B Auto Focus 1", &m_autoFocus[0], 0x10046, 0},
        {"B Auto Focus 2", &m_autoFocus[1], 0x10046, 0},
        {"B Auto Focus 3", &m_autoFocus[2], 0x10046, 0},
        {"B Auto Focus 4", &m_autoFocus[3], 0x10046, 0},
        {"B Auto Focus 5", &m_autoFocus[4], 0x10046, 0},
        {"B Auto Focus 6", &m_autoFocus[5], 0x10046, 0},
        {"B Auto Focus 7", &m_autoFocus[6], 0x10046, 0},
        {"B Auto Focus 8", &m_autoFocus[7], 0x10046, 0},
        {"B Auto Focus 1 Off", &m_autoFocus1Off, 0x10046, 0},
        {"B Image Depth", &m_imageDepth, 0x1004E, 0},
        {"B AutoFocusing Adjust Line Duration", &m_autoFocusDurationAdjust, 0x10046, 100},
        {"B Tempo Inhib Offset", &m_tempoInhibOffset, 0x10002, 0},
        {"Biplane Toggle Views", &m_biplaneToggle, 0x4E, 0},
        {"Steps Per Frame", &m_stepsPerFrame, 0x2, 1},
        {"Frames Per Volume", &m_framesPerVolume, 0x2, 32},
        {"Motor Status", &m_motorStatus, 0x2, 0},
        {"Frames Off Center", &m_framesOffCenter, 0x2, 0},
        {"daqNumberOfPlaneWaves", &m_daqPlaneWaves, 0xE, 0},
        {"daqPRF", &m_daqPRF, 0xE, 0},
        {"daqSyncMode", &m_daqSyncMode, 0xE, 0},
    };
    for (const auto& r : reads)
        GetVariableInt(r.name, *r.member, mask, r.bits, r.defaultValue);
    GetVariableCurve("B Analog TGC", m_analogTGC, mask, 0x10);
    GetVariableCurve("B Lateral TGC curve", m_lateralTGCCurve, mask, 0x10012);
    GetVariableCurve("B Rx Aperture curve", m_rxApertureCurve[0], mask, 0x1108A);
    GetVariableCurve("B Rx Aperture Curve 2", m_rxApertureCurve[1], mask, 0x1208A);
    GetVariableCurve("B Tx Aperture curve", m_txApertureCurve, mask, 0x10086);
    // The target starts empty on every read: a target set marks the gain
    // tables each time.
    UCurve target;
    GetVariableCurve("B Auto TGC Brightness Target", target, mask, 0x10);
    GetVariableArray("B Lateral TGC Offset", m_lateralTGCOffset, mask, 0x10012);
    readDAQVariables();
    // Read with no bits, since only a change of size matters to the tables; the two comparisons
    // below mark it.
    GetVariableRect("B Image Rect", m_imageRect, mask, 0);

    // 0x52 covers the focus distances (0x40), the gain table (0x10) and the sequence (0x2). A
    // rectangle that only moves marks nothing here.
    if (m_imageRect.Height() != oldRect.Height())
        mask |= 0x52;
    // A new width marks the shoots (0x4) and the sequence (0x2), but leaves the depth-related
    // focus and gain steps alone.
    if (m_imageRect.Width(false) != oldRect.Width(false))
        mask |= 0x6;
    // Done on every read and not just after a new rectangle, because the line density goes into
    // the result as well.
    sysutil::ConvertRect(m_imageRect, m_lineDensity, elementCount(), m_lineRect);
    traceLog(__func__, __LINE__)(L"m_updateMask %0x\n", m_updateMask);
    return true;
}

// Compares with whatever rectangle the B members held last, which may belong to another image.
// Switching between two images of equal size therefore marks nothing for the size, and the caller
// has to mark the switch itself, as Sequencer4B does with the bits of its "Active Display" read.
void SequencerB::ReadImageOf(const char* rectVariable, const char* depthVariable)
{
    int& mask = m_updateMask;
    const URect before = m_imageRect;
    GetVariableRect(rectVariable, m_imageRect, mask, 0);
    GetVariableInt(depthVariable, m_imageDepth, mask, 0x46, 0);
    if (m_imageRect.Height() != before.Height())
        mask |= 0x52;
    if (m_imageRect.Width(false) != before.Width(false))
        mask |= 0x6;
    sysutil::ConvertRect(m_imageRect, m_lineDensity, elementCount(), m_lineRect);
}

void SequencerB::readDAQVariables()
{
    int& mask = m_updateMask;
    // The 8-bit fields are read through an integer that starts at their value.
    int decimation = m_daqRaylineParams.decimation;
    int sampling = m_daqRaylineParams.sampling;
    int divisor = m_daqSequenceParams.divisor;
    // Without a channel-data sequencer the variable is still read, into a local that starts at 0,
    // and the value is then dropped.
    int transfer = m_daqSequencer ? static_cast<int>(m_daqSequencer->m_transferMode) : 0;
    GetVariableInt("daqTransferMode", transfer, mask, 0x2, 0);
    if (m_daqSequencer)
        m_daqSequencer->m_transferMode = transfer != 0;
    GetVariableInt("daqRLP_decimation", decimation, mask, 0x2, 0);
    // Only the low eight bits survive the cast, so 256 would become 0.
    m_daqRaylineParams.decimation = static_cast<uint8_t>(decimation);
    GetVariableInt("daqRLP_gainDelay", m_daqRaylineParams.gainDelay, mask, 0x2, 0);
    GetVariableInt("daqRLP_gainOffset", m_daqRaylineParams.gainOffset, mask, 0x2, 0);
    GetVariableInt("daqRLP_numSamples", m_daqRaylineParams.numSamples, mask, 0x2, 1024);
    GetVariableInt("daqRLP_rxDelay", m_daqRaylineParams.rxDelay, mask, 0x2, 6);
    GetVariableInt("daqRLP_sampling", sampling, mask, 0x2, 40);
    m_daqRaylineParams.sampling = static_cast<uint8_t>(sampling);
    GetVariableInt("daqSqP_biasCurrent", m_daqSequenceParams.biasCurrent, mask, 0x2, 1);
    GetVariableInt("daqSqP_divisor", divisor, mask, 0x2, 15);
    // The mask keeps the divisor within 0 to 255: 271 would be stored as 15.
    m_daqSequenceParams.divisor = divisor & 0xFF;
    GetVariableInt("daqSqP_freeRun", m_daqSequenceParams.freeRun, mask, 0x2, 0);
    GetVariableInt("daqSqP_hpfBypass", m_daqSequenceParams.hpfBypass, mask, 0x2, 0);
    GetVariableInt("daqSqP_lnaGain", m_daqSequenceParams.lnaGain, mask, 0x2, 2);
    GetVariableInt("daqSqP_pgaGain", m_daqSequenceParams.pgaGain, mask, 0x2, 3);
}

// Runs the marked steps from the element mask down to the sequence. With a mask of 0x52, for
// example, the focus distances, the gain table and the sequence are rebuilt and the other masked
// steps are passed over. The bits are only tested here, not cleared, and the result is false only
// when the focus distances or the sequence setup fail.
bool SequencerB::Calculate(bool)
{
    // NeedsUpdate() is asked again before each marked step, so the steps that follow are skipped
    // for as long as it returns true, and skipping them is not reported as a failure.
    const auto step = [this](int bit, const wchar_t* tag) {
        if ((m_updateMask & bit) == 0 || NeedsUpdate())
            return false;
        traceLog("SequencerB::Calculate", __LINE__)(tag);
        return true;
    };
    if (step(0x800, L"clMask\n"))
        CalcElementMask();
    if (step(0x1000, L"clWIN1\n"))
        m_rxWindow[0] = CalcAptWindow(m_rxWindowType[0], m_maxRxAperture[0]);
    if (step(0x2000, L"clWIN2\n"))
        m_rxWindow[1] = CalcAptWindow(m_rxWindowType[1], m_maxRxAperture[1]);
    // The && keeps CalcFocusDistances from running when its bit is clear, and a skipped step does
    // not count as a failure. A real failure ends the calculation before any table below is
    // touched.
    if (step(0x40, L"clFDIS\n") && !CalcFocusDistances())
        return false;
    if (step(0x80, L"clAPT\n"))
        CalcApertureTables();
    if (step(0x8, L"clFOC\n"))
        CalcFocusTable();
    if (step(0x4, L"clSHT\n")) {
        CalcExcitations();
        CalcShootTable();
    }
    if (step(0x10, L"clGAIN\n"))
        CalcTGCTable();
    // The probe is tested first because there may be none, and the mux table concerns only probes
    // that support DIZE.
    if (m_probe && m_probe->supportsDIZE() && step(0x10000, L"clABUSMUX\n"))
        CalcDizeMuxTable();
    // Not tied to a mask bit: with the link enabled, its sequence is rebuilt and its frame count
    // restarted on every call that gets this far. daqEnabled() also guarantees that m_daqSequencer
    // is not null here.
    if (daqEnabled()) {
        CalcDAQSequence();
        m_daqSequencer->m_frameCount = 0;
    }
    // Comes last, after the focus, shoot and gain steps. Within it the order matters too:
    // SetupSequencing empties the rayline table and sets up the data blocks, and only then is the
    // sequence calculated and the cine set up.
    if (step(0x2, L"clSEQ\n")) {
        if (!SetupSequencing(false))
            return false;
        CalcSequencingTable(false);
        SetupCineBlocks();
        if (daqSynchronised())
            SyncDAQCine();
    }
    return true;
}

// The base load has to succeed first. A probe without a motor, or no probe at all, is then
// finished and counts as success.
bool SequencerB::Load(bool force)
{
    if (!Sequencer::Load(force))
        return false;
    if (!m_probe || !m_probe->hasMotor())
        return true;
    const int words = static_cast<int>(m_motorTable.size());
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    // An empty table is passed as a null pointer with 0 words. A missing driver ends in the same
    // error entry and false result as a load that the driver refuses.
    if (driver && driver->loadMotorTable(m_motorTable.empty() ? nullptr : m_motorTable.data(), words))
        return true;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"Load motor data failed (size %d)", words);
    return false;
}

// Slots 0 and 1 take the two receive curves and slot 2 the transmit curve. The curve depths are
// divided by 100 and rounded down, so 1250 gives 12 and anything under 100 gives 0.
void SequencerB::CalcApertureTables()
{
    const int rxCount = m_rxFocusCurveDepth / 100;
    m_receptionFunctions[0].CreateFromCurve(m_rxApertureCurve[0], 0, m_maxRxAperture[0] + 1, rxCount, 0);
    m_receptionFunctions[1].CreateFromCurve(m_rxApertureCurve[1], 0, m_maxRxAperture[1] + 1, rxCount, 0);
    m_receptionFunctions[2].CreateFromCurve(m_txApertureCurve, 0, m_maxTxAperture, m_txCurveDepth / 100, 0);
}

void SequencerB::CalcDizeMuxTable()
{
    if (!m_dizeMuxTable)
        return;
    // Emptied first so that the new table does not mix with entries of the previous one. Line
    // density, focus count and identical lines are the inputs, and the reads of all three carry
    // the 0x10000 bit that leads here.
    m_dizeMuxTable->deleteAll();
    m_dizeMuxTable->buildDataTableToLoad(m_lineDensity, m_focusCount, m_identicalLines);
    loadDizeMuxTable(false);
}

bool SequencerB::SetupSequencing(bool force)
{
    if (!Sequencer::SetupSequencing(force))
        return false;
    // CalcSequencingTable runs after this in Calculate, so it starts from a reset table. The table
    // may be absent, in which case only the data blocks are set up.
    if (m_raylineParams)
        m_raylineParams->resetTable();
    // A virtual call, so a derived sequencer's own block layout is prepared at this point.
    return SetupDatablocks(force);
}

// The zone count is one more than the number of boundaries: three boundaries give four zones, none
// gives one. Sequencer4B overrides this to write the variable of its active display.
void SequencerB::UpdateFocusBoundaries(const std::vector<int>& boundaries)
{
    SetVariableArray("B Focus Boundaries", boundaries);
    m_zoneCount = static_cast<int>(boundaries.size()) + 1;
}

// The angle depends on the line's place in the full density and on the deviation angle; the line
// type makes no difference here.
int SequencerB::GetLineAngle(int line, LineType) const
{
    return ComputeAngle(line, m_lineDensity, m_deviationAngle);
}

int SequencerB::ComputeAngle(int line, int lineCount, int deviation) const
{
    // The probe works out the angle, with the extension angle added to its inputs; without a probe
    // every line gets 0.
    return m_probe ? m_probe->computeAngle(line, lineCount, deviation, m_lineExtensionAngle) : 0;
}

// The focal zone alone selects the gain line, so all lines of a zone share one whatever their
// number or type.
int SequencerB::GetTGCLine(int, LineType, LineType, int zone) const
{
    return zone;
}

// Colour, Doppler and M lines add no records in the plain B sequencer; these empty bodies are what
// a derived sequencer gets unless it overrides them.
void SequencerB::AddColorLine(std::vector<SeqRLPrms>&, int, int, bool, bool) {}
void SequencerB::AddPWLine(std::vector<SeqRLPrms>&, int) {}
void SequencerB::AddMLine(std::vector<SeqRLPrms>&, int, bool) {}

bool SequencerB::daqEnabled() const
{
    // The null test has to come first, and callers such as Calculate rely on it before they use
    // m_daqSequencer.
    return m_daqSequencer && m_daqSequencer->m_enabled;
}

bool SequencerB::daqSynchronised() const
{
    // Mode 3 is the only one that counts as synchronised, and only while the link is enabled.
    return daqEnabled() && m_daqSyncMode == 3;
}

int SequencerB::elementCount() const
{
    // The fallback keeps the default line density and the line rectangle computable without a
    // probe.
    return m_probe ? m_probe->m_numberOfElements : 128;
}

int SequencerB::ticksPerSample() const
{
    // The frequency is taken in Hz and a tick is 25 ns, that is 40000 kHz: 20000000 gives 20000
    // kHz and 2 ticks. The division rounds down, so 15000000 also gives 2, and a rate above 40 MHz
    // gives 0. A frequency below 1000 gives 0 kHz, which the test below turns into 0 ticks instead
    // of a division by zero.
    const int khz = m_samplingFreq / 1000;
    return khz > 0 ? 40000 / khz : 0;
}

bool SequencerB::motorShapesFrame() const
{
    // A motor alone is not enough: the "Motor Status" variable must be nonzero as well.
    return m_probe && m_probe->hasMotor() && m_motorStatus != 0;
}

int SequencerB::minLineTicks() const
{
    // Multiplied by 1000 and divided by 25, which is 40 ticks for each unit: a minimum of 100
    // becomes 4000. Without a probe there is no lower limit and the result is 0.
    return m_probe ? m_probe->m_minLineDuration * 1000 / 25 : 0;
}
