#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvz {

// The kernel driver's DMA record: a header, then page entries of 16 bytes
// (physical address, byte count, padding) from offset 32. The fields after
// the kernel address sit 4 bytes further in the 64-bit-kernel layout.
class WinDriverDmaRecord {
public:
    static constexpr uint32_t kMinimumPages = 256;

    // 4128 bytes up to 256 pages, else room for the pages after the header.
    static size_t sizeFor(uint32_t pages);
    // A zeroed record with room for the pages, or null when memory is short.
    static std::unique_ptr<WinDriverDmaRecord> allocate(uint32_t pages);

    size_t size() const { return size_; }
    unsigned char* bytes() { return bytes_.get(); }

    uint32_t handle() const;
    uint32_t byteCount() const;
    uint32_t options() const;
    uint32_t pageCount() const;
    uint64_t pageAddress(uint32_t index) const;
    uint32_t pageLength(uint32_t index) const;
    void setRequest(void* buffer, uint32_t bytes, uint32_t pages, uint32_t options, uint32_t card);

    // The buffer's host address: the record's field holds only its low half
    // on this 64-bit host, so the whole pointer is kept here and travels
    // beside the record in every request.
    void* hostAddress = nullptr;

private:
    WinDriverDmaRecord(std::unique_ptr<unsigned char[]> bytes, size_t size);

    uint32_t word(size_t offset) const;
    void setWord(size_t offset, uint32_t value);

    std::unique_ptr<unsigned char[]> bytes_;
    size_t size_;
};

// A request to the kernel driver on its handle: the status it gives, preset
// so that a request that writes none counts as failed; -1 without a call for
// an invalid handle.
uint32_t sendDmaRequest(void* kernelHandle, uint32_t code, WinDriverDmaRecord& record);

} // namespace kvz
