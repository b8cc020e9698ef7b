#pragma once

#include "hwdriver/IMemoryLocker.h"
#include "hwdriver/LineType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// One scatter-gather descriptor of the bridge, in the layout of the build.
struct DmaDescriptor;

// The DMA controller that cine memory holds and the sequencer drives: it
// turns the data blocks of a pass into the bridge's descriptor chain.
class DmaControllerBase {
public:
    virtual void release() = 0;
    virtual void reset() = 0;
    virtual void setupforTransfer(bool loop) = 0;
    virtual bool create(std::shared_ptr<kvz::IMemoryLocker> locker, void* base, uint32_t size) = 0;
    virtual bool addLineTransfer(uint32_t length, LineType type, bool newFrame, uint32_t offset) = 0;
    virtual bool finishDMA(const std::map<LineType, std::vector<uint32_t>>& blockOffsets) = 0;
    virtual bool addBlock(LineType type, uint32_t frameSize, int32_t framesPerPass) = 0;
    virtual void setCustomTransfer(bool enable, uint32_t physicalAddress, uint32_t length) = 0;
    virtual void setFrameCount(int32_t frames) = 0;
    // The bus address of the first descriptor, with the descriptor-location bit.
    virtual void* getFirstDMAAddr() = 0;
    virtual void selectBlock(int32_t index) = 0;
    virtual DmaDescriptor* getDescriptor(uint32_t index) = 0;
    virtual void* getKernelBuffer() = 0;
    virtual ~DmaControllerBase() = default;
};
