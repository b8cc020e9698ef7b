/*
 * Plans, writes and checks a sequence made of equal blocks, each one M repetition period long. A
 * block opens with an ensemble of M and colour M pairs, goes on with groups of the colour box and
 * fills the rest with B lines. repetitionParameters makes the plan and keeps it in members, so it
 * must succeed before the table or the data frames are laid out from m_mBlocks and
 * m_groupsPerBlock. raylineTableCorrect then replays the records against the timing rules before
 * the table is finished.
 */
#include "seqbuild/SequencerColorM.h"

#include "hwdriver/DmaControllerBase.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <map>
#include <utility>

SequencerColorM::SequencerColorM() : SequencerColor(false) {}

SequencerColorM::~SequencerColorM() = default;

void SequencerColorM::SetCinePercentages()
{
    // The shares add up to 1. A block that does not exist is skipped and its share is not handed
    // to the others.
    const std::pair<uData, double> shares[] = {
        {udtRF, 0.3}, {udtColorRF, 0.45}, {udtMRF, 0.05}, {udtColorSpectrumRF, 0.2}};
    for (const auto& [type, share] : shares)
        if (DataBlock* block = DataBlockByType(type, 0))
            block->SetMainPercentage(share);
}

void SequencerColorM::AddImageSpaces()
{
    SequencerColor::AddImageSpaces();
    m_dataBlocks[udtMRF].push_back(std::make_unique<DataBlock>());
    m_dataBlocks[udtColorSpectrumRF].push_back(std::make_unique<DataBlock>());
}

int SequencerColorM::GetTGCLine(int line, LineType type, LineType nextType, int zone) const
{
    // The M line takes the gain of the B lines around it.
    return SequencerColor::GetTGCLine(line, type == ltM ? ltRF : type, nextType == ltM ? ltRF : nextType, zone);
}

// Fits the colour periods, ensembles and B lines into M periods and finds how many blocks complete
// both images. It is more than a query: it also rewrites m_lineGroups, the line durations and
// m_mBlocks, which stays at 1 when planning fails.
bool SequencerColorM::repetitionParameters(int& slotCount, int& interleave, int& lineDuration)
{
    m_lineGroups = 1;
    m_mBlocks = 1;
    lineDuration =
        std::max(sysutil::CalcLineDuration(m_imageRect.bottom, m_samplingFreq, m_tempoDelayZero), minLineTicks());
    const int l = lrpTicks();
    const int p = colorPRPTicks();
    const int colorLine =
        2 * sysutil::CeilDivide(sysutil::CalcLineDuration(m_colorRect.bottom, m_colorSamplingFreq, m_tempoDelayZero), 2);
    lineDuration = std::max(lineDuration, colorLine);
    interleave = sysutil::CalcFitLines(p, lineDuration);
    // Each period of the opening ensemble must hold both an M line and a colour M line, hence at
    // least two places.
    if (interleave < 2) {
        logError(__func__, __LINE__, L"PRP %d is too short for line duration %d", p, lineDuration);
        return false;
    }
    if (m_colorEnsemble < 1) {
        // Every block is counted in ensembles: none can be planned without one.
        logError(__func__, __LINE__, L"Color ensemble %d is too small for color M", m_colorEnsemble);
        return false;
    }
    // One ensemble goes to the M pair and at least one more must be left for the box. The product
    // is taken in 64 bits so that long periods cannot overflow it.
    if (static_cast<int64_t>(l) < static_cast<int64_t>(m_colorEnsemble) * p * 2) {
        logError(__func__, __LINE__, L"LRP %d is too short for color ensemble %d", l, m_colorEnsemble);
        return false;
    }
    // Stretches the lines over the period: with 8000 ticks and room for 4 lines, each lasts 2000
    // even if it needs only 1900.
    lineDuration = p / interleave;
    m_colorLineDuration = lineDuration;
    if (m_zoneLineDurations.empty())
        m_zoneLineDurations.push_back(lineDuration);
    else
        m_zoneLineDurations[0] = lineDuration;
    slotCount = l / p;
    const int r = slotCount / m_colorEnsemble;
    if (r < 2) {
        m_mBlocks = 1;
        return false;
    }
    const int u = sysutil::CeilDivide(m_colorLineRect.Width(true), interleave);
    // e is the number of B places in the periods left over after whole ensembles, and a the colour
    // groups per block. With 50 slots, an ensemble of 8 and 4 lines per period, r is 6, e is 2 * 4
    // = 8 and a is 5. A box of 64 lines has u = 16 groups, so it takes 4 blocks; the last uses one
    // group and frees four, making 24 + 8 + 128 = 160 B places.
    const int e = (slotCount - r * m_colorEnsemble) * interleave;
    const int a = r - 1;
    int blocks = u / a;
    int placed = blocks * e;
    if (u % a != 0) {
        ++blocks;
        placed += e + (a - u % a) * m_colorEnsemble * interleave;
    }
    const int width = m_lineRect.Width(true);
    // More blocks are added only if the B image is still incomplete. Continuing the numbers above,
    // 256 B lines lack 96 places; a block without colour holds 4 * 5 * 8 + 8 = 168, so one more
    // makes 5.
    if (placed < width) {
        const int perBlock = interleave * (r - 1) * m_colorEnsemble + e;
        blocks += sysutil::CeilDivide(width - placed, perBlock);
    }
    m_mBlocks = blocks;
    m_slots = slotCount;
    m_groupsPerBlock = r;
    m_interleave = interleave;
    return true;
}

bool SequencerColorM::GetLineRepetitionParameters(int& bLinesPerBlock, int& lineDuration)
{
    int slotCount = 0;
    int interleave = 0;
    if (!repetitionParameters(slotCount, interleave, lineDuration))
        return false;
    // This is an average, not the layout: 256 lines in 5 blocks give 52, while blocks busy with
    // the colour box hold far fewer.
    bLinesPerBlock = sysutil::CeilDivide(m_lineRect.Width(true), m_mBlocks);
    return true;
}

bool SequencerColorM::CalcSequencingTable(bool force)
{
    int slotCount = 0;
    int interleave = 0;
    int lineDuration = 0;
    // Calls the Sequencer step directly, because the SequencerColor one would build its own colour
    // table.
    if (!Sequencer::CalcSequencingTable(force) || !repetitionParameters(slotCount, interleave, lineDuration))
        return false;
    const int ensemble = m_colorEnsemble;
    const int r = m_groupsPerBlock;
    const int mLine = GetDopplerLine();
    const int elements = elementCount();
    const int colorMLine = elements > 0 ? static_cast<int>(static_cast<double>(m_colorLineDensity) * m_horizontalPos /
                                                           elements)
                                        : 0;
    int bCursor = m_lineRect.left;
    int colorCursor = m_colorLineRect.left;
    int filler = m_lineRect.right + 1;
    std::vector<SeqLine> list;
    for (int b = 0; b < m_mBlocks; ++b) {
        for (int e = 0; e < ensemble; ++e) {
            // One entry takes up what the M pair leaves of the period, so pairs stay one colour
            // period apart. Its cursor starts past the B image, and repetitionParameters does not
            // count these places as B lines.
            if (interleave > 2)
                AddBLine(list, filler, (interleave - 2) * lineDuration);
            SeqLine m;
            m.line = mLine;
            m.kind = 2;
            m.first = e == 0 ? 1 : 0;
            list.push_back(m);
            SeqLine colorM;
            colorM.line = colorMLine;
            colorM.kind = 1;
            colorM.first = m.first;
            colorM.colorSecond = 1;
            // Firings of all blocks follow one another, with one tag more for each block passed.
            // This has to agree with SetupDatablocks, where a frame is one ensemble.
            colorM.colorOffset = (ensemble * b + e) * m_colorLineSamples * 2 + static_cast<int>(DataBlock::GetTagSize()) * b;
            list.push_back(colorM);
        }
        for (int g = 0; g < r - 1; ++g) {
            if (colorCursor <= m_colorLineRect.right) {
                for (int e = 0; e < ensemble; ++e)
                    for (int i = 0; i < interleave; ++i)
                        AddColorBlankLine(list, colorCursor + i, e);
                colorCursor += interleave;
            } else {
                // Once the box is complete, B lines take the same number of places, so the block
                // keeps its length and the M period holds.
                for (int i = 0; i < ensemble * interleave; ++i)
                    AddBLine(list, bCursor, -1);
            }
        }
        for (int i = 0; i < (slotCount - ensemble * r) * interleave; ++i)
            AddBLine(list, bCursor, -1);
    }
    m_blankLineDuration = lineDuration;
    std::vector<SeqRLPrms> records;
    AddLines(records, list);
    if (!raylineTableCorrect(records))
        return false;
    m_frameRate[1] = m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) : 0.0;
    finishRaylineTable(records);
    m_frameRate[0] = m_frameRate[1];
    // The timer follows the M rate, not the image rate: an M period of 10000 us gives 100 Hz,
    // while five such blocks give an image rate of 20 Hz.
    m_timerFrameRate = m_lrp > 0 ? 1e6 / m_lrp : 0.0;
    return true;
}

bool SequencerColorM::raylineTableCorrect(const std::vector<SeqRLPrms>& records) const
{
    const int64_t l = lrpTicks();
    const int mWords = m_rfSamples * 2 / 4;
    // Keyed by header id and line: the 2-D box's lines and the colour M line.
    std::map<std::pair<int, int>, ColorFiring> colour;
    int64_t time = 0;
    int64_t lastM = -1;
    int mLines = 0;
    int ensembles = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const SeqRLPrms& r = records[i];
        // The start time is taken before any record is skipped, since lines without data still use
        // up time.
        const int64_t now = time;
        time += r.lineDuration;
        if (r.samples == 0 || r.lineType == ltRF || r.lineType == ltBlank)
            continue;
        if (r.lineType == ltColor) {
            const auto key = std::make_pair(r.hdrId, r.iLine);
            if (!colorFiringCorrect(r, now, colour[key]))
                return false;
            // A finished colour M ensemble is dropped, so the pause until the next block is not
            // measured as a colour period. Box lines stay in the map for the final check.
            if (colour[key].count == m_colorEnsemble && r.hdrId == 3) {
                ++ensembles;
                colour.erase(key);
            }
        } else if (r.lineType == ltM) {
            if (r.hasHeader == 0) {
                logError(__func__, __LINE__, L"M line missing header at %d", static_cast<int>(i));
                return false;
            }
            if (r.samples != mWords) {
                logError(__func__, __LINE__, L"Incorrect M samples: expected %d, sequenced %d", mWords, r.samples);
                return false;
            }
            if (lastM >= 0 && now - lastM != l) {
                logError(__func__, __LINE__, L"Incorrect M LRP: expected %d, sequenced %d", static_cast<int>(l),
                         static_cast<int>(now - lastM));
                return false;
            }
            lastM = now;
            ++mLines;
        } else {
            logWrongType(__func__, __LINE__, r.lineType);
            return false;
        }
    }
    if (mLines != ensembles) {
        logError(__func__, __LINE__, L"Sequenced %d M lines and %d M color ensembles", mLines, ensembles);
        return false;
    }
    for (const auto& [key, f] : colour) {
        // What remains must be box lines with full ensembles; a leftover with header id 3 is a
        // colour M ensemble that was cut short.
        if (key.first != 2 || f.count != m_colorEnsemble) {
            kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Incorrect color ensemble: expected %d, sequenced %d for line %d (block %d)", m_colorEnsemble,
                f.count, key.second, key.first);
            return false;
        }
    }
    return true;
}

bool SequencerColorM::SetupDatablocks(bool force)
{
    int slotCount = 0;
    int interleave = 0;
    int lineDuration = 0;
    // Plans again so that m_mBlocks fits the current settings. Frame sizes must be set before the
    // DMA blocks below read them.
    if (!SequencerColor::SetupDatablocks(force) || !repetitionParameters(slotCount, interleave, lineDuration))
        return false;
    DataBlock* m = DataBlockByType(udtMRF, 0);
    DataBlock* colorM = DataBlockByType(udtColorSpectrumRF, 0);
    if (m)
        m->SetupFrames()
            .SetLines(1)
            .SetLineSize(static_cast<uint32_t>(m_rfSamples * 2))
            .SetFramesPerSequence(static_cast<uint32_t>(m_mBlocks));
    if (colorM)
        colorM->SetupFrames()
            .SetLines(static_cast<uint32_t>(m_colorEnsemble))
            .SetLineSize(static_cast<uint32_t>(m_colorLineSamples * 2))
            .SetFramesPerSequence(static_cast<uint32_t>(m_mBlocks));
    if (m_dmaController) {
        if (m)
            m_dmaController->addBlock(ltM, m->GetFrameSize(), m_mBlocks);
        if (colorM)
            m_dmaController->addBlock(ltColor, colorM->GetFrameSize(), m_mBlocks);
    }
    return SynchronizeBlocks(4, 0);
}
