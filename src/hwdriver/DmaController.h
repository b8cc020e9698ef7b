#pragma once

#include "hwdriver/DmaControllerBase.h"
#include "hwdriver/DmaDescriptor.h"
#include "hwdriver/PhysicalAddressList.h"

#include <cstdint>
#include <memory>
#include <vector>

// Builds the bridge's descriptor chain for the data blocks of a pass and
// places it in kernel buffers.
class DmaController : public DmaControllerBase {
public:
    static constexpr uint32_t kLocalFifo = 0x2000000;

    DmaController() = default;

    void release() override;
    void reset() override;
    void setupforTransfer(bool loop) override;
    bool create(std::shared_ptr<kvz::IMemoryLocker> locker, void* base, uint32_t size) override;
    bool addLineTransfer(uint32_t length, LineType type, bool newFrame, uint32_t offset) override;
    bool finishDMA(const std::map<LineType, std::vector<uint32_t>>& blockOffsets) override;
    bool addBlock(LineType type, uint32_t frameSize, int32_t framesPerPass) override;
    void setCustomTransfer(bool enable, uint32_t physicalAddress, uint32_t length) override;
    void setFrameCount(int32_t frames) override;
    void* getFirstDMAAddr() override;
    void selectBlock(int32_t index) override;
    DmaDescriptor* getDescriptor(uint32_t index) override;
    void* getKernelBuffer() override;

private:
    struct DmaBlock {
        int32_t type;
        uint32_t frameSize;
        int32_t baseOffset;
        int32_t framesPerPass;
        int32_t framesStarted;
    };
    struct DmaSegment {
        uint32_t offset;
        uint32_t length;
        int32_t block;
    };

    bool addTransfer(uint32_t offset, uint32_t localAddress, uint32_t length, bool last, uint32_t flags,
                     bool increment);
    bool assignBaseOffsets(const std::map<LineType, std::vector<uint32_t>>& blockOffsets);
    // The block of a segment, checked; null after logging why not.
    const DmaBlock* blockOf(const DmaSegment& segment) const;
    int32_t findBlock(LineType type) const;
    bool placeBuffer(size_t buffer, size_t first, size_t n, bool loop, bool lastBuffer, uint32_t& head);

    // Declared so that destruction lets go of the blocks, the segments, the
    // locker share, the descriptors, the kernel buffers, then the cine list.
    PhysicalAddressList m_cineList;
    std::vector<std::unique_ptr<PhysicalAddressList>> m_kernelBuffers;
    std::vector<DmaDescriptor> m_descriptors;
    std::shared_ptr<kvz::IMemoryLocker> m_locker;
    std::vector<DmaSegment> m_segments;
    std::vector<DmaBlock> m_blocks;
    uint32_t m_firstDmaAddress = 0;
    void* m_base = nullptr;
    uint32_t m_size = 0;
    int32_t m_selectedBlock = 0;
    int32_t m_frames = 0;
    bool m_customTransfer = false;
    uint32_t m_customAddress = 0;
    uint32_t m_customLength = 0;
};
