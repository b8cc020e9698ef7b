#pragma once

#include "sysutil/BlockSetup.h"
#include "sysutil/uFileHeader.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CineBlock;

// Where the frames of one data type lie in the acquisition memory that the
// hardware writes: slots of a tag (frame counter, extra word) followed by
// lines x line size bytes, from begin to the actual end. Owns the cine block
// that keeps the copies. Takes no lock; the collector copies under the cine
// block's frame lock.
class DataBlock {
public:
    using BlockMap = std::map<uData, std::vector<std::unique_ptr<DataBlock>>>;

    DataBlock();
    virtual ~DataBlock();
    DataBlock(const DataBlock&) = delete;
    DataBlock& operator=(const DataBlock&) = delete;

    BlockSetup<DataBlock> SetupFrames();
    void SetupFrames(const BlockSetup<DataBlock>& setup);
    void Init(unsigned size, unsigned offset, unsigned char* begin, unsigned char* end);
    // Ends the block after count slots of slotBytes; false when they do not fit.
    bool SetEndOfBlock(int count, int slotBytes);

    unsigned char* GetBegin() const { return m_begin; }
    unsigned char* GetEnd() const { return m_end; }
    unsigned char* GetActualEnd() const { return m_actualEnd; }
    unsigned GetSize() const { return m_size; }
    unsigned GetOffset() const { return m_offset; }
    unsigned GetNumLines() const { return m_lines; }
    unsigned GetLineSize() const { return m_lineSize; }
    unsigned GetFramesPerSequence() const { return m_framesPerSequence; }
    unsigned GetGroup() const { return m_group; }
    void SetGroup(unsigned group) { m_group = group; }
    int GetMLA() { return m_mla; }
    void SetMLA(int mla) { m_mla = mla; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    double GetMainPercentage() const { return m_mainPercentage; }
    void SetMainPercentage(double share) { m_mainPercentage = share; }

    unsigned GetFrameSize() const;
    int GetMaxFrames() const;
    int GetNumFitFrames() const;
    bool IsValid() const;
    // Slots the hardware has written so far, judged from the read buffer pointer.
    int GetFrameCount() const;

    unsigned char* GetReadBuffer() const { return m_readBuffer; }
    unsigned char** GetReadBufferPtr() { return &m_readBuffer; }
    void SetReadBuffer(unsigned char* pointer) { m_readBuffer = pointer; }
    void Clear() { m_readBuffer = nullptr; }
    // Zeroes the tag of every slot up to the end, then clears the read buffer pointer.
    void Erase();

    // Step a slot pointer by n slots (back for Decrement), wrapping or
    // clamping at the ends; the slots moved.
    int Increment(unsigned char** pointer, int n, bool wrap) const;
    int Increment(const unsigned char** pointer, int n, bool wrap) const;
    int Decrement(const unsigned char** pointer, int n, bool wrap) const;

    CineBlock* GetCineBlock() const { return m_cineBlock.get(); }
    void CreateCineBlock(unsigned char* data, unsigned size);

    static unsigned GetTagSize() { return m_tagSize; }
    static void SetTagSize(unsigned size) { m_tagSize = size; }

    // Lays out every cine block so that all blocks of a group hold the same
    // number of whole sequences; true when every group 0 ... highest fits
    // more than two.
    static bool SetupCineBlocks(const BlockMap& blocks, uint64_t sequencePeriod, int lastFrameId);

    int m_collectorCounter = 0;
    // Frames the hardware wrote over in the acquisition memory before the
    // collector took them, since the block was laid out; the collector adds
    // to it, any thread reads it.
    std::atomic<long> m_collectorLost{0};

private:
    int64_t step(const unsigned char*& pointer, int64_t n, bool wrap) const;
    unsigned slotCount() const;

    static uint32_t m_tagSize;

    int32_t m_mla = 1;
    uint32_t m_lines = 0;
    uint32_t m_lineSize = 0;
    uint64_t m_framePeriod = 0;
    uint32_t m_framesPerSequence = 1;
    uint32_t m_extraA = 0;
    uint32_t m_extraB = 0;
    uint32_t m_group = 0;
    uint32_t m_size = 0;
    uint32_t m_offset = 0;
    bool m_active = true;
    unsigned char* m_begin = nullptr;
    unsigned char* m_end = nullptr;
    unsigned char* m_actualEnd = nullptr;
    unsigned char* m_readBuffer = nullptr;
    std::unique_ptr<CineBlock> m_cineBlock;
    double m_mainPercentage = 0.0;
};
