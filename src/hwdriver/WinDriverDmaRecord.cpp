/*
 * Builds and reads the byte block that carries a DMA lock request to the kernel driver and its
 * answer back. A caller allocates a zeroed block, fills it with setRequest, sends it through
 * sendDmaRequest and reads the results from the same bytes. Fields are reached by byte offset
 * through word and setWord, so the layout doesn't depend on how a struct is padded.
 */
#include "hwdriver/WinDriverDmaRecord.h"

#include "hwdriver/DriverBuild.h"
#include "hwdriver/HwDriverLibrary.h"
#include "sysutil/LittleEndian.h"

#include <cstring>
#include <new>

namespace kvz {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kEntrySize = 16;
constexpr size_t kUserAddress = 4;
// Moves the fields from kByteCount on. With the shift the card handle sits at 28 and ends at byte
// 32, exactly where the page entries begin.
constexpr size_t kShift = DriverBuild::kWideKernel ? 4 : 0;
constexpr size_t kByteCount = 12 + kShift;
constexpr size_t kOptions = 16 + kShift;
constexpr size_t kPageCount = 20 + kShift;
constexpr size_t kCardHandle = 24 + kShift;
constexpr uint32_t kNoStatus = 0x20000000;

} // namespace

size_t WinDriverDmaRecord::sizeFor(uint32_t pages)
{
    // The header is as big as two entries, hence the + 2: 257 pages need 259 * 16 = 4144 bytes. At
    // 256 both forms give 4128.
    return pages <= kMinimumPages ? kHeaderSize + kMinimumPages * kEntrySize : (size_t{pages} + 2) * kEntrySize;
}

std::unique_ptr<WinDriverDmaRecord> WinDriverDmaRecord::allocate(uint32_t pages)
{
    const size_t size = sizeFor(pages);
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
    if (!bytes)
        return nullptr;
    std::memset(bytes.get(), 0, size);
    return std::unique_ptr<WinDriverDmaRecord>(new (std::nothrow) WinDriverDmaRecord(std::move(bytes), size));
}

WinDriverDmaRecord::WinDriverDmaRecord(std::unique_ptr<unsigned char[]> bytes, size_t size)
    : bytes_(std::move(bytes)), size_(size)
{
}

uint32_t WinDriverDmaRecord::word(size_t offset) const
{
    return LittleEndian::read32(bytes_.get() + offset);
}

void WinDriverDmaRecord::setWord(size_t offset, uint32_t value)
{
    LittleEndian::write32(bytes_.get() + offset, value);
}

uint32_t WinDriverDmaRecord::handle() const { return word(0); }
uint32_t WinDriverDmaRecord::byteCount() const { return word(kByteCount); }
uint32_t WinDriverDmaRecord::options() const { return word(kOptions); }
uint32_t WinDriverDmaRecord::pageCount() const { return word(kPageCount); }

uint64_t WinDriverDmaRecord::pageAddress(uint32_t index) const
{
    // The index isn't checked here; the caller has to keep it below (size() - 32) / 16.
    const size_t at = kHeaderSize + size_t{index} * kEntrySize;
    return uint64_t{word(at)} | uint64_t{word(at + 4)} << 32;
}

uint32_t WinDriverDmaRecord::pageLength(uint32_t index) const
{
    return word(kHeaderSize + size_t{index} * kEntrySize + 8);
}

// Leaves word 0, which handle() reads, and the page entries as they are, so both are still zero in
// a fresh record.
void WinDriverDmaRecord::setRequest(void* buffer, uint32_t bytes, uint32_t pages, uint32_t options, uint32_t card)
{
    hostAddress = buffer;
    setWord(kUserAddress, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer)));
    setWord(kByteCount, bytes);
    setWord(kOptions, options);
    setWord(kPageCount, pages);
    setWord(kCardHandle, card);
}

uint32_t sendDmaRequest(void* kernelHandle, uint32_t code, WinDriverDmaRecord& record)
{
    // The kit is held in a local until the request has returned.
    const auto kit = HwDriverLibrary::instance().kit();
    if (!kernelHandle || !kit)
        return 0xFFFFFFFF;
    uint32_t status = kNoStatus;
    status = kit->controlRequest(reinterpret_cast<uintptr_t>(kernelHandle), code, record.bytes(), record.size(),
                                 record.hostAddress);
    return status;
}

} // namespace kvz
