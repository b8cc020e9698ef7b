/*
 * Extends the PW sequencer with colour lines: it reads the colour variables, converts the colour
 * box to lines and samples, and adds colour entries to the shoot, focus and gain tables after the
 * base classes have done their part. The calculations read the members GetVariables leaves behind,
 * so it must run first, and CalcExcitations must precede CalcShootTable, which takes its pulse
 * shape. GetTGCLine and CalcTGCTable share fixed entry numbers. SetupBlocks sizes the blocks of
 * one image and serves SequencerCC for both of its images.
 */
#include "seqbuild/SequencerColor.h"

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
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

SequencerColor::SequencerColor(bool continuousWave) : SequencerPW(continuousWave) {}

SequencerColor::~SequencerColor() = default;

void SequencerColor::logError(const char* function, int line, const wchar_t* format, int a, int b, int c)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_ERROR, 0)(format, a, b, c);
}

void SequencerColor::logWrongType(const char* function, int line, LineType type)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_ERROR,
                            0)(L"Erroneous line type sequenced: %s", lineTypeText(type));
}

bool SequencerColor::colorFiringCorrect(const SeqRLPrms& record, int64_t now, ColorFiring& firing) const
{
    const int words = m_colorLineSamples * 2 / 4;
    if (record.samples != words) {
        logError(__func__, __LINE__, L"Incorrect Color samples: expected %d, sequenced %d", words, record.samples);
        return false;
    }
    // Firings beyond the box pass without touching firing, so the next interval is measured from
    // the last one inside.
    if (beyondColorBox(record.iLine))
        return true;
    // The first firing has no predecessor to measure from. With 200 ticks and a last time of
    // 10000, only 10200 passes.
    if (firing.count > 0 && now - firing.last != colorPRPTicks()) {
        logError(__func__, __LINE__, L"Incorrect Color PRP: expected %d, sequenced %d at line %d", colorPRPTicks(),
                 static_cast<int>(now - firing.last), record.iLine);
        return false;
    }
    firing.last = now;
    ++firing.count;
    return true;
}

void SequencerColor::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerPW::GetVariablesToAssign(assignments);
    struct Entry {
        const char* name;
        EVariableType type;
        EVarAccess access;
    };
    const Entry entries[] = {
        {"Color Rect", VARTYPE_RECTANGLE, ACCESS_READ},
        {"Color Line Density", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Sampling Freq", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Tx Freq", VARTYPE_INTEGER, ACCESS_READ},
        {"Color PRP", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Ensemble", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Deviation Angle", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Gain", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Tx Aperture", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Tx F Number", VARTYPE_INTEGER, ACCESS_READ},
        {"Color TGC (Analog)", VARTYPE_CURVE, ACCESS_READ},
        {"Color TGC (Digital)", VARTYPE_CURVE, ACCESS_READ},
        {"Color TGC (Lateral)", VARTYPE_CURVE, ACCESS_READ},
        {"Color Max Frame Rate", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Num of Dummy Lines", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Tempo Inhib Offset", VARTYPE_INTEGER, ACCESS_READ},
        {"Color envelope Amplification A Offset (B Image)", VARTYPE_INTEGER, ACCESS_READ},
        {"Color Pulse Shape", VARTYPE_INTEGER, ACCESS_READ},
        {"Color RF Decimation", VARTYPE_INTEGER, static_cast<EVarAccess>(-1)},
        {"Color Plane Wave", VARTYPE_INTEGER, ACCESS_READ},
        {"Color 4D Adjust Factor", VARTYPE_INTEGER, ACCESS_READ},
    };
    for (const Entry& e : entries)
        VariableUtility::AddAssignment(assignments, e.name, e.type, e.access);
}

// Gives the box a height and width of at least 1 and no negative edge at top or left; a valid box
// is left alone. Top and bottom both 30 become 30 and 31. A negative top becomes 0 with bottom 1,
// whatever bottom was.
void SequencerColor::MakeValid(URect& rect)
{
    if (rect.bottom - rect.top < 1 || rect.top < 0) {
        rect.top = std::max(rect.top, 0);
        rect.bottom = rect.top + 1;
    }
    if (rect.right - rect.left < 1 || rect.left < 0) {
        rect.left = std::max(rect.left, 0);
        rect.right = rect.left + 1;
    }
}

// Turns the box into lines and its height into an RF sample count. It uses the density, sampling
// frequency, sound velocity and decimation members, so these must be read first.
void SequencerColor::ConvertColorRect(const URect& rect, URect& lines, int& samples) const
{
    sysutil::ConvertRect(rect, m_colorLineDensity, elementCount(), lines);
    const double size = sysutil::GetSampleSize(m_colorSamplingFreq, m_soundVelocity);
    samples = sysutil::CalcNumRFSamples(static_cast<int>((rect.bottom - rect.top) * size), m_soundVelocity,
                                        m_colorRfDecimation);
}

bool SequencerColor::GetVariables(bool force)
{
    if (!SequencerPW::GetVariables(force))
        return false;
    int& mask = m_updateMask;
    GetVariableInt("Color Line Density", m_colorLineDensity, mask, 0x1e, 64);
    GetVariableInt("Color PRP", m_colorPRP, mask, 0x2, 200);
    GetVariableInt("Color Sampling Freq", m_colorSamplingFreq, mask, 0x6, 0);
    GetVariableInt("Color Ensemble", m_colorEnsemble, mask, 0x2, 8);
    GetVariableInt("Color Tx Freq", m_colorTxFreq, mask, 0x4, 5000000);
    GetVariableInt("Color Tx Aperture", m_colorTxAperture, mask, 0x4, 10);
    GetVariableInt("Color Tx F Number", m_colorTxFNumber, mask, 0x4, 0);
    // No table takes the colour gain: its change marks none, and loads nothing.
    GetVariableInt("Color Gain", m_colorGain, mask, 0, 0);
    GetVariableInt("Color Deviation Angle", m_colorDeviationAngle, mask, 0xe, 0);
    GetVariableCurve("Color TGC (Analog)", m_colorAnalogTGC, mask, 0x10);
    GetVariableCurve("Color TGC (Digital)", m_colorDigitalTGC, mask, 0x10);
    GetVariableCurve("Color TGC (Lateral)", m_colorLateralTGC, mask, 0x12);
    GetVariableRect("Color Rect", m_colorRect, mask, 0x6);
    // Shares the member "B Max Frame Rate" fills: the colour limit wins.
    GetVariableInt("Color Max Frame Rate", m_maxFrameRate, mask, 0x2, 0);
    GetVariableInt("Color Tempo Inhib Offset", m_colorTempoInhibOffset, mask, 0x2, 0);
    GetVariableInt("Color Num of Dummy Lines", m_colorDummyLines, mask, 0xe, 0);
    GetVariableInt("Color Pulse Shape", m_colorPulseShape, mask, 0x6, 0);
    GetVariableInt("Color RF Decimation", m_colorRfDecimation, mask, 0x6, 0);
    GetVariableInt("Color Plane Wave", m_colorPlaneWave, mask, 0x4, 0);
    GetVariableInt("Color 4D Adjust Factor", m_color4DAdjust, mask, 0x6, 1);
    GetVariableInt("Color Min Tx Focus Distance", m_colorMinTxFocusDistance, mask, 0x6, 0);
    // Repaired first, so that an empty or inverted box still has a height to convert.
    MakeValid(m_colorRect);
    ConvertColorRect(m_colorRect, m_colorLineRect, m_colorLineSamples);
    return true;
}

int SequencerColor::GetMaxFrameIndex() const
{
    // Goes past SequencerPW straight to the SequencerB version, as AddImageSpaces does.
    return SequencerB::GetMaxFrameIndex();
}

void SequencerColor::SetCinePercentages()
{
    if (DataBlock* block = DataBlockByType(udtRF, 0))
        block->SetMainPercentage(0.4);
    if (DataBlock* block = DataBlockByType(udtColorRF, 0))
        block->SetMainPercentage(0.6);
}

std::string SequencerColor::GetPulseShape(LineType type)
{
    // CalcExcitations passes the "Color Pulse Shape" value cast to a line type, so 0 and 2 here
    // can be shape numbers as well as line types.
    if (type == 0 || type == 2)
        return "+0";
    return Sequencer::GetPulseShape(type);
}

int SequencerColor::GetLineAngle(int line, LineType type) const
{
    if (type == ltColor)
        return ComputeAngle(line, m_colorLineDensity, m_colorDeviationAngle);
    return SequencerPW::GetLineAngle(line, type);
}

void SequencerColor::AddImageSpaces()
{
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtColorRF].push_back(std::make_unique<DataBlock>());
}

void SequencerColor::CalcExcitations()
{
    SequencerPW::CalcExcitations();
    // Emptied because the loop below appends: 3 pulses of "+0" give "+0+0+0".
    m_colorPulseShapes[0].clear();
    // Without pulses the colour lines reuse the first excitation, and CalcShootTable takes its
    // frequency to match.
    if (m_numPulses == 0) {
        m_colorPulseShapes[0] = m_excitation[0];
        return;
    }
    const std::string code = GetPulseShape(static_cast<LineType>(m_colorPulseShape));
    for (int i = 0; i < m_numPulses; ++i)
        m_colorPulseShapes[0] += code;
}

void SequencerColor::CalcShootTable()
{
    Shoot::shootInfo info;
    std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
    SequencerM::CalcShootTable();
    if (!m_shootTable)
        return;
    const int half = (m_acousticTestWidth - 1) / 2;
    const int low = std::max(m_colorLineRect.left, m_acousticTestCenter - half);
    const int high = std::min(m_acousticTestCenter + half, m_colorLineRect.right);
    int distance = GetUSDistance(0, m_colorLineRect.top + (m_colorLineRect.bottom - m_colorLineRect.top) / 2,
                                 m_colorSamplingFreq, m_soundVelocity);
    info.vsound = m_soundVelocity;
    info.txFreq = m_numPulses == 0 ? m_excitationFreq[0] : m_colorTxFreq;
    info.pulseShape = m_colorPulseShapes[0];
    // The minimum distance holds only when no F number is set, and must be applied before
    // GetAperture, which works from the final distance.
    if (m_colorTxFNumber == 0)
        distance = std::max(distance, m_colorMinTxFocusDistance);
    info.focusDistance = distance;
    info.fNumber = m_colorTxFNumber;
    info.halfApt = static_cast<int32_t>(
        GetAperture(true, distance, static_cast<unsigned>(m_colorTxAperture), m_colorTxFNumber != 0));
    info.flatten = m_colorPlaneWave;
    // Includes the right edge, matching the + 1 in the line count of SetupBlocks.
    for (int line = m_colorLineRect.left; line <= m_colorLineRect.right; ++line) {
        // A plane wave keeps the same centre for every line, element 64 of 128; otherwise the
        // centre moves with the line.
        info.centreElement =
            m_colorPlaneWave ? elementCount() / 2 : ComputeElement(line, m_colorLineDensity, 1);
        // On a biplane probe the toggle moves the centre by a whole element count: 40 becomes 168
        // with 128 elements and toggle 1.
        if (m_probe && m_probe->supportsBiplane())
            info.centreElement += elementCount() * m_biplaneToggle;
        info.steeringAngle = GetLineAngle(line, ltColor);
        const bool outside = m_acousticTestCenter >= 0 && (line < low || line > high);
        info.index = ShootTable::createIndex(line, outside ? ltBlank : ltColor, 0, 0, 0);
        m_shootTable->add(info, false);
    }
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG,
                            0)(L"Color (last elem %4.2f) Tx Fnumber = %d half aperture %d", info.centreElement,
                               info.fNumber, info.halfApt);
}

void SequencerColor::CalcFocusTable()
{
    SequencerM::CalcFocusTable();
    if (!m_focusTable)
        return;
    // Covers every line of the density and one more, 65 entries at density 64, not just the lines
    // of the box.
    for (int line = 0; line <= m_colorLineDensity; ++line) {
        Focus::focusInfo info;
        info.vsound = m_soundVelocity;
        // Divides in whole numbers, so the order of the steps affects the result. With
        // m_samplingFreq 20000000, bottom 400 and m_soundVelocity 1540: 40000 / 20000 = 2, 800 /
        // 40 = 20, half is 10, times 1540 is 15400. std::max avoids a division by zero below 1000.
        // The depth comes from the image rectangle, not from the colour box.
        info.focusDistance = ((m_imageRect.bottom * (40000 / std::max(1, m_samplingFreq / 1000))) / 40) / 2 *
                             m_soundVelocity;
        info.receptionFunction = &m_receptionFunctions[0];
        info.numChannels = getChannelCount();
        info.fNumber = m_rxFNumber;
        info.weightType = m_weightType;
        std::copy(m_elementMask.begin(), m_elementMask.end(), info.elementMask.begin());
        info.centreElement = ComputeElement(line, m_colorLineDensity, 1);
        if (m_probe && m_probe->supportsBiplane())
            info.centreElement += elementCount() * m_biplaneToggle;
        info.steeringAngle = GetLineAngle(line, ltColor);
        info.index = FocusTable::createIndex(line, ltColor, 0, 0, 0);
        m_focusTable->add(&info, ftDynamic, -1);
    }
    m_focusTable->buildDataTableToLoad(1);
}

void SequencerColor::UpdateLineShootAndFocus()
{
    CalcShootTable();
    CalcFocusTable();
}

void SequencerColor::CalcTGCTable()
{
    SequencerPW::CalcTGCTable();
    // Without a gain table the lateral offsets below keep their old values as well.
    if (!m_gainTable)
        return;
    m_gainTable->setPWGainOffset(0);
    m_gainTable->addCurve(m_colorAnalogTGC, dopplerGainDepth(), 0, 0);
    // The copies take the numbers after the colour curve's 14, in this order: 15 from 10, 16 and
    // 17 from 14, 18 from 11. GetTGCLine names these numbers outright, so adding, dropping or
    // reordering an entry here must be matched there and in ties.
    for (int entry : {10, 14, 14, 11})
        m_gainTable->addCopy(entry);
    // Entry -> the entry whose first point its last point meets.
    const int ties[][2] = {{14, 14}, {15, 14}, {16, 10}, {17, 11}, {18, 14}};
    for (const auto& tie : ties)
        m_gainTable->tieLastPoint(tie[0], tie[1]);
    m_gainTable->buildDataTableToLoad();

    m_colorLateralOffsets.clear();
    const int h = m_colorLineDensity / 2;
    for (int line = 0; line < m_colorLineDensity; ++line) {
        const int x = line < h ? line : m_colorLineDensity - line - 1;
        m_colorLateralOffsets.push_back(static_cast<int>(m_colorLateralTGC.GetHeightAtX(h, 200, x)));
    }
}

// Picks the gain entry by this line and the one after it, so that the gain ends where the next
// line starts. RF, colour, colour, RF gives 15, 14, 16 for the first three. Pairs not listed go to
// SequencerPW.
int SequencerColor::GetTGCLine(int line, LineType type, LineType nextType, int zone) const
{
    const bool nextColorOrBlank = nextType == ltColor || nextType == ltBlank;
    if (type == ltRF && nextType == ltColor)
        return 15;
    if (type == ltColor) {
        if (nextType == ltRF)
            return 16;
        if (nextColorOrBlank)
            return 14;
        if (nextType == ltPW)
            return 17;
    }
    if (type == ltBlank && nextType == ltRF)
        return 16;
    if (type == ltPW) {
        if (nextColorOrBlank)
            return 18;
        if (nextType == ltPW)
            return 11;
    }
    return SequencerPW::GetTGCLine(line, type, nextType, zone);
}

bool SequencerColor::LoadPower()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened())
        return false;
    // A power of 15 gives exactly m_maxPlusVoltage, and 10 gives 5 less; the minus side does not
    // follow m_power.
    const int plus = m_power + m_maxPlusVoltage - 15;
    if (!driver->setPower(plus, m_maxMinusVoltage, false, false, false)) {
        // A refused power must fail the load, not pass for a loaded one.
        logError(__func__, __LINE__, L"Color power refused: plus %d minus %d", plus, m_maxMinusVoltage);
        return false;
    }
    return true;
}

bool SequencerColor::SetupDatablocks(bool)
{
    // Blocks first, since SynchronizeBlocks divides the memory by their sizes; it runs even when
    // SetupBlocks failed.
    const bool blocks = SetupBlocks(0, "B Image Rect", "Color Rect", 0, m_zoneCount);
    return SynchronizeBlocks(4, 0) && blocks;
}

bool SequencerColor::SetupBlocks(unsigned image, const char* bRectVariable, const char* colorRectVariable,
                                 unsigned active, int zones)
{
    if (!SetupDatablock(image, bRectVariable, active, zones, 1))
        return false;
    if (DataBlock* rf = DataBlockByType(udtRF, image)) {
        rf->SetGroup(image);
        rf->SetActive(image == active);
    }
    DataBlock* color = DataBlockByType(udtColorRF, image);
    if (!m_probe)
        return false;
    if (!color)
        return true;
    URect rect;
    int unusedMask = 0;
    // Read into locals with no mask bits, so neither the members of the active image nor the
    // update mask change when the other image is sized.
    GetVariableRect(colorRectVariable, rect, unusedMask, 0);
    MakeValid(rect);
    URect lines;
    int samples = 0;
    ConvertColorRect(rect, lines, samples);
    color->SetupFrames()
        .SetLines(static_cast<uint32_t>((lines.right - lines.left + 1) * m_colorEnsemble))
        .SetLineSize(static_cast<uint32_t>(samples * 2))
        .SetGroup(image);
    color->SetActive(image == active);
    if (m_dmaController)
        m_dmaController->addBlock(ltColor, color->GetFrameSize(), 1);
    return true;
}
