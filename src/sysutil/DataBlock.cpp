#include "sysutil/DataBlock.h"

#include "sysutil/CineBlock.h"

#include <algorithm>
#include <cstring>
#include <optional>

uint32_t DataBlock::m_tagSize = 4;

namespace {

uintptr_t address(const unsigned char* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

template <typename F>
void forEachBlockOfGroup(const DataBlock::BlockMap& blocks, unsigned group, F f)
{
    for (const auto& [type, vector] : blocks) {
        for (const auto& block : vector) {
            if (block && block->GetGroup() == group)
                f(*block);
        }
    }
}

bool hasCineMemory(const DataBlock& block)
{
    return block.GetActualEnd() != block.GetBegin() && block.GetCineBlock();
}

} // namespace

DataBlock::DataBlock() : m_cineBlock(std::make_unique<CineBlock>()) {}

DataBlock::~DataBlock() = default;

BlockSetup<DataBlock> DataBlock::SetupFrames()
{
    return BlockSetup<DataBlock>(this);
}

void DataBlock::SetupFrames(const BlockSetup<DataBlock>& setup)
{
    m_lines = setup.GetLines();
    m_lineSize = setup.GetLineSize();
    m_framePeriod = setup.GetFramePeriod();
    m_framesPerSequence = setup.GetFramesPerSequence();
    m_extraA = setup.GetExtraA();
    m_extraB = setup.GetExtraB();
    m_group = setup.GetGroup();
}

void DataBlock::Init(unsigned size, unsigned offset, unsigned char* begin, unsigned char* end)
{
    m_size = size;
    m_offset = offset;
    m_begin = begin;
    m_end = end;
    m_actualEnd = end;
}

bool DataBlock::SetEndOfBlock(int count, int slotBytes)
{
    const int64_t wanted = int64_t{count} * slotBytes;
    if (wanted < 0 || static_cast<int64_t>(address(m_end) - address(m_begin)) < wanted)
        return false;
    m_actualEnd = m_begin + wanted;
    return true;
}

unsigned DataBlock::GetFrameSize() const
{
    return m_lines * m_lineSize + m_tagSize;
}

unsigned DataBlock::slotCount() const
{
    const unsigned frameSize = GetFrameSize();
    if (frameSize == 0 || address(m_actualEnd) < address(m_begin))
        return 0;
    return static_cast<unsigned>((address(m_actualEnd) - address(m_begin)) / frameSize);
}

int DataBlock::GetMaxFrames() const
{
    return static_cast<int>(slotCount());
}

int DataBlock::GetNumFitFrames() const
{
    return static_cast<int>(slotCount());
}

bool DataBlock::IsValid() const
{
    return m_begin && slotCount() > 0;
}

int DataBlock::GetFrameCount() const
{
    if (!m_readBuffer || !m_begin || address(m_readBuffer) < address(m_begin) || GetFrameSize() == 0)
        return 0;
    uint16_t counter = 0;
    std::memcpy(&counter, m_begin, sizeof counter);
    if (counter == 0)
        return static_cast<int>((address(m_readBuffer) - address(m_begin)) / GetFrameSize());
    return static_cast<int>(slotCount());
}

void DataBlock::Erase()
{
    const unsigned stride = GetFrameSize() / 4 * 4;
    if (m_begin && stride != 0) {
        const uint32_t zero = 0;
        for (uintptr_t at = address(m_begin); at + sizeof zero <= address(m_end); at += stride)
            std::memcpy(m_begin + (at - address(m_begin)), &zero, sizeof zero);
    }
    Clear();
}

int64_t DataBlock::step(const unsigned char*& pointer, int64_t n, bool wrap) const
{
    const int64_t slots = slotCount();
    const unsigned frameSize = GetFrameSize();
    if (!pointer || slots == 0 || frameSize == 0 || !m_begin || n == 0)
        return 0;
    int64_t index = 0;
    if (address(pointer) >= address(m_begin))
        index = static_cast<int64_t>((address(pointer) - address(m_begin)) / frameSize);
    if (index >= slots)
        index = 0;
    int64_t target = index + n;
    if (target >= 0 && target < slots) {
        pointer = m_begin + target * frameSize;
        return n;
    }
    if (wrap) {
        target = ((target % slots) + slots) % slots;
        pointer = m_begin + target * frameSize;
        return n;
    }
    target = std::clamp<int64_t>(target, 0, slots - 1);
    pointer = m_begin + target * frameSize;
    return target - index;
}

int DataBlock::Increment(unsigned char** pointer, int n, bool wrap) const
{
    if (!pointer)
        return 0;
    const unsigned char* position = *pointer;
    const int64_t moved = step(position, n, wrap);
    *pointer = const_cast<unsigned char*>(position);
    return static_cast<int>(moved);
}

int DataBlock::Increment(const unsigned char** pointer, int n, bool wrap) const
{
    return pointer ? static_cast<int>(step(*pointer, n, wrap)) : 0;
}

int DataBlock::Decrement(const unsigned char** pointer, int n, bool wrap) const
{
    return pointer ? static_cast<int>(-step(*pointer, -int64_t{n}, wrap)) : 0;
}

void DataBlock::CreateCineBlock(unsigned char* data, unsigned size)
{
    m_cineBlock->Resize(data, size);
}

bool DataBlock::SetupCineBlocks(const BlockMap& blocks, uint64_t sequencePeriod, int lastFrameId)
{
    unsigned highest = 0;
    for (const auto& [type, vector] : blocks) {
        for (const auto& block : vector) {
            if (block)
                highest = std::max(highest, block->GetGroup());
        }
    }

    bool result = true;
    for (unsigned group = 0; group <= highest; ++group) {
        // A block whose cine memory fits no whole sequence counts as a fit of
        // 0 and so fails its group, wherever it stands in map order.
        std::optional<unsigned> fit;
        forEachBlockOfGroup(blocks, group, [&](const DataBlock& block) {
            if (!hasCineMemory(block) || block.m_framesPerSequence == 0 || block.m_lines == 0 ||
                block.m_lineSize == 0)
                return;
            const unsigned blockFit =
                block.GetCineBlock()->CalcFitFrames(block.m_lineSize, block.m_lines, block.m_framesPerSequence);
            fit = fit ? std::min(*fit, blockFit) : blockFit;
        });
        const unsigned count = fit.value_or(0);

        forEachBlockOfGroup(blocks, group, [&](const DataBlock& block) {
            const uint64_t frames = uint64_t{count} * block.m_framesPerSequence;
            if (!hasCineMemory(block) || frames == 0 || frames > UINT32_MAX)
                return;
            const bool ownPeriod = block.m_framePeriod != 0;
            block.GetCineBlock()
                ->SetupFrames()
                .SetLines(block.m_lines)
                .SetLineSize(block.m_lineSize)
                .SetFrameCount(static_cast<uint32_t>(frames))
                .SetFramesPerSequence(block.m_framesPerSequence)
                .SetLastFrameId(lastFrameId)
                .SetFramePeriod(ownPeriod ? block.m_framePeriod : sequencePeriod / block.m_framesPerSequence)
                .SetExtraA(ownPeriod ? block.m_extraA : 0)
                .SetExtraB(ownPeriod ? block.m_extraB : 0);
        });
        if (count <= 2)
            result = false;
    }
    return result;
}
