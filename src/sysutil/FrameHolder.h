#pragma once

#include "sysutil/uFileHeader.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

struct FrameSegment;

// Frames of one fixed size laid out over one or more memory segments, each
// followed by one 6-byte record per frame. Slots are numbered across the
// segments in order. Used under the frame lock of its cine block.
class FrameHolder {
public:
    // The record of one slot; an id below 0 marks an empty slot. Packed to
    // byte alignment: records follow frames of any size, odd ones too.
    struct __attribute__((packed)) FrameInfo {
        int16_t id;
        int16_t hwid;
        int16_t extra;
    };

    FrameHolder();
    FrameHolder(unsigned lineSize, unsigned lines, unsigned count);
    ~FrameHolder();
    FrameHolder(const FrameHolder&) = delete;
    FrameHolder& operator=(const FrameHolder&) = delete;

    // Allocates room for count more frames, in halves when the whole fails.
    void AddFrames(unsigned count);
    // Makes the store one external segment of size bytes with no frames laid out.
    void SetBlock(unsigned char* data, unsigned size);
    void SetupFrames(unsigned lineSize, unsigned lines, unsigned count, bool* changed);

    // Whole sequences of framesPerSequence frames that fit over all segments.
    unsigned CalcFitFrames(unsigned lineSize, unsigned lines, unsigned framesPerSequence) const;

    // The frame bytes and record of one slot, both null past the last slot.
    struct Slot {
        unsigned char* frame;
        FrameInfo* info;
    };

    unsigned GetCount() const { return m_count; }
    unsigned char* GetFrame(unsigned slot) const;
    FrameInfo* GetInfo(unsigned slot) const;
    Slot GetSlot(unsigned slot) const
    {
        if (slot < m_firstCount)
            return {m_first.frame + uint64_t{GetDataSize()} * slot, m_first.info ? m_first.info + slot : nullptr};
        return GetLaterSlot(slot);
    }
    static unsigned GetInfoSize() { return sizeof(FrameInfo); }

    unsigned GetDataSize() const { return m_lineSize * m_lines; }
    unsigned GetLineSize() const { return m_lineSize; }
    unsigned GetNumLines() const { return m_lines; }
    unsigned char* GetStartAddr() const;

    // Marks every slot empty; the frame bytes stay.
    void Erase() const;

    // A new store of last - first + 2 slots holding copies of the source's
    // slots (offset + first) ... (offset + last), modulo its slot count, and
    // one empty slot. Null when the range is not inside the source.
    static std::unique_ptr<FrameHolder> Duplicate(const FrameHolder& source, unsigned first, unsigned last,
                                                  unsigned offset);

    // Writes the frames of count slots from first on, modulo the slot count,
    // then their records, behind the header (its frame count replaced).
    bool Save(const uFileHeader& header, const wchar_t* path, unsigned first, unsigned count) const;
    // Reads a frame file into a new store of n + 1 slots; records get the
    // ids 0 ... n-1. A file with a header may end right after its frames;
    // their records are then cleared. The store is null when the file is
    // unusable.
    static std::pair<uData, std::unique_ptr<FrameHolder>> Load(const wchar_t* path, bool hasHeader);

private:
    struct SlotRef {
        FrameSegment* segment;
        unsigned index;
    };

    SlotRef locate(unsigned slot) const;
    Slot GetLaterSlot(unsigned slot) const;
    // Every change of the segments or their layout ends here.
    void cacheLayout();
    void SetFrameCount(unsigned count, bool* changed);
    unsigned CalcFitFrames() const;
    bool CopyFrames(const FrameHolder& source, unsigned first, unsigned last, unsigned offset);
    bool readRecords(std::FILE* file, unsigned count);
    bool readFrames(std::FILE* file, unsigned count);
    // Ids 0 ... count-1, the other fields 0.
    bool clearRecords(unsigned count);

    std::vector<std::unique_ptr<FrameSegment>> m_segments;
    uint32_t m_lineSize;
    uint32_t m_lines;
    // The slot count and the first segment's layout, kept beside the
    // segments: every frame look-up of a ring needs them, and most rings
    // have one segment.
    uint32_t m_count = 0;
    uint32_t m_firstCount = 0;
    Slot m_first{nullptr, nullptr};
};

static_assert(sizeof(FrameHolder::FrameInfo) == 6);
