#pragma once

#include "foundation/CriticalSection.h"
#include "platform/CRect.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPen;

// A ring of ECG sample bytes, filled with the flat level 128 when made.
// Writing never moves the read index, so more than a ring's worth of
// unread samples overwrites the oldest. Every operation takes the ring's
// lock; Lock and Unlock hold it over several. The display ring also keeps
// an off-screen picture that the sweep is drawn into.
class CBuffer {
public:
    static constexpr unsigned char kFlat = 128;

    CBuffer() = default;
    virtual ~CBuffer() = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    // 0, with no data, for a size of 0; else 1.
    int Create(unsigned long size);
    int Destroy();
    // Both indexes to 0, the samples back to 128 when clear, the picture black.
    void Reset(int clear);
    // n, or 0 without data; the write index ends after the last byte.
    unsigned long WriteData(const unsigned char* src, unsigned long n);
    // The same, leaving nothing unread: the read index follows the write index.
    unsigned long WriteCaughtUp(const unsigned char* src, unsigned long n);
    // Up to n of the unread bytes; their count.
    unsigned long ReadData(unsigned char* dst, unsigned long n);
    // The next unread byte; 0 when there is none.
    unsigned char GetNextByte();
    // 0 outside the ring.
    unsigned char GetBufferValue(unsigned long position) const;
    unsigned long GetSizeToRead() const;
    bool IsDataReady() const;
    void CatchUp();
    // Both indexes at p, or at 0 when p lies outside the ring.
    void SetReadWritePtrs(unsigned long p);
    // The source's bytes, indexes and size; this ring must be as large.
    void CopyInit(const CBuffer& source);

    void Lock() const { m_lock.native()->enter(); }
    void Unlock() const { m_lock.native()->leave(); }
    unsigned long GetReadPtr() const;
    unsigned long GetWritePtr() const;
    unsigned long GetSize() const;

    // The off-screen picture of the rectangle's size with the pen selected,
    // made once; false when the context cannot be made.
    bool GetDcReady(CDC* dc, const CRect& rect, CPen* pen);
    void ReleaseDC();
    bool IsDcReady() const { return m_dcReady; }
    // Only while IsDcReady.
    CDC& OffscreenDC() { return *m_dc; }

private:
    unsigned long WriteLocked(const unsigned char* src, unsigned long n);

    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<CBitmap> m_bitmap;
    CSize m_bitmapSize;
    std::vector<unsigned char> m_data;
    std::uint32_t m_read = 0;
    std::uint32_t m_write = 0;
    std::uint32_t m_size = 0;
    bool m_dcReady = false;
    CriticalSection m_lock;
};
