#include "hwdriver/DmaController.h"

#include "hwdriver/WinDriverLocker.h"
#include "sysutil/DataBlock.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kDataFlags = 8;            // local bus to host memory
constexpr uint32_t kInHostMemory = 1;         // descriptors lie in host memory
constexpr uint32_t kEndOfChain = 2;
constexpr uint32_t kInterrupt = 4;
constexpr uint32_t kLinkMask = ~uint32_t{0xF};
constexpr uint32_t kCustomFlags = 9;
constexpr size_t kReservedDescriptors = 1000;

#define KVZ_DMA_LOG(level) kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::level, 0)

size_t descriptorsPerBuffer()
{
    return kvz::getKernelBufferSize() / DmaDescriptor::kSize - 1;
}

// Where the copies start in a kernel buffer: its user address rounded up to
// the descriptor size (kernel buffers start on a page, so at once).
unsigned char* chainStart(void* user)
{
    const auto at = reinterpret_cast<uintptr_t>(user);
    return reinterpret_cast<unsigned char*>((at + DmaDescriptor::kSize - 1) & ~uintptr_t{DmaDescriptor::kSize - 1});
}

} // namespace

void DmaController::release()
{
    delete this;
}

void DmaController::reset()
{
    m_descriptors.clear();
    m_blocks.clear();
    m_segments.clear();
    m_firstDmaAddress = 0;
    m_selectedBlock = 0;
    m_frames = 0;
}

bool DmaController::create(std::shared_ptr<kvz::IMemoryLocker> locker, void* base, uint32_t size)
{
    reset();
    m_locker = std::move(locker);
    if (!m_locker) {
        KVZ_DMA_LOG(LOG_ERROR)(L"Could not create, memory locker is null");
        return false;
    }
    m_cineList.lock(base, size, m_locker.get());
    m_base = base;
    m_size = size;
    m_descriptors.clear();
    m_descriptors.reserve(kReservedDescriptors);
    m_frames = 0;
    return true;
}

bool DmaController::addBlock(LineType type, uint32_t frameSize, int32_t framesPerPass)
{
    m_blocks.push_back({type, frameSize, -1, framesPerPass, 0});
    return true;
}

void DmaController::selectBlock(int32_t index)
{
    m_selectedBlock = index;
}

int32_t DmaController::findBlock(LineType type) const
{
    int32_t ofType = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        if (m_blocks[b].type != type)
            continue;
        if (ofType == m_selectedBlock)
            return static_cast<int32_t>(b);
        ++ofType;
    }
    return -1;
}

bool DmaController::addLineTransfer(uint32_t length, LineType type, bool newFrame, uint32_t offset)
{
    if (length == 0)
        return false;
    const int32_t b = findBlock(type);
    if (b < 0)
        return type == ltBlank;
    const uint32_t tag = DataBlock::GetTagSize();
    DmaBlock& block = m_blocks[static_cast<size_t>(b)];
    uint32_t start = 0;
    if (type == ltColor) {
        // Colour lines come with their place in the pass.
        start = offset;
        if (newFrame)
            length += tag;
        else
            start = offset + tag;
    } else {
        const auto last = std::find_if(m_segments.rbegin(), m_segments.rend(),
                                       [&](const DmaSegment& s) { return s.block == b; });
        start = last == m_segments.rend() ? 0 : last->offset + last->length;
        if (newFrame) {
            start = block.frameSize * static_cast<uint32_t>(block.framesStarted);
            ++block.framesStarted;
            length += tag;
        }
    }
    if (!m_segments.empty() && m_segments.back().block == b
        && m_segments.back().offset + m_segments.back().length == start)
        m_segments.back().length += length;
    else
        m_segments.push_back({start, length, b});
    return true;
}

void DmaController::setFrameCount(int32_t frames)
{
    m_frames = frames;
}

void DmaController::setCustomTransfer(bool enable, uint32_t physicalAddress, uint32_t length)
{
    m_customTransfer = enable;
    m_customAddress = physicalAddress;
    m_customLength = length;
}

bool DmaController::assignBaseOffsets(const std::map<LineType, std::vector<uint32_t>>& blockOffsets)
{
    for (const auto& [type, offsets] : blockOffsets) {
        size_t b = 0;
        for (size_t k = 0; k < offsets.size(); ++k, ++b) {
            while (b < m_blocks.size() && m_blocks[b].type != type)
                ++b;
            if (b == m_blocks.size()) {
                KVZ_DMA_LOG(LOG_ERROR)(L"Unexpected block %d for type %s", static_cast<int>(k), lineTypeText(type));
                return false;
            }
            m_blocks[b].baseOffset = static_cast<int32_t>(offsets[k]);
        }
    }
    return true;
}

const DmaController::DmaBlock* DmaController::blockOf(const DmaSegment& segment) const
{
    if (segment.block < 0 || static_cast<size_t>(segment.block) >= m_blocks.size()) {
        KVZ_DMA_LOG(LOG_ERROR)(L"Unknown block index %d, only %d exist", segment.block,
                               static_cast<int>(m_blocks.size()));
        return nullptr;
    }
    const DmaBlock& block = m_blocks[static_cast<size_t>(segment.block)];
    if (block.baseOffset == -1) {
        KVZ_DMA_LOG(LOG_ERROR)(L"No base address for block type %s", lineTypeText(static_cast<LineType>(block.type)));
        return nullptr;
    }
    return &block;
}

bool DmaController::finishDMA(const std::map<LineType, std::vector<uint32_t>>& blockOffsets)
{
    if (!m_locker || m_blocks.empty() || m_frames == 0) {
        KVZ_DMA_LOG(LOG_ERROR)(L"Could not finish DMA, memory locker is %s, with %d image blocks and %d frames",
                               m_locker ? L"not null" : L"null", static_cast<int>(m_blocks.size()), m_frames);
        return false;
    }
    if (m_customTransfer) {
        m_descriptors.clear();
        m_descriptors.push_back(DmaDescriptor::make(m_customAddress, kLocalFifo, m_customLength, kCustomFlags));
        return true;
    }
    if (!assignBaseOffsets(blockOffsets))
        return false;
    if (m_segments.size() == 1) {
        // The whole ring of passes is one stretch of cine memory.
        const DmaSegment& segment = m_segments.front();
        const DmaBlock* block = blockOf(segment);
        return block
               && addTransfer(static_cast<uint32_t>(block->baseOffset) + segment.offset, kLocalFifo,
                              segment.length * static_cast<uint32_t>(m_frames), false, kDataFlags, false);
    }
    for (int32_t pass = 0; pass < m_frames; ++pass) {
        for (const auto& segment : m_segments) {
            const DmaBlock* block = blockOf(segment);
            if (!block)
                return false;
            const uint32_t passOffset =
                static_cast<uint32_t>(pass) * block->frameSize * static_cast<uint32_t>(block->framesPerPass);
            if (!addTransfer(static_cast<uint32_t>(block->baseOffset) + segment.offset + passOffset, kLocalFifo,
                             segment.length, false, kDataFlags, false))
                return false;
        }
    }
    return true;
}

bool DmaController::addTransfer(uint32_t offset, uint32_t localAddress, uint32_t length, bool last, uint32_t flags,
                                bool increment)
{
    if (!m_locker) {
        KVZ_DMA_LOG(LOG_ERROR)(L"Could not add transfer, no memory locker");
        return false;
    }
    PhysicalAddressList sub;
    if (!sub.createSubBlock(m_cineList, static_cast<int32_t>(offset), static_cast<int32_t>(length))) {
        KVZ_DMA_LOG(LOG_ERROR)(L"Unable to retrieve a PhysicialAddressList object (0x%x, 0x%x, %d)",
                               static_cast<unsigned>(reinterpret_cast<uintptr_t>(&m_cineList)), offset,
                               static_cast<int>(length));
        return false;
    }
    uint32_t local = localAddress;
    for (uint32_t i = 0; i < sub.count(); ++i) {
        m_descriptors.push_back(
            DmaDescriptor::make(sub.physicalAddress(i), local, sub.length(i), flags | kInHostMemory));
        if (increment)
            local += sub.length(i);
    }
    if (last && !m_descriptors.empty())
        DmaDescriptor::orNext(m_descriptors.back().bytes, kInterrupt);
    return true;
}

void DmaController::setupforTransfer(bool loop)
{
    if (!m_locker || m_descriptors.empty()) {
        KVZ_DMA_LOG(LOG_WARN)(L"No DMA descriptors for transfer");
        return;
    }
    const size_t perBuffer = descriptorsPerBuffer();
    const auto needed = static_cast<size_t>(std::max(
        1, sysutil::CeilDivide(static_cast<int>(m_descriptors.size()), static_cast<int>(perBuffer))));
    while (m_kernelBuffers.size() < needed) {
        auto buffer = std::make_unique<PhysicalAddressList>();
        buffer->allocate(m_locker.get());
        m_kernelBuffers.push_back(std::move(buffer));
    }
    size_t next = 0;
    uint32_t head = 0;
    for (size_t i = 0; i < needed; ++i) {
        const size_t n = std::min(perBuffer, m_descriptors.size() - next);
        if (!placeBuffer(i, next, n, loop, i + 1 == needed, head)) {
            // An incomplete chain ends in a descriptor that links nowhere:
            // no first address, so that no run starts on it.
            m_firstDmaAddress = 0;
            return;
        }
        next += n;
    }
}

// Copies descriptors first ... first + n - 1 into kernel buffer i and links
// them: inside the buffer, from the previous buffer's last descriptor, and at
// the chain's end back to its head or with the end-of-chain bit.
bool DmaController::placeBuffer(size_t i, size_t first, size_t n, bool loop, bool lastBuffer, uint32_t& head)
{
    PhysicalAddressList& buffer = *m_kernelBuffers[i];
    if (!buffer.userAddress())
        buffer.allocate(m_locker.get());
    if (!buffer.userAddress()) {
        KVZ_DMA_LOG(LOG_ERROR)(L"Could not allocate kernel buffer");
        return false;
    }
    unsigned char* copies = chainStart(buffer.userAddress());
    std::memcpy(copies, m_descriptors.data() + first, n * DmaDescriptor::kSize);

    uint32_t range = 0;
    uint32_t inRange = 0;
    for (size_t j = 0; j + 1 < n; ++j) {
        const auto nextAddress = static_cast<uint32_t>(buffer.advance(range, inRange, DmaDescriptor::kSize));
        DmaDescriptor::orNext(copies + j * DmaDescriptor::kSize, nextAddress & kLinkMask);
    }
    const auto start = static_cast<uint32_t>(buffer.physicalAddressAt(0));
    if (i == 0) {
        m_firstDmaAddress = (start & ~uint32_t{0xE}) | kInHostMemory;
        head = start;
    } else {
        unsigned char* previous = chainStart(m_kernelBuffers[i - 1]->userAddress());
        DmaDescriptor::orNext(previous + (descriptorsPerBuffer() - 1) * DmaDescriptor::kSize, start & kLinkMask);
    }
    if (lastBuffer) {
        unsigned char* lastCopy = copies + (n - 1) * DmaDescriptor::kSize;
        DmaDescriptor::orNext(lastCopy, loop ? (head & kLinkMask) : kEndOfChain);
    }
    return true;
}

void* DmaController::getFirstDMAAddr()
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(m_firstDmaAddress));
}

DmaDescriptor* DmaController::getDescriptor(uint32_t index)
{
    return index < m_descriptors.size() ? &m_descriptors[index] : nullptr;
}

void* DmaController::getKernelBuffer()
{
    return m_kernelBuffers.empty() ? nullptr : m_kernelBuffers.front()->userAddress();
}
