/*
 * Implements a byte ring with one read and one write index, both below m_size once the ring has
 * data. Writers copy in at m_write and wrap at the end; readers take from m_read until it meets
 * m_write, and equal indexes mean nothing unread. The operations here hold m_lock, and ReadData
 * calls GetSizeToRead while holding it, so the same thread must be able to enter the lock twice.
 * The ring also owns a memory context and its bitmap, made on demand by GetDcReady and dropped by
 * ReleaseDC.
 */
#include "Zones/CBuffer.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/gui/CPen.h"

#include <algorithm>
#include <cstring>

namespace {

// A copy of the few bytes of one packet without a call into the library: two
// fixed-size moves that may overlap.
void copyBufferBytes(unsigned char* dst, const unsigned char* src, unsigned long n)
{
    // Two 4-byte moves cover 4 to 8 bytes by overlapping: for n = 6 they copy bytes 0 to 3 and 2
    // to 5.
    if (n >= 4 && n <= 8) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n > 0 && n < 4) {
        // First, middle and last cover 1 to 3 bytes: for n = 1 all three are byte 0, for n = 2 the
        // middle is byte 1.
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    } else {
        std::memcpy(dst, src, n);
    }
}

} // namespace

// Kept in this file so that the writers below take it in without a call.
inline unsigned long CBuffer::WriteLocked(const unsigned char* src, unsigned long n)
{
    // A ring that took a copy of an empty one holds bytes but no size.
    if (m_size == 0 || !src)
        return 0;
    // A packet lands before the ring's end nearly every time: one copy.
    if (n < m_size - m_write) {
        copyBufferBytes(m_data.data() + m_write, src, n);
        m_write += static_cast<std::uint32_t>(n);
        return n;
    }
    // Reached when the bytes touch or pass the ring's end. With m_size 10, m_write 8 and n 5,
    // chunks of 2 and 3 leave m_write at 3; with n 2 it wraps to 0.
    for (unsigned long done = 0; done < n;) {
        const unsigned long chunk = std::min<unsigned long>(n - done, m_size - m_write);
        std::memcpy(m_data.data() + m_write, src + done, chunk);
        done += chunk;
        m_write += static_cast<std::uint32_t>(chunk);
        if (m_write == m_size)
            m_write = 0;
    }
    return n;
}

int CBuffer::Create(unsigned long size)
{
    CriticalSectionLock lock(m_lock);
    m_data.assign(size, kFlat);
    m_size = static_cast<std::uint32_t>(size);
    m_read = m_write = 0;
    return size == 0 ? 0 : 1;
}

int CBuffer::Destroy()
{
    CriticalSectionLock lock(m_lock);
    m_data.clear();
    // Clearing alone keeps the capacity; this asks for the memory to be given back.
    m_data.shrink_to_fit();
    m_size = m_read = m_write = 0;
    return 1;
}

void CBuffer::Reset(int clear)
{
    CriticalSectionLock lock(m_lock);
    if (clear && !m_data.empty())
        std::fill(m_data.begin(), m_data.end(), kFlat);
    m_read = m_write = 0;
    if (m_dcReady)
        m_dc->FillSolidRect(CRect(0, 0, m_bitmapSize.cx, m_bitmapSize.cy), RGB(0, 0, 0));
}

unsigned long CBuffer::WriteData(const unsigned char* src, unsigned long n)
{
    CriticalSectionLock lock(m_lock);
    return WriteLocked(src, n);
}

unsigned long CBuffer::WriteCaughtUp(const unsigned char* src, unsigned long n)
{
    // The write and the catch-up share one hold of the lock, so no reader can find the new bytes
    // unread in between.
    CriticalSectionLock lock(m_lock);
    const unsigned long written = WriteLocked(src, n);
    m_read = m_write;
    return written;
}

unsigned long CBuffer::ReadData(unsigned char* dst, unsigned long n)
{
    CriticalSectionLock lock(m_lock);
    if (m_data.empty() || !dst || m_read == m_write)
        return 0;
    const unsigned long count = std::min<unsigned long>(n, GetSizeToRead());
    for (unsigned long done = 0; done < count;) {
        const unsigned long chunk = std::min<unsigned long>(count - done, m_size - m_read);
        std::memcpy(dst + done, m_data.data() + m_read, chunk);
        done += chunk;
        m_read = static_cast<std::uint32_t>((m_read + chunk) % m_size);
    }
    return count;
}

unsigned char CBuffer::GetNextByte()
{
    CriticalSectionLock lock(m_lock);
    if (m_data.empty() || m_read == m_write)
        return 0;
    const unsigned char value = m_data[m_read];
    m_read = (m_read + 1) % m_size;
    return value;
}

unsigned char CBuffer::GetBufferValue(unsigned long position) const
{
    CriticalSectionLock lock(m_lock);
    if (m_data.empty() || position > m_size - 1)
        return 0;
    return m_data[position];
}

unsigned long CBuffer::GetSizeToRead() const
{
    CriticalSectionLock lock(m_lock);
    if (m_size == 0)
        return 0;
    // Adding m_size first keeps the unsigned difference from wrapping: with m_size 10, m_read 8
    // and m_write 3 the result is 5.
    return (m_write + m_size - m_read) % m_size;
}

bool CBuffer::IsDataReady() const
{
    CriticalSectionLock lock(m_lock);
    return m_read != m_write;
}

void CBuffer::CatchUp()
{
    CriticalSectionLock lock(m_lock);
    m_read = m_write;
}

void CBuffer::SetReadWritePtrs(unsigned long p)
{
    CriticalSectionLock lock(m_lock);
    m_read = m_write = p >= m_size ? 0 : static_cast<std::uint32_t>(p);
}

void CBuffer::CopyInit(const CBuffer& source)
{
    if (&source == this)
        return;
    // The source stays locked for the whole copy, so its bytes and indexes belong to the same
    // moment.
    CriticalSectionLock theirs(source.m_lock);
    CriticalSectionLock mine(m_lock);
    // A ring too small for the source keeps what it has.
    if (m_data.size() < source.m_size)
        return;
    // The storage keeps its own length and may be longer than the new m_size; later wraps follow
    // m_size.
    std::copy_n(source.m_data.begin(), source.m_size, m_data.begin());
    m_read = source.m_read;
    m_write = source.m_write;
    m_size = source.m_size;
}

unsigned long CBuffer::GetReadPtr() const
{
    CriticalSectionLock lock(m_lock);
    return m_read;
}

unsigned long CBuffer::GetWritePtr() const
{
    CriticalSectionLock lock(m_lock);
    return m_write;
}

unsigned long CBuffer::GetSize() const
{
    CriticalSectionLock lock(m_lock);
    return m_size;
}

bool CBuffer::GetDcReady(CDC* dc, const CRect& rect, CPen* pen)
{
    CriticalSectionLock lock(m_lock);
    // A picture once made is kept whatever rectangle or pen is passed; a new size needs ReleaseDC
    // first.
    if (m_dcReady)
        return true;
    // Both objects are built in locals, so a failure leaves the members untouched and a later call
    // can try again.
    auto context = std::make_unique<CDC>();
    auto bitmap = std::make_unique<CBitmap>();
    if (!context->CreateCompatibleDC(dc) || !bitmap->CreateCompatibleBitmap(dc, rect.Width(), rect.Height()))
        return false;
    context->SelectObject(bitmap.get());
    if (pen)
        context->SelectObject(pen);
    m_dc = std::move(context);
    m_bitmap = std::move(bitmap);
    m_bitmapSize = CSize(rect.Width(), rect.Height());
    m_dcReady = true;
    return true;
}

void CBuffer::ReleaseDC()
{
    CriticalSectionLock lock(m_lock);
    if (!m_dcReady)
        return;
    // The context goes first, because GDI does not delete a bitmap that is still selected into
    // one.
    m_dc.reset();
    m_bitmap.reset();
    m_dcReady = false;
}
