/*
 * Plans and checks a sequence that shares the firing time between B, colour and Doppler lines.
 * SetSequencingType first splits the period and leaves its result in shared members, mainly
 * m_bLinesPerPW, m_pwLineValue, m_linesBeforeSkip and the two period ratios. CalcSequencingTable
 * and SetupDatablocks then rely on those members, so they must run after it. In active triplex
 * m_bLinesPerPW below 1 is the sign that no B line fits, and both refuse to go on. The finished
 * line list is tested against the wanted periods before it is accepted.
 */
#include "seqbuild/SequencerTriplex.h"

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <climits>
#include <map>

SequencerTriplex::SequencerTriplex(bool continuousWave) : SequencerColor(continuousWave) {}

SequencerTriplex::~SequencerTriplex() = default;

void SequencerTriplex::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerColor::GetVariablesToAssign(assignments);
    for (const char* name : {"Triplex Mode", "B Gain Offset in Active Triplex", "VCA Amp Triplex",
                             "Triplex Lna Integrator Enable", "VCA Active Termination Triplex",
                             "PGA Integrator Enable Triplex"})
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerTriplex::GetVariables(bool force)
{
    if (!SequencerColor::GetVariables(force))
        return false;
    int& mask = m_updateMask;
    GetVariableInt("Triplex Mode", m_triplexMode, mask, 0x8532, 0);
    // The front end of the B image is set up for triplex here.
    GetVariableInt("VCA Amp Triplex", m_vcaAmplification, mask, 0x200, 7);
    GetVariableInt("Triplex Lna Integrator Enable", m_lnaIntegratorEnable, mask, 0x202, 0);
    GetVariableInt("VCA Active Termination Triplex", m_activeTermination, mask, 0x202, 0);
    GetVariableInt("PGA Integrator Enable Triplex", m_pgaIntegratorEnable, mask, 0x202, 0);
    GetVariableInt("PW TEE Frames Multiple", m_teeFramesMultiple, mask, 0x2, 0);
    // This test needs the mode read above. In the other modes m_generalGainOffset keeps the value
    // it already had.
    if (m_triplexMode == 2)
        GetVariableInt("B Gain Offset in Active Triplex", m_generalGainOffset, mask, 0x10, 0);
    return true;
}

void SequencerTriplex::SetCinePercentages()
{
    // The three shares add up to 1. A block that does not exist is passed over and its share is
    // not given to the others.
    if (DataBlock* block = DataBlockByType(udtRF, 0))
        block->SetMainPercentage(0.4);
    if (DataBlock* block = DataBlockByType(udtPWRF, 0))
        block->SetMainPercentage(0.1);
    if (DataBlock* block = DataBlockByType(udtColorRF, 0))
        block->SetMainPercentage(0.5);
}

void SequencerTriplex::AddImageSpaces()
{
    // SequencerB is called directly, past SequencerColor, and the colour and Doppler blocks are
    // then added here, one of each. They are the blocks at index 0 that SetCinePercentages and
    // SetupDatablocks look up.
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtColorRF].push_back(std::make_unique<DataBlock>());
    m_dataBlocks[udtPWRF].push_back(std::make_unique<DataBlock>());
}

void SequencerTriplex::writeFrameCounts() const
{
    SetVariableInt("Frames Before Skip", m_linesBeforeSkip);
    SetVariableInt("Frames Skipped", m_framesSkipped);
}

bool SequencerTriplex::SetSequencingType()
{
    switch (m_triplexMode) {
    case 1: return setSingleDopplerTiming();
    case 2: return m_continuousWave ? CW_SetSequencingType() : setPulseTiming();
    case 0: {
        // Without Doppler there is nothing to interleave, so the counts go back to neutral values
        // and none left by an earlier mode remains.
        m_bLinesPerPW = 0;
        m_framesSkipped = 0;
        m_linesBeforeSkip = 1;
        KvzDriverBase* driver = KvzDriverFactory::getInstance();
        if (m_continuousWave && driver && driver->isCardOpen())
            driver->phaseAlign(0);
        return true;
    }
    default: return true;
    }
}

bool SequencerTriplex::setSingleDopplerTiming()
{
    if (m_continuousWave)
        return CW_SetSequencingType();
    const int p = prpTicks();
    const int original = CalcOriginalPWDuration();
    if (m_prp <= 0) {
        // No period to fire at, nor to count frames by.
        logPrpTooShort(__LINE__, p, original);
        return false;
    }
    // A period shorter than the line needs is only logged; the line still gets the full period p.
    if (p < original)
        logPrpTooShort(__LINE__, p, original);
    m_pwLineValue = p;
    m_bLinesPerPW = 0;
    if (hasTeeSensor()) {
        m_framesSkipped = 5;
        // The whole-number division comes first: an m_lrp of 1000, an m_prp of 300 and a multiple
        // of 2 give 3 * 2 = 6. The m_prp check above also keeps this from dividing by zero.
        m_linesBeforeSkip = (m_lrp / m_prp) * m_teeFramesMultiple;
    } else {
        m_framesSkipped = 0;
        m_linesBeforeSkip = 1;
    }
    writeFrameCounts();
    return true;
}

bool SequencerTriplex::setPulseTiming()
{
    // These values stand until a split is found, so an early return leaves m_bLinesPerPW at 0 for
    // the later steps to notice.
    m_bLinesPerPW = 0;
    m_framesSkipped = 0;
    m_linesBeforeSkip = 1;
    const int bWidth = m_lineRect.Width(true);
    const int cWidth = m_colorLineRect.Width(true);
    const int lb = sysutil::CalcLineDuration(m_imageRect.bottom, m_samplingFreq, m_tempoDelayZero);
    const int d = std::max(lb / 2, CalcOriginalPWDuration());
    const int minimum = GetMinLineDuration();
    m_minLineDuration = minimum;
    m_pwLineValue = d;
    if (m_prp <= 0 || m_colorPRP <= 0) {
        // Neither period can be split, nor the other measured against it.
        logError(__func__, __LINE__, L"PRP %d is too short for line duration B %d D %d", 40 * std::max(m_prp, 0), lb,
                 minimum + d);
        return false;
    }
    int t = 0;
    // The shorter period drives the sequence and the longer one becomes a whole number of them,
    // rounded down. A Doppler period of 200 with a colour period of 600 gives m_colorPeriods 3 and
    // m_dopplerPeriods 1; swapped, the two counts swap too.
    if (m_prp <= m_colorPRP) {
        t = prpTicks();
        m_colorPeriods = m_colorPRP / m_prp;
        m_dopplerPeriods = 1;
    } else {
        t = colorPRPTicks();
        m_colorPeriods = 1;
        m_dopplerPeriods = m_prp / m_colorPRP;
    }
    m_period = t;
    int parts = 0;
    int k = 0;
    sysutil::CalcFitLines(t, minimum + d, lb, parts, k);
    // A period with no room is logged but does not fail here. CalcSequencingTableActive and
    // SetupDatablocks refuse it later, because m_bLinesPerPW is still 0.
    if (k < 1 || parts < 2) {
        logError(__func__, __LINE__, L"PRP %d is too short for line duration B %d D %d", t, lb, minimum + d);
        return true;
    }
    m_bLinesPerPW = k;
    m_pwLineValue = t / parts - minimum;
    const int l = (t - t / parts) / k;
    if (m_zoneLineDurations.empty())
        m_zoneLineDurations.push_back(l);
    else
        m_zoneLineDurations[0] = l;
    // B, colour and blank lines last equally long, so any of them can fill a slot without moving
    // the next Doppler firing.
    m_colorLineDuration = l;
    m_blankLineDuration = l;
    // For 20 colour lines, k = 3 and m_colorPeriods = 2 this is 7 periods of lines, hence 4
    // groups. With an ensemble of 8 they take 4 * 8 * 2 = 64 periods; 64 B lines add 22, so
    // m_linesBeforeSkip is 86 when m_dopplerPeriods is 1.
    const int colorGroups = sysutil::CeilDivide(sysutil::CeilDivide(cWidth, k), m_colorPeriods);
    m_linesBeforeSkip = sysutil::CeilDivide(
        sysutil::CeilDivide(bWidth, k) + colorGroups * m_colorEnsemble * m_colorPeriods, m_dopplerPeriods);
    writeFrameCounts();
    return true;
}

bool SequencerTriplex::CalcSequencingTable(bool force)
{
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    if (m_triplexMode == 0)
        return SequencerColor::CalcSequencingTable(force);
    if (m_triplexMode == 1) {
        CalcSequencingTableMono();
        return true;
    }
    return CalcSequencingTableActive();
}

bool SequencerTriplex::CalcSequencingTableActive()
{
    const int k = m_bLinesPerPW;
    if (k < 1) {
        logError(__func__, __LINE__, L"Could not sequence active triplex with no room for B", 0);
        return false;
    }
    const int silentLine = m_lineRect.right + 1;
    const int dopplerLine = GetDopplerLine();
    const int lineDuration = m_zoneLineDurations.empty() ? 0 : m_zoneLineDurations[0];
    std::vector<SeqLine> list;
    int periods = 0;
    // Opens every period with a silent line of the minimum duration and then the Doppler line.
    // When the colour period is the shorter one, only one period in m_dopplerPeriods carries a
    // real Doppler firing; the others hold a silent line of the same length, so the timing does
    // not change.
    const auto dopplerPair = [&] {
        SeqLine pre;
        pre.line = silentLine;
        pre.kind = 3;
        pre.value = m_minLineDuration;
        list.push_back(pre);
        SeqLine doppler = pre;
        doppler.line = periods % m_dopplerPeriods == 0 ? dopplerLine : silentLine;
        doppler.value = m_pwLineValue;
        list.push_back(doppler);
        ++periods;
    };
    const int firings = sysutil::CeilDivide(sysutil::CeilDivide(m_colorLineRect.Width(true), k), m_colorPeriods) *
                        m_colorEnsemble;
    int colorCursor = m_colorLineRect.left;
    int ensemble = 0;
    for (int g = 1; g <= firings; ++g) {
        for (int j = 0; j < m_colorPeriods; ++j) {
            dopplerPair();
            for (int i = 0; i < k; ++i)
                AddColorBlankLine(list, colorCursor + k * j + i, ensemble);
        }
        if (++ensemble == m_colorEnsemble) {
            ensemble = 0;
            colorCursor += k * m_colorPeriods;
        }
    }
    int bCursor = m_lineRect.left;
    // B lines fill the periods that setPulseTiming counted beyond the colour ones. The limit is in
    // periods, while m_linesBeforeSkip counts Doppler firings, hence the product.
    while (periods < m_linesBeforeSkip * m_dopplerPeriods) {
        dopplerPair();
        for (int i = 0; i < k; ++i)
            AddBLine(list, bCursor, lineDuration);
    }
    std::vector<SeqRLPrms> records;
    AddLines(records, list);
    // The check comes before finishRaylineTable, so a rejected list is never finished.
    if (!raylineTableCorrect(records))
        return false;
    finishRaylineTable(records);
    m_timerFrameRate = m_lrp > 0 ? 1e6 / m_lrp : 0.0;
    m_frameRate[0] = m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) : 0.0;
    m_frameRate[1] = m_frameRate[0];
    CountAcousticLines(records, m_frameRate[0]);
    return true;
}

bool SequencerTriplex::raylineTableCorrect(const std::vector<SeqRLPrms>& records) const
{
    std::map<int, ColorFiring> colour;
    int64_t time = 0;
    int64_t lastDoppler = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const SeqRLPrms& r = records[i];
        const int64_t now = time;
        // Time moves on before any line is skipped, because silent, blank and B lines also
        // lengthen the gap between two firings.
        time += r.lineDuration;
        if (r.samples == 0 || r.lineType == ltRF || r.lineType == ltBlank)
            continue;
        if (r.lineType == ltColor) {
            if (!colorFiringCorrect(r, now, colour[r.iLine]))
                return false;
        } else if (r.lineType == ltPW) {
            if (!dopplerFiringCorrect(r, i, now, lastDoppler))
                return false;
        } else {
            logWrongType(__func__, __LINE__, r.lineType);
            return false;
        }
    }
    // The count can only be judged after the whole table is read. A colour line that never fires
    // has no entry in the map and is not reported here.
    for (const auto& [line, f] : colour) {
        if (f.count != m_colorEnsemble) {
            logError(__func__, __LINE__, L"Incorrect color ensemble: expected %d, sequenced %d for line %d",
                     m_colorEnsemble, f.count, line);
            return false;
        }
    }
    return true;
}

bool SequencerTriplex::SetupDatablocks(bool force)
{
    if (!SequencerB::SetupDatablocks(force))
        return false;
    if (m_triplexMode == 2 && (m_bLinesPerPW < 1 || hasTeeSensor())) {
        logError(__func__, __LINE__, L"Could not sequence active triplex with no room for B (or TEE probe)", 0);
        return false;
    }
    DataBlock* rf = DataBlockByType(udtRF, 0);
    DataBlock* color = DataBlockByType(udtColorRF, 0);
    DataBlock* pw = DataBlockByType(udtPWRF, 0);
    const bool single = m_triplexMode == 1;
    for (DataBlock* block : {rf, color})
        if (block)
            block->SetActive(!single);
    if (pw)
        pw->SetActive(single || m_triplexMode == 2);
    const int limit = single ? INT_MAX : 4;
    // A Doppler frame is a single line, and the sequence holds m_linesBeforeSkip of them. The
    // period is widened to 64 bits before it is multiplied, so the product cannot overflow an int.
    if (pw)
        pw->SetupFrames()
            .SetLines(1)
            .SetLineSize(static_cast<uint32_t>(m_pwSamples * 2))
            .SetFramesPerSequence(static_cast<uint32_t>(m_linesBeforeSkip))
            .SetFramePeriod(static_cast<uint64_t>(m_prp) * 1000);
    if (color)
        color->SetupFrames()
            .SetLines(static_cast<uint32_t>(m_colorLineRect.Width(true) * m_colorEnsemble))
            .SetLineSize(static_cast<uint32_t>(m_colorLineSamples * 2));
    if (m_dmaController) {
        if (color)
            m_dmaController->addBlock(ltColor, color->GetFrameSize(), 1);
        if (pw)
            m_dmaController->addBlock(ltPW, pw->GetFrameSize(), m_linesBeforeSkip);
    }
    return SynchronizeBlocks(limit, 0);
}

bool SequencerTriplex::LoadPower()
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !driver->isHWOpened()) {
        logError(__func__, __LINE__, L"Could not load power, driver is not open", 0);
        return false;
    }
    if (m_continuousWave && m_triplexMode != 0)
        return CW_LoadPower();
    int setting = m_maxMinusVoltage;
    // A shorter period selects an earlier limit: up to 100 uses entry 0, 101 to 199 entry 1, and
    // 200 or more entry 2. Mode 0 keeps m_maxMinusVoltage.
    if (m_triplexMode != 0 && !m_continuousWave)
        setting = m_prp <= 100 ? m_maxVoltage[0] : m_prp < 200 ? m_maxVoltage[1] : m_maxVoltage[2];
    int plus = m_maxPlusVoltage + m_power - 15;
    int minus = m_power + setting - 15;
    // Driver version 4 gets the same value on both sides with Doppler on, and at least 1: a minus
    // of -3 makes both 1.
    if (driver->getDriverVersion() == 4 && m_triplexMode != 0) {
        minus = std::max(minus, 1);
        plus = minus;
    }
    if (!driver->setPower(plus, minus, false, false, false)) {
        // A refused power must fail the load, not pass for a loaded one.
        logError(__func__, __LINE__, L"Triplex power refused: plus %d minus %d", plus, minus);
        return false;
    }
    return true;
}

void SequencerTriplex::CountAcousticLines(const std::vector<SeqRLPrms>& table, double rate) const
{
    int color = 0;
    int b = 0;
    int pw = 0;
    int blank = 0;
    // Colour lines without samples count as blank, while B and PW lines count whether or not they
    // have samples.
    for (const SeqRLPrms& r : table) {
        if (r.lineType == ltRF)
            ++b;
        else if (r.lineType == ltPW)
            ++pw;
        else if (r.lineType == ltColor)
            ++(r.samples > 0 ? color : blank);
    }
    const int fr = static_cast<int>(rate);
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
        L"Num of line shooted: Color %d B %d PW %d Blank %d.  FR = %d(Hz) Per-Frame: totalColor %d totalB %d total "
        L"PW %d",
        color, b, pw, blank, fr, color * fr, b * fr, pw * fr);
}
