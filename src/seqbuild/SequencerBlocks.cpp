/*
 * Shares out cine memory among a sequencer's data blocks and runs an update from reading variables
 * to loading tables. SetupSequencing cuts the memory block by the percentages from
 * SetCinePercentages, while SynchronizeBlocks cuts the shared cine by the bytes in each block's
 * sequence and then gives the blocks of a group one sequence count. UpdateSequencing drives the
 * steps in order and stops at the first that fails or is overtaken by a newer update. The block
 * lookups answer null for an unknown type or index.
 */
#include "seqbuild/Sequencer.h"

#include "sysutil/CineBlock.h"

#include "hwdriver/DmaControllerBase.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/CineMemory.h"
#include "sysutil/CineBlock.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/MemoryBlock.h"
#include "sysutil/kvzLogger.h"
#include "utility/uDataString.h"

#include <algorithm>
#include <climits>

namespace {

// Truncates to whole bytes, then clears the low three bits: 1003.7 gives 1000. The input must not
// be negative, as it is cast to unsigned.
unsigned roundDown8(double bytes)
{
    return static_cast<unsigned>(bytes) & ~7u;
}

uint64_t sequenceBytes(const DataBlock& block)
{
    return uint64_t{block.GetFramesPerSequence()} * block.GetFrameSize();
}

kvzLogger::kvzLogHelper syncLog(int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, "Sequencer::SynchronizeBlocks", line, kvzLogger::LOG_ERROR, 0);
}

} // namespace

DataBlock* Sequencer::DataBlockByType(uData type, unsigned index) const
{
    const auto it = m_dataBlocks.find(type);
    if (it == m_dataBlocks.end() || index >= it->second.size())
        return nullptr;
    return it->second[index].get();
}

CineBlock* Sequencer::GetBlockByType(uData type, unsigned index) const
{
    const DataBlock* block = DataBlockByType(type, index);
    return block ? block->GetCineBlock() : nullptr;
}

CineBlock* Sequencer::GetBlockByType(const CineBlockMap& blocks, uData type, unsigned index)
{
    const auto it = blocks.find(type);
    if (it == blocks.end() || index >= it->second.size())
        return nullptr;
    return it->second[index];
}

Sequencer::CineBlockMap Sequencer::GetCineBlocks() const
{
    CineBlockMap cineBlocks;
    for (const auto& [type, blocks] : m_dataBlocks) {
        auto& list = cineBlocks[type];
        // A null slot stays in the list, so an index means the same block here as in m_dataBlocks.
        for (const auto& block : blocks)
            list.push_back(block ? block->GetCineBlock() : nullptr);
    }
    return cineBlocks;
}

void Sequencer::SetupForTransfer(bool loop)
{
    if (m_dmaController)
        m_dmaController->setupforTransfer(loop);
}

void* Sequencer::GetFirstDMAAddr() const
{
    return m_dmaController ? m_dmaController->getFirstDMAAddr() : nullptr;
}

void Sequencer::DirectTransfer(LineType type, int bytes, bool newFrame, int value)
{
    if (m_dmaController)
        m_dmaController->addLineTransfer(static_cast<uint32_t>(bytes), type, newFrame, static_cast<uint32_t>(value));
}

bool Sequencer::SetupSequencing(bool)
{
    m_sequenceTime = 0;
    if (m_dmaController)
        m_dmaController->reset();
    // Must come before the loop, which reads the shares it sets.
    SetCinePercentages();
    const unsigned total = m_memoryBlock ? m_memoryBlock->GetSize() : 0;
    unsigned offset = 0;
    for (const auto& [type, blocks] : m_dataBlocks) {
        for (const auto& block : blocks) {
            if (!block)
                continue;
            // With 1000 bytes, shares of 0.75 and 0.5 come to 744 and 496, and the second is cut
            // to the 256 left.
            const unsigned size = roundDown8(block->GetMainPercentage() * total);
            // Shares that add up to more than the whole would run past its end.
            const unsigned fitted = std::min(size, total - std::min(offset, total));
            if (m_memoryBlock)
                block->CreateCineBlock(m_memoryBlock->Ptr() + offset, fitted);
            offset += fitted;
        }
    }
    return true;
}

bool Sequencer::SetupCineBlocks()
{
    if (DataBlock::SetupCineBlocks(m_dataBlocks, uint64_t{static_cast<uint32_t>(m_sequenceTime)} * 25,
                                   GetMaxFrameIndex()))
        return true;
    // The image of a two-image layout that is not acquired keeps its blocks
    // but no memory, so its group never fits a sequence: only the blocks
    // acquired decide, each holding more than two sequences.
    bool acquired = false;
    for (const auto& [type, blocks] : m_dataBlocks) {
        for (const auto& block : blocks) {
            if (!block || !block->IsActive())
                continue;
            const CineBlock* cine = block->GetCineBlock();
            // At 4 frames per sequence, a GetMaxFrames of 7 fails (8 <= 8) and 8 passes.
            if (!cine || uint64_t{cine->GetMaxFrames()} + 1 <= 2ull * block->GetFramesPerSequence())
                return false;
            acquired = true;
        }
    }
    return acquired;
}

bool Sequencer::SynchronizeBlocks(int mostSequences, unsigned dmaGroup) const
{
    if (!m_cineMemory) {
        syncLog(__LINE__)(L"Attempt to synchronize blocks with no shared cine");
        return false;
    }
    // Nulls are rejected before anything is laid out, because SplitCine and SynchronizeGroup use
    // each block unchecked.
    unsigned highestGroup = 0;
    for (const auto& [type, blocks] : m_dataBlocks) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (!blocks[i]) {
                syncLog(__LINE__)(L"Block of type %s at index %d is null",
                                  uDataToString(type).toStdWString().c_str(), static_cast<int>(i));
                return false;
            }
            highestGroup = std::max(highestGroup, blocks[i]->GetGroup());
        }
    }
    // Comes first: SynchronizeGroup divides the sizes given here by the bytes per sequence.
    SplitCine();
    bool fits = true;
    // The call stands left of &&, so the later groups are still worked out after one has failed.
    for (unsigned group = 0; group <= highestGroup; ++group)
        fits = SynchronizeGroup(group, mostSequences, group == dmaGroup) && fits;
    return fits;
}

void Sequencer::SplitCine() const
{
    int daqBlocks = 0;
    uint64_t total = 0;
    // Inactive blocks add nothing here and get size 0 below, except channel data, which is counted
    // whether active or not. Sequences of 300 and 100 bytes plus one channel block make total 800,
    // so the shares are 0.375, 0.125 and 0.5.
    for (const auto& [type, blocks] : m_dataBlocks) {
        for (const auto& block : blocks) {
            if (type == udtDAQRF)
                ++daqBlocks;
            else if (block->IsActive())
                total += sequenceBytes(*block);
        }
    }
    // Channel data takes half the cine memory when there is any.
    if (daqBlocks > 0)
        total *= 2;

    const unsigned cineSize = static_cast<unsigned>(std::max(m_cineMemory->getSize(), 0)) & ~7u;
    unsigned char* base = m_cineMemory->getBase();
    unsigned offset = 0;
    for (const auto& [type, blocks] : m_dataBlocks) {
        for (const auto& block : blocks) {
            double share = 0.0;
            if (type == udtDAQRF)
                share = 0.5 / daqBlocks;
            else if (block->IsActive() && total != 0)
                share = static_cast<double>(sequenceBytes(*block)) / static_cast<double>(total);
            // Rounding each size down keeps the offsets multiples of 8 and the sum within
            // cineSize. Without a base the sizes and offsets are still set, with null pointers.
            const unsigned size = roundDown8(cineSize * share);
            unsigned char* begin = base ? base + offset : nullptr;
            block->Init(size, offset, begin, begin ? begin + size : nullptr);
            offset += size;
        }
    }
}

// Finds the number of sequences that every active block of the group can hold, capped at
// mostSequences, and ends them all there. Blocks fitting 3 and 10 with a cap of 4 both end at 3.
// One sequence of two frames is enough to succeed.
bool Sequencer::SynchronizeGroup(unsigned group, int mostSequences, bool dmaGroup) const
{
    int sequences = mostSequences;
    int64_t frames = mostSequences;
    for (const auto& [type, blocks] : m_dataBlocks) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const DataBlock& block = *blocks[i];
            if (!block.IsActive() || block.GetGroup() != group)
                continue;
            const uint64_t perSequence = sequenceBytes(block);
            // An empty sequence sets no limit, and the division by zero is avoided.
            const uint64_t fit = perSequence == 0 ? INT_MAX : block.GetSize() / perSequence;
            const int n = static_cast<int>(std::min<uint64_t>(fit, INT_MAX));
            const int64_t m = int64_t{n} * block.GetFramesPerSequence();
            if (m < 2)
                syncLog(__LINE__)(
                    L"Frame (size %d) for block %d is too large to be collected (need %d frames, only %d will fit)",
                    static_cast<int>(block.GetFrameSize()), static_cast<int>(i),
                    static_cast<int>(2 * block.GetFramesPerSequence()), n);
            sequences = std::min(sequences, n);
            frames = std::min(frames, m);
        }
    }
    for (const auto& [type, blocks] : m_dataBlocks)
        for (const auto& block : blocks)
            if (block->IsActive() && block->GetGroup() == group)
                block->SetEndOfBlock(sequences, static_cast<int>(sequenceBytes(*block)));
    if (dmaGroup && m_dmaController)
        m_dmaController->setFrameCount(sequences);
    return frames >= 2;
}

bool Sequencer::UpdateSequencing(bool force)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    // All bits set means everything counts as changed. A failed update disables acquisition below,
    // so the next one starts with the full mask.
    m_updateMask = force || !driver || driver->isAcquisitionDisabled() ? -1 : 0;

    int codes[3] = {31, 31, 31};
    if (driver)
        driver->readProbeCodes(codes);

    // A connector outside the three would read past the codes: no probe
    // can be on it.
    auto probeOnConnector = [&] {
        return m_probeConnector >= 0 && m_probeConnector <= 2 && m_probe->getId() == codes[m_probeConnector];
    };
    // The order matters: m_probe is tested before the lambda uses it, and each stage is followed
    // by a check that gives up when a newer update is pending.
    const bool ok = m_probe && GetVariables(force) && !NeedsUpdate() && probeOnConnector() && Calculate(force) &&
                    !NeedsUpdate() && Load(force) && !NeedsUpdate();

    if (driver)
        driver->setAcquisitionDisabled(!ok);
    // Published on failure too; without a driver the codes stay 31.
    SetVariableInt("Probe ID 0", codes[0]);
    SetVariableInt("Probe ID 1", codes[1]);
    SetVariableInt("Probe ID 2", codes[2]);
    return ok;
}
