#pragma once

#include "hwdriver/DmaControllerBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// A DMA controller that records what a sequencer tells it of its data
// blocks and passes, and plans no transfer.
class RecordingDmaController : public DmaControllerBase {
public:
    struct Block {
        LineType type;
        uint32_t frameSize;
        int32_t framesPerPass;
        bool operator==(const Block&) const = default;
    };

    void release() override {}
    // A new plan starts.
    void reset() override
    {
        blocks.clear();
        selections.clear();
        frameCounts.clear();
    }
    void setupforTransfer(bool) override {}
    bool create(std::shared_ptr<kvz::IMemoryLocker>, void*, uint32_t) override { return true; }
    bool addLineTransfer(uint32_t, LineType, bool, uint32_t) override { return true; }
    bool finishDMA(const std::map<LineType, std::vector<uint32_t>>&) override { return true; }
    bool addBlock(LineType type, uint32_t frameSize, int32_t framesPerPass) override
    {
        blocks.push_back({type, frameSize, framesPerPass});
        return true;
    }
    void setCustomTransfer(bool, uint32_t, uint32_t) override {}
    void setFrameCount(int32_t frames) override { frameCounts.push_back(frames); }
    void* getFirstDMAAddr() override { return nullptr; }
    void selectBlock(int32_t index) override { selections.push_back(index); }
    DmaDescriptor* getDescriptor(uint32_t) override { return nullptr; }
    void* getKernelBuffer() override { return nullptr; }

    std::vector<Block> blocks;
    std::vector<int32_t> selections;
    std::vector<int32_t> frameCounts;
};
