/*
 * Builds the tables for a frame made of several steered sub-frames, regular ones first and side
 * frames last. The per-sub-frame helpers turn a sub-frame number into its density, angle,
 * frequency, f-number and weight, and the focus, shoot and sequencing code all loop over those
 * numbers. CalcShootTable needs the pulses and frequencies from CalcExcitations, and it picks
 * m_compoundDensity, which FindShoot needs to locate regular shoots. Side frames have their own
 * line density, so m_lineRect is converted for them temporarily and must be put back to B lines
 * afterwards.
 */
#include "seqbuild/SequencerBX.h"

#include "seqbuild/DAQSequencer.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Slot 0 holds the plain B settings and slots 1 to 4 the numbered "BXIQ" ones.
constexpr int kSlotCount = 5;
// Four regular angles followed by three side angles, in the order steeringOf lists them.
constexpr int kAngleEntries = 7;

// The transmit-frequency slot of a regular sub-frame.
int regularSlot(int subFrame, int total)
{
    // The slot is the distance from the middle: 5 sub-frames map to 2, 1, 0, 1, 2, and 9 reach
    // slot 4, the last one. Callers pass the count of all sub-frames, side frames included.
    return std::abs(subFrame - total / 2);
}

} // namespace

SequencerBX::SequencerBX()
{
    m_xAnalogTGC = UCurve(0, 0, 0, 0);
}

SequencerBX::~SequencerBX() = default;

void SequencerBX::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerB::GetVariablesToAssign(assignments);
    // GetVariables builds many of these names from a stem and a number, so a renamed or added
    // setting has to be changed in both places.
    static const char* const kInts[] = {
        "BXIQ Weight Type 1", "BXIQ Weight Type 2", "BXIQ Weight Type 3", "BXIQ Weight Type 4",
        "BXIQ Rx F Number 1", "BXIQ Rx F Number 2", "BXIQ Rx F Number 3", "BXIQ Rx F Number 4",
        "BXIQ TxFreq 1", "BXIQ TxFreq 2", "BXIQ TxFreq 3", "BXIQ TxFreq 4",
        "BXIQ Angle 1", "BXIQ Angle 2", "BXIQ Angle 3", "BXIQ Angle 4",
        "BXIQ Angle New 1", "BXIQ Angle New 2", "BXIQ Angle New 3", "BXIQ Brilvo Steer Side",
        "BXIQ Num Angles", "BXIQ Num Side Frames",
    };
    for (const char* name : kInts)
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "x B Analog TGC", VARTYPE_CURVE, ACCESS_READ);
    for (const char* name : {"x Line Density 1", "x Line Density 2", "x Num Pulses", "x Tx Focus Distance",
                             "x Tx Aperture"})
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerBX::GetVariables(bool force)
{
    const bool result = SequencerB::GetVariables(force);
    int& mask = m_updateMask;
    // Copied after the base call so that slot 0 follows the B settings it leaves behind. The zero
    // frequency makes txFrequencyOf fall back to m_txFreq.
    m_weightTypes[0] = m_weightType;
    m_rxFNumbers[0] = m_rxFNumber;
    m_txFrequencies[0] = 0;
    const auto readSlots = [&](const char* stem, int* slotValues, int bits, int defaultValue) {
        // Starts at 1 so that the B values in slot 0 are not overwritten.
        for (int k = 1; k < kSlotCount; ++k) {
            const std::string name = stem + std::to_string(k);
            GetVariableInt(name.c_str(), slotValues[k], mask, bits, defaultValue);
        }
    };
    readSlots("BXIQ Weight Type ", m_weightTypes, 0x1e, 1);
    readSlots("BXIQ Rx F Number ", m_rxFNumbers, 0x1e, 40);
    readSlots("BXIQ TxFreq ", m_txFrequencies, 0x16, 40);
    GetVariableInt("x Line Density 1", m_xLineDensity[0], mask, 0x1e, 40);
    GetVariableInt("x Line Density 2", m_xLineDensity[1], mask, 0x1e, 40);
    GetVariableInt("x Tx Focus Distance", m_xTxFocusDistance, mask, 0x1e, 40);
    GetVariableInt("x Tx Aperture", m_xTxAperture, mask, 0x1e, 40);
    GetVariableInt("x Num Pulses", m_xNumPulses, mask, 0x1e, 40);
    GetVariableCurve("x B Analog TGC", m_xAnalogTGC, mask, 0x10);
    for (int k = 0; k < 4; ++k) {
        const std::string name = "BXIQ Angle " + std::to_string(k + 1);
        GetVariableInt(name.c_str(), m_angles[k], mask, 0xe, 2000);
    }
    GetVariableInt("BXIQ Num Angles", m_numAngles, mask, 0xe, 3);
    GetVariableInt("BXIQ Num Side Frames", m_numSideFrames, mask, 0xe, 3);
    for (int k = 0; k < 3; ++k) {
        const std::string name = "BXIQ Angle New " + std::to_string(k + 1);
        GetVariableInt(name.c_str(), m_sideAngles[k], mask, 0xe, 2000);
    }
    GetVariableInt("BXIQ Brilvo Steer Side", m_steerSide, mask, 0xe, 0);
    return result;
}

bool SequencerBX::SubFramesValid() const
{
    const int n = m_numAngles;
    const int s = m_numSideFrames;
    // The range test comes first and stops the loop from running on bad counts. Having no regular
    // frames is allowed, as with 3 sub-frames and 3 side frames, but a fourth side frame is
    // refused. The density test matters because later code divides by it.
    bool valid = n > 0 && n <= kMaxSubFrames && s >= 0 && s <= n;
    for (int i = 0; valid && i < n; ++i) {
        if (lineDensityOf(i) <= 0)
            valid = false;
        else if (isRegular(i))
            valid = regularSlot(i, n) < kSlotCount;
        else
            valid = i - regularFrames() < 3; // one side angle each
    }
    if (!valid)
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Compound settings out of range: %d sub-frames, %d side frames", n, s);
    return valid;
}

bool SequencerBX::Calculate(bool force)
{
    // Checked before any table is rebuilt, so that a refused setting leaves
    // the last good sequence in place.
    return SubFramesValid() && SequencerB::Calculate(force);
}

int SequencerBX::lineDensityOf(int subFrame) const
{
    if (isRegular(subFrame))
        return m_lineDensity;
    // The first side frame has a density of its own; the later ones share the second.
    return subFrame == regularFrames() ? m_xLineDensity[0] : m_xLineDensity[1];
}

int SequencerBX::steeringOf(int subFrame) const
{
    const int entries[kAngleEntries] = {m_angles[0],     m_angles[1],     m_angles[2],    m_angles[3],
                                        m_sideAngles[0], m_sideAngles[1], m_sideAngles[2]};
    if (!isRegular(subFrame)) {
        // Side frame k (counted from the first after the regular frames)
        // takes "BXIQ Angle New k + 1", the angle the compound processor
        // draws it at.
        const int entry = std::clamp(std::min(subFrame - regularFrames(), 2) + 4, 0, kAngleEntries - 1);
        return m_steerSide != 0 ? entries[entry] : -entries[entry];
    }
    // Angles grow outwards from an unsteered centre. Five regular frames get -m_angles[1],
    // -m_angles[0], 0, m_angles[0] and m_angles[1]; with four, the centre is still 2 and the
    // positive side has one frame less.
    const int centre = regularFrames() / 2;
    if (subFrame == centre)
        return 0;
    const int entry = std::min(std::abs(subFrame - centre) - 1, 4);
    return subFrame > centre ? entries[entry] : -entries[entry];
}

int SequencerBX::txFrequencyOf(int subFrame) const
{
    int frequency = 0;
    if (isRegular(subFrame))
        frequency = m_txFrequencies[std::min(regularSlot(subFrame, m_numAngles), kSlotCount - 1)];
    else if (subFrame >= m_numAngles - 3)
        frequency = m_txFrequencies[2];
    // A zero slot means the B frequency, which is how slot 0 always resolves. Side frames share
    // slot 2, since a valid setup has at most three of them and they are the last three
    // sub-frames.
    return frequency != 0 ? frequency : m_txFreq;
}

int SequencerBX::rxFNumberOf(int subFrame) const
{
    // The distance is counted from the middle of the regular frames, for side frames too. With 3
    // regular and 2 side frames the slots are 1, 0, 1, 2, 3, so the side frames take the outer
    // settings.
    return m_rxFNumbers[std::min(std::abs(subFrame - regularFrames() / 2), 4)];
}

int SequencerBX::weightTypeOf(int subFrame) const
{
    return m_weightTypes[std::min(std::abs(subFrame - regularFrames() / 2), 4)];
}

int SequencerBX::clampSteering(int angle) const
{
    if (!m_probe)
        return angle;
    // std::clamp needs its lower bound at or below the upper one, so a limit stored as negative is
    // made positive first.
    const int most = std::abs(m_probe->m_maxSteerAngle);
    return std::clamp(angle, -most, most);
}

int SequencerBX::biplaneOffset() const
{
    return m_probe && m_probe->supportsBiplane() ? elementCount() * m_biplaneToggle : 0;
}

void SequencerBX::convertLines(int density)
{
    // This overwrites m_lineRect, which other code reads as B lines, so whoever converts to a side
    // density must restore it.
    sysutil::ConvertRect(m_imageRect, density, elementCount(), m_lineRect);
}

int SequencerBX::FindShoot(int line, LineType type, int zone, int index, const Shoot** shoot, int subFrame) const
{
    if (isRegular(subFrame) && m_lineDensity != 0)
        line = line * m_compoundDensity / m_lineDensity;
    return Sequencer::FindShoot(line, type, zone, index, shoot, subFrame);
}

void SequencerBX::CalcApertureTables()
{
    SequencerB::CalcApertureTables();
    m_receptionFunctions[2].CreateFromCurve(m_txApertureCurve, 0, m_xTxAperture, m_txCurveDepth / 100, 0);
}

void SequencerBX::CalcExcitations()
{
    const std::vector<std::string> lines = SettingsLines(L"pulses.txt");
    // Clamped to the size of the per-sub-frame arrays.
    const int subFrames = std::clamp(m_numAngles, 0, kMaxSubFrames);
    for (int i = 0; i < subFrames; ++i) {
        const int repeats = isRegular(i) ? m_pulseCount : m_xNumPulses;
        for (int m = 0; m < kTransmitSlots; ++m) {
            // The sub-frame's frequency is only the default here; a nonzero one in the matching
            // pulses.txt record replaces it. The pattern depends on the slot's style alone, so
            // sub-frames differ in repeat count and default frequency.
            int frequency = txFrequencyOf(i);
            std::string pattern = "+-";
            FindExcitation(lines, m_excitationStyle[static_cast<size_t>(m)], pattern, frequency);
            std::string pulse;
            for (int r = 0; r < repeats; ++r)
                pulse += pattern;
            m_subFrameFrequency[static_cast<size_t>(i)][static_cast<size_t>(m)] = frequency;
            m_subFramePulse[static_cast<size_t>(i)][static_cast<size_t>(m)] = pulse;
        }
    }
}

void SequencerBX::CalcFocusTable()
{
    if (!m_probe || !m_focusTable)
        return;
    m_focusTable->deleteAll();
    Focus::focusInfo info = BFocusInfo();
    info.receptionFunction = &m_receptionFunctions[0];
    info.compound = 1;
    info.windowThresh = 0;
    for (int i = 0; i < m_numAngles; ++i) {
        const int density = lineDensityOf(i);
        if (density <= 0)
            continue;
        info.weightType = weightTypeOf(i);
        info.fNumber = rxFNumberOf(i);
        // The upper end is included, so a density of 64 gives 65 entries per sub-frame.
        for (int j = 0; j <= density; ++j) {
            info.centreElement = ComputeElement(j, density, 1) + biplaneOffset();
            info.steeringAngle = clampSteering(GetLineAngle(j * m_lineDensity / density, LineRF) + steeringOf(i));
            info.index = FocusTable::createIndex(j, LineRF, i, 0, 0);
            m_focusTable->add(&info, ftDynamic, -1);
        }
    }
    m_focusTable->buildDataTableToLoad(1);
}

void SequencerBX::CalcShootTable()
{
    if (!m_shootTable)
        return;
    Shoot::shootInfo info = RestartShootTable();

    const int zones = static_cast<int>(m_focusDepths.size());
    const int firings = std::clamp(m_identicalLines, 0, kTransmitSlots);
    const int regular = std::max(0, regularFrames());
    int sideLines = 0;
    for (int i = regular; i < m_numAngles; ++i)
        sideLines += lineDensityOf(i);
    // Counts the full density rather than the lines inside m_lineRect, so it is an upper estimate.
    // The 64-bit start keeps the product from overflowing.
    const int64_t needed = int64_t{zones} * m_lineDensity * m_identicalLines * regular + sideLines;
    m_compoundDensity = m_lineDensity;
    const int64_t perLine = int64_t{zones} * m_identicalLines * regular;
    if (needed > kMaxCompoundShoots && perLine > 0) {
        // Wrapped to unsigned like the table's own count: side frames past
        // the room leave the regular frames the highest density step.
        const auto room = static_cast<uint32_t>(kMaxCompoundShoots - 1 - sideLines) / static_cast<uint32_t>(perLine);
        const int a = m_lineDensityAdjust;
        // Room is the number of lines each zone, firing and regular sub-frame may have, and a step
        // must be strictly below it. With 4 zones, 1 firing, 5 regular frames, 256 lines and 128
        // side lines, 5248 entries are needed; room is 3231 / 20 = 161, so with no adjustment the
        // density becomes 128. The lowest step, a + 64, is taken without a test.
        const auto exceeds = [room](int step) { return room > static_cast<uint32_t>(step); };
        m_compoundDensity = exceeds(a + 256) ? a + 256 : exceeds(a + 192) ? a + 192 : exceeds(a + 128) ? a + 128 : a + 64;
    }
    const int first = m_lineDensity ? m_compoundDensity * m_lineRect.left / m_lineDensity : 0;
    const int last = m_lineDensity ? m_compoundDensity * m_lineRect.right / m_lineDensity : 0;
    const auto add = [&](int line, int density, int zone, int firing, int subFrame) {
        const auto at = static_cast<size_t>(subFrame);
        info.txFreq = m_subFrameFrequency[at][static_cast<size_t>(firing)];
        info.pulseShape = m_subFramePulse[at][static_cast<size_t>(firing)];
        info.centreElement = ComputeElement(line, density, 1) + biplaneOffset();
        const int beam = isRegular(subFrame) ? line : line * m_lineDensity / density;
        info.steeringAngle = clampSteering(GetLineAngle(beam, LineRF) + steeringOf(subFrame));
        info.index = ShootTable::createIndex(line, LineRF, zone, firing, subFrame);
        m_shootTable->add(info, false);
    };
    // Kept because convertLines replaces m_lineRect for each side frame; without the restore at
    // the end, later steps would work with a side frame's lines.
    const URect bLines = m_lineRect;
    for (int i = 0; i < m_numAngles; ++i) {
        info.fNumber = m_txFNumber;
        if (isRegular(i)) {
            for (int z = 0; z < zones; ++z) {
                info.focusDistance = m_focusDepths[static_cast<size_t>(z)];
                info.halfApt = static_cast<int32_t>(GetAperture(true, info.focusDistance,
                                                                static_cast<unsigned>(m_maxTxAperture), m_txFNumber != 0));
                // A zone's firing covers all lines before the next one starts, unlike AddBShoots,
                // which finishes one line at a time.
                for (int m = 0; m < firings; ++m)
                    for (int k = first; k <= last; ++k)
                        add(k, m_compoundDensity, z, m, i);
            }
            continue;
        }
        const int density = lineDensityOf(i);
        if (density <= 0)
            continue;
        // Side frames have one focus of their own and are stored as zone 0, firing 0, so they use
        // only the first transmit slot.
        info.focusDistance = m_xTxFocusDistance;
        info.halfApt = static_cast<int32_t>(
            GetAperture(true, m_xTxFocusDistance, static_cast<unsigned>(m_maxTxAperture), m_txFNumber != 0));
        convertLines(density);
        for (int j = m_lineRect.left; j <= m_lineRect.right; ++j)
            add(j, density, 0, 0, i);
    }
    m_lineRect = bLines;
}

void SequencerBX::CalcTGCTable()
{
    if (!m_gainTable)
        return;
    const double s = sysutil::GetSampleSize(m_samplingFreq, m_soundVelocity);
    const auto steps = [s](int samples) { return static_cast<int>(samples * s / 385.0); };
    int g = steps(m_imageRect.top + 40);
    const int curveDepth = m_gainCurveDepth / 385;
    int total = steps(40);
    for (int boundary : m_focusBoundaries)
        total += steps(boundary);
    const int zones = static_cast<int>(m_focusBoundaries.size());
    // Only the value handed to the gain table is limited: a sum of 2100 is passed as 2040 and -5
    // as 40, while g goes on adding from the true sum.
    const auto limited = [](int value) { return value < 0 ? 40 : std::min(value, 2040); };
    m_gainTable->deleteAll();
    for (int i = 0; i < kGainCurves; ++i) {
        if (i < zones) {
            g += steps(m_focusBoundaries[static_cast<size_t>(i)]);
            // With three B zones, curves 0 to 2 belong to them, curve 3 to the side frames, and
            // the rest are filled with zeros.
            m_gainTable->addAnalogAndDigitalTGCsForB(m_analogTGC, curveDepth, limited(g), total, false, m_gainVOffset);
        } else if (i == zones) {
            // The side frames' single zone, past the B zones, has a gain
            // curve of its own.
            m_gainTable->addAnalogAndDigitalTGCsForB(m_xAnalogTGC, curveDepth, limited(g), total, false, m_gainVOffset);
        } else {
            m_gainTable->addLinear(0, 0, 0, 0, 2);
        }
    }
    m_gainTable->buildDataTableToLoad();

    const int n = m_lineDensity;
    const int h = n / 2;
    m_lateralTGC.assign(static_cast<size_t>(std::max(0, n)), 0);
    for (int line = 0; line < h; ++line)
        m_lateralTGC[static_cast<size_t>(line)] = static_cast<int>(m_lateralTGCCurve.GetHeightAtX(h, 2000, line));
    for (int line = h; line < n; ++line)
        m_lateralTGC[static_cast<size_t>(line)] = m_lateralTGC[static_cast<size_t>(std::clamp(n - 1 - line, 0, h - 1))];
}

bool SequencerBX::SetupDatablocks(bool)
{
    // Tested before the cast, which would turn a negative count into a huge one.
    if (m_numAngles <= 0)
        return false;
    const auto frames = static_cast<unsigned>(m_numAngles);
    bool ok = SetupDatablock(0, "B Image Rect", 0, m_zoneCount, frames);
    // The DAQ block is set up even if the image block failed, because its call stands before ok.
    if (daqEnabled() && !m_daqSequencer->m_transferMode)
        ok = SetupDAQDatablock(1) && ok;
    return ok && SynchronizeBlocks(INT_MAX, 0);
}

bool SequencerBX::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    std::vector<SeqRLPrms> records;
    // The setting is in tenths, so 3 is passed on as 0.3. Settings 1 and 2 are raised to that
    // value, and anything below 1 leaves the rate unlimited.
    const int limit = m_maxFrameRate == 1 || m_maxFrameRate == 2 ? 3 : m_maxFrameRate;
    int before = 0;
    for (int i = 0; i < m_numAngles; ++i) {
        convertLines(lineDensityOf(i));
        const bool side = !isRegular(i);
        for (int j = m_lineRect.left; j <= m_lineRect.right; ++j)
            AddRFLine(records, j, i, side, -1);
        // The difference is the time since the previous sub-frame ended, so each sub-frame is
        // limited by itself.
        if (limit >= 1)
            LimitFR(records, limit / 10.0, m_sequenceTime - before, i);
        before = m_sequenceTime;
    }
    // Returns m_lineRect to B lines after the last sub-frame's density.
    convertLines(m_lineDensity);
    finishRaylineTable(records);
    // Sequence time counts in units of 25 ns, and the rate is in sub-frames: 4000000 units are 0.1
    // s, which with 5 sub-frames gives 50 per second.
    const double rate = m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) * m_numAngles : 0.0;
    m_frameRate[0] = rate;
    m_timerFrameRate = rate;
    return true;
}
