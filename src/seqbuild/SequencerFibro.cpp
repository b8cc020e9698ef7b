/*
 * Extends the B sequencer with a second udtRF block for the gated observation lines. GetVariables
 * converts the settings to ticks and sample counts, CalcSequencingTable lays out the records from
 * them, and SetupDatablocks sizes the second block from the same counts. The record, the transfer
 * and the block must agree on the gate size, so a change to one has to reach all three. These
 * three methods run a base version first and stop if it fails.
 */
#include "seqbuild/SequencerFibro.h"

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/KvzDriverBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/Focus.h"
#include "seqbuild/Shoot.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>

// The key is the data type and the position in its block list. DMABlockList finds this entry and
// puts block 1 on ltSDUVRF instead of the usual ltRF.
SequencerFibro::SequencerFibro()
{
    // The observation block keeps its own DMA stream.
    m_dmaStreams[{udtRF, 1}] = ltSDUVRF;
}

SequencerFibro::~SequencerFibro() = default;

void SequencerFibro::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerB::GetVariablesToAssign(assignments);
    // The trailing space in the gate start name is part of the name and must match the one
    // GetVariables reads.
    for (const char* name : {"Fibro Line Center", "Fibro Gate Start ", "Fibro Gate Size", "Fibro Ensemble",
                             "Fibro Obsv PRP"})
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerFibro::GetVariables(bool force)
{
    if (!SequencerB::GetVariables(force))
        return false;
    // A reference, so the calls below mark changes directly in the sequencer's update mask.
    int& mask = m_updateMask;
    GetVariableInt("Fibro Line Center", m_lineCenter, mask, 0x6, 2);
    GetVariableInt("Fibro Gate Start ", m_gateStart, mask, 0x6, 0);
    GetVariableInt("Fibro Gate Size", m_gateSize, mask, 0x6, 0);
    GetVariableInt("Fibro Ensemble", m_ensemble, mask, 0x2, 0);
    GetVariableInt("Fibro Obsv PRP", m_obsvPRP, mask, 0x2, 0);
    // One unit of PRP makes 1000 / 25 = 40 ticks, so 200 becomes 8000 ticks.
    m_obsvPRPTicks = m_obsvPRP * 1000 / 25;
    m_gateSamples = sysutil::CalcNumRFSamples(m_gateSize, m_soundVelocity, m_bRfDecimation);
    const double size = sysutil::GetSampleSize(40000000, m_soundVelocity);
    m_gateStartSamples = size > 0.0 ? sysutil::round(m_gateStart / size) : 0;
    // Rounds the start up to a multiple of four samples: 1001 becomes 1004, and 1000 stays.
    if (m_gateStartSamples % 4 != 0)
        m_gateStartSamples += 4 - m_gateStartSamples % 4;
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance())
        driver->setCWMode(false);
    return true;
}

int SequencerFibro::GetFibroLine() const
{
    const int elements = elementCount();
    if (elements <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(m_lineCenter) * m_lineDensity / elements);
}

void SequencerFibro::AddImageSpaces()
{
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
}

void SequencerFibro::SetCinePercentages()
{
    if (DataBlock* block = DataBlockByType(udtRF, 0))
        block->SetMainPercentage(0.6);
    if (DataBlock* block = DataBlockByType(udtRF, 1))
        block->SetMainPercentage(0.4);
}

void SequencerFibro::AddFibroLine(std::vector<SeqRLPrms>& records, int line, bool header)
{
    const Shoot* shoot = nullptr;
    const Focus* focus = nullptr;
    SeqRLPrms record;
    record.txId = FindShoot(line, ltSDUVRF, 0, 0, &shoot, 0);
    record.rxId = FindFocus(line, ltSDUVRF, &focus, 0, 0);
    // Counted here so that the frame rates worked out from m_sequenceTime include the observation
    // lines.
    m_sequenceTime += m_obsvPRPTicks;
    const int loadValue = loadValueOf(focus);
    const int tA = receiveStartTicks(shoot, focus);
    // Saving starts later than reception by the gate start and the load and delay offsets, so only
    // the gate is kept.
    const int tC = loadValue + m_gateStartSamples + m_tempoDelayZero + m_dlLoadOffset + tA;
    record.channelMask[0] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 0));
    record.channelMask[1] = static_cast<uint32_t>(GetChannelsEnableBits(focus, 1));
    record.lineDuration = m_obsvPRPTicks;
    record.countL2L = m_obsvPRPTicks;
    record.iLine = line;
    record.tgcId = -1;
    record.lineType = ltSDUVRF;
    // Two bytes per sample, counted in groups of four: 1000 gate samples are 2000 bytes and give
    // 500 here, while DirectTransfer below takes the 2000 bytes.
    record.samples = m_gateSamples * 2 / 4;
    record.rfMode = 1;
    record.hasHeader = header ? 1 : 0;
    record.hdrId = 1;
    record.rfDecim = m_bRfDecimation;
    record.maxCounter = 16000;
    record.tbs = std::min(m_tempoBeforeShoot, 511);
    record.tbdl = tA;
    record.tbfsave = tC;
    record.tbsave = tC;
    // Capped at 2047 while tbdl keeps the full value: a tA of 3000 gives 3000 there and 2047 here.
    record.tinhib = std::min(tA, 2047);
    record.sync = m_outputSync == 1 || m_outputSync2 == 1 ? 1 : 0;
    record.dizeMuxEnable = m_probe && m_probe->supportsDIZE() ? 1 : 0;
    records.push_back(record);
    DirectTransfer(ltSDUVRF, m_gateSamples * 2, header, 0);
}

bool SequencerFibro::CalcSequencingTable(bool force)
{
    // Calls the Sequencer version directly, not SequencerB's, because the ray lines are laid out
    // below.
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    const int line = GetFibroLine();
    // Reads the accumulated time at each call. 400000 ticks of 25 ns are 10 ms, which gives 100
    // Hz; an empty sequence gives 0 instead of dividing by zero.
    const auto rate = [this] { return m_sequenceTime > 0 ? 1e9 / (m_sequenceTime * 25.0) : 0.0; };
    std::vector<SeqRLPrms> records;
    // Only a capacity hint. The lower bound of zero keeps a negative count from turning into a
    // huge size_t.
    records.reserve(static_cast<size_t>(std::max(0, m_lineRect.Width(true) + m_ensemble)));
    for (int l = m_lineRect.left; l <= m_lineRect.right; ++l)
        AddRFLine(records, l, 0, false, -1);
    AddRFLine(records, m_lineRect.right, 0, false, -1);
    m_timerFrameRate = rate();
    LimitFR(100, records);
    // Only the first observation line carries the header, and an ensemble of zero adds no lines.
    for (int i = 0; i < m_ensemble; ++i)
        AddFibroLine(records, line, i == 0);
    for (int l = m_lineRect.left; l <= m_lineRect.right; ++l)
        AddRFLine(records, l, 0, false, -1);
    m_timerFrameRate = rate();
    // By now the accumulated time spans both B frames and the ensemble, so this limit concerns the
    // whole sequence, unlike the one after the first frame.
    LimitFR(30, records);
    finishRaylineTable(records);
    // Computed again so that time added since the last reading counts in the published rate.
    m_frameRate[0] = m_frameRate[1] = rate();
    m_lineRate = m_frameRate[0];
    return true;
}

bool SequencerFibro::SetupDatablocks(bool force)
{
    if (!SequencerB::SetupDatablocks(force))
        return false;
    if (DataBlock* observation = DataBlockByType(udtRF, 1)) {
        // One frame holds the whole ensemble, with the same two bytes per sample that AddFibroLine
        // transfers.
        observation->SetupFrames()
            .SetLines(static_cast<uint32_t>(m_ensemble))
            .SetLineSize(static_cast<uint32_t>(m_gateSamples * 2));
        // Active, so that the cine memory is shared with it: its lines are
        // transferred every sequence and need a place to land.
        observation->SetActive(true);
        if (m_dmaController)
            m_dmaController->addBlock(ltSDUVRF, observation->GetFrameSize(), 1);
    }
    if (DataBlock* b = DataBlockByType(udtRF, 0))
        b->SetActive(true);
    // Comes last, once both blocks have their sizes and are active.
    return SynchronizeBlocks(4, 0);
}
