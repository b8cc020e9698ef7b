/*
 * Turns a buffer, or a request for kernel memory, into a lock object through one request to the
 * kernel driver. Both public entry points work out a page count and options and meet in the
 * four-argument lock, which allocates the record, sends it and passes its ownership on to the lock
 * object. Failures come back as null, after a log entry if the record or the request failed.
 */
#include "hwdriver/WinDriverLocker.h"

#include "hwdriver/DriverBuild.h"
#include "hwdriver/FreeWDDMA.h"
#include "hwdriver/WinDriverLock.h"
#include "sysutil/kvzLogger.h"

#include <new>

namespace kvz {

namespace {

constexpr uint32_t kKernelBufferSize = 0x100000;
constexpr uint32_t kPageShift = 12;

#define KVZ_LOCKER_ERROR kvzLogger::kvzLogHelper(__FILE__, "WinDriverLocker::lock", __LINE__, kvzLogger::LOG_ERROR, 0)

} // namespace

uint32_t getKernelBufferSize()
{
    return kKernelBufferSize;
}

WinDriverLocker::WinDriverLocker(void* kernelHandle, uint32_t cardHandle)
    : kernelHandle_(kernelHandle), cardHandle_(cardHandle)
{
}

Released<IMemoryLock> WinDriverLocker::lock(void* buffer, uint32_t length)
{
    // One page more than the length needs covers a buffer that does not
    // start on a page boundary.
    const uint32_t pages = static_cast<uint32_t>(((uint64_t{length} + 4095) >> kPageShift) + 1);
    // The sum is made in 64 bits because a length near 4 GB would wrap in 32. A length of 4096
    // gives 1 + 1 = 2 pages, 4097 gives 3.
    return lock(buffer, length, pages, DriverBuild::kLockOptions);
}

Released<IMemoryLock> WinDriverLocker::allocateKernelBuffer()
{
    // 0x100000 >> 12 is 256 pages, which still fits the smallest record. The null buffer goes into
    // the request as address 0.
    return lock(nullptr, kKernelBufferSize, kKernelBufferSize >> kPageShift, DriverBuild::kKernelBufferOptions);
}

void WinDriverLocker::release()
{
    // Valid only for a locker created with new, and nothing may touch it afterwards.
    delete this;
}

Released<IMemoryLock> WinDriverLocker::lock(void* buffer, uint32_t bytes, uint32_t pages, uint32_t options)
{
    auto record = WinDriverDmaRecord::allocate(pages);
    if (!record) {
        KVZ_LOCKER_ERROR(L"Unable to allocate DMA memory of size %d", static_cast<int>(WinDriverDmaRecord::sizeFor(pages)));
        return nullptr;
    }
    record->setRequest(buffer, bytes, pages, options, cardHandle_);
    const uint32_t status = sendDmaRequest(kernelHandle_, DriverBuild::kDmaLockCode, *record);
    // One deleter serves both paths: called directly after a failed request, or stored in the
    // shared pointer after a successful one.
    const FreeWDDMA free(kernelHandle_);
    if (status != 0) {
        KVZ_LOCKER_ERROR(L"Unable to lock the DMA memory. errorcode = %d", static_cast<int>(status));
        free(record.release());
        return nullptr;
    }
    // The shared record unlocks itself even when no lock object can be made.
    std::shared_ptr<WinDriverDmaRecord> shared(record.release(), free);
    return Released<IMemoryLock>(new (std::nothrow) WinDriverLock(std::move(shared)));
}

} // namespace kvz
