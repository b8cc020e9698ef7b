#pragma once

#include "foundation/CriticalSection.h"
#include "sysutil/BlockSetup.h"
#include "sysutil/FrameHolder.h"
#include "sysutil/uFileHeader.h"

#include <cstdint>
#include <memory>
#include <utility>

// The ring of frames of one data type. Positions are counted from the oldest
// frame. The ring takes no lock itself: producers hold GetCriticalSection()
// around each WriteFrame, consumers around their reads and position moves.
class CineBlock {
public:
    // Called on the writer's thread, inside the frame lock, after each
    // frame; dropped says the oldest frame was given up for it.
    using NotifyCallback = void (*)(void* user, short hwid, bool dropped);

    struct Frame {
        const unsigned char* data;
        short id;
        short extra;
    };

    CineBlock();
    virtual ~CineBlock();
    CineBlock(const CineBlock&) = delete;
    CineBlock& operator=(const CineBlock&) = delete;

    BlockSetup<CineBlock> SetupFrames();
    void SetupFrames(const BlockSetup<CineBlock>& setup);
    void Resize(unsigned char* data, unsigned size);
    unsigned CalcFitFrames(unsigned lineSize, unsigned lines, unsigned framesPerSequence) const;
    void SetNotifyCallback(NotifyCallback callback, void* user);
    void Erase();

    // Stores one frame of GetDataSize() bytes; mla de-interleaves line pairs
    // of 16-bit samples. The frame's bytes in the ring, or null.
    const unsigned char* WriteFrame(const unsigned char* data, unsigned size, short hwid, short extra, bool mla);

    Frame GetFrame(unsigned position);
    Frame GetCurrentFrame();
    const unsigned char* GetData(unsigned position) const;
    const unsigned char* GetCurrentData() const;
    short GetCurrentFrameHWID() const;
    int GetNumValidFrames() const;
    int GetFrameCount() const;
    unsigned GetMaxFrames() const;
    int GetIndex() const { return static_cast<int>(m_readPosition); }
    unsigned GetDataSize() const { return m_store->GetDataSize(); }
    unsigned GetLineSize() const { return m_store->GetLineSize(); }
    unsigned GetNumLines() const { return m_store->GetNumLines(); }
    uint64_t GetFramePeriod() const { return m_framePeriod; }
    // The block's frames in one pass of the sequence (M lines, Doppler
    // lines); at least 1.
    unsigned GetFramesPerSequence() const { return m_framesPerSequence; }
    // The hardware frame counter runs from 0 to this and starts again.
    int32_t GetLastFrameId() const { return m_lastFrameId; }
    unsigned char* GetStartAddr() const { return m_store->GetStartAddr(); }
    CriticalSection& GetCriticalSection() { return m_frameLock; }

    bool SetFrame(int position);
    int Increment(int n);
    int Decrement(int n);

    // Writes every valid frame from the oldest on, with its record.
    bool Save(const uFileHeader& header, const wchar_t* path) const;
    static std::pair<uData, std::unique_ptr<CineBlock>> Load(const wchar_t* path, bool hasHeader);
    static std::unique_ptr<CineBlock> Duplicate(const CineBlock& source, unsigned first, unsigned last);

private:
    explicit CineBlock(std::unique_ptr<FrameHolder> store);

    void Reset();
    unsigned char* WriteMLA(const unsigned char* data);
    unsigned slotOf(unsigned position, unsigned count) const;
    bool isValid(unsigned position) const;
    short GetID(unsigned position) const;
    short GetHWID(unsigned position) const;
    Frame GetDataFrame(unsigned position);
    unsigned char* GetDataInternal(unsigned position) const;
    int GetNumValidFrames(unsigned position) const;
    // The length of the valid run from the oldest slot, when it is known.
    bool validRun(unsigned count, unsigned& run) const;
    const FrameHolder::FrameInfo* infoAt(unsigned position) const;

    NotifyCallback m_notify = nullptr;
    void* m_notifyUser = nullptr;
    std::unique_ptr<FrameHolder> m_store;
    uint64_t m_framePeriod = 0;
    unsigned m_framesPerSequence = 1;
    int32_t m_lastFrameId = 16000;
    uint32_t m_extraA = 0;
    uint32_t m_extraB = 0;
    uint32_t m_writeSlot = 0;
    uint32_t m_readPosition = 0;
    uint32_t m_oldestSlot = 0;
    int32_t m_nextId = 0;
    // True while the valid slots are exactly those from the oldest slot up
    // to the write slot, so counts need no walk over the records. Loaded or
    // copied rings and frames given a negative id make it false.
    bool m_validRun = false;
    CriticalSection m_frameLock;
};
