#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace simulators {

// Bus addresses of consecutive 4 KiB pages: pages × 4096 bytes from busAddress.
struct PciPageRun {
    uint64_t busAddress = 0;
    uint32_t pages = 0;
};

// How the kernel driver places the pages of the caller buffers it locks.
struct PciPagePlan {
    // The pages of every lock, in buffer order, take these addresses; pages
    // beyond the runs get fresh contiguous addresses below 4 GiB.
    std::vector<PciPageRun> runs;
    // Non-zero: at most this many pieces are reported, as a kernel that
    // pinned fewer pages than asked.
    uint32_t maxPieces = 0;
    // Non-zero: locks of caller buffers are refused with this status.
    uint32_t refusal = 0;
    // Kernel buffers still granted; later ones are refused, as by a kernel
    // out of memory below 4 GiB.
    uint32_t kernelBuffers = 0xFFFFFFFF;
};

// One DMA request as the kernel driver received it.
struct PciDmaRequest {
    uint32_t code = 0;
    size_t size = 0;
    uint32_t bytes = 0;
    uint32_t options = 0;
    uint32_t pages = 0;
    uint32_t card = 0;
};

// The kernel driver's DMA services: locking caller buffers (pinned with
// mlock where the system allows), 1 MiB kernel buffers below 4 GiB, and the
// map from bus addresses to host memory through which the simulated bridge
// reaches the locked memory. It decodes the records in both layouts (the
// 32-bit-kernel codes and those 0x1000 higher) on its own, apart from the
// driver, so a layout fault on either side shows.
class PciSimulatedKernel {
public:
    static constexpr uint32_t kDmaLock = 0x953826fb;
    static constexpr uint32_t kDmaUnlock = 0x9538240b;
    static constexpr uint32_t kWideCodes = 0x1000;
    static constexpr uint32_t kPageSize = 4096;
    static constexpr uint32_t kKernelBufferSize = 0x100000;
    static constexpr uint32_t kOptionKernelBuffer = 1;
    static constexpr uint32_t kOptionHighPages = 0x80;
    // The status of a request the kernel driver does not know: nothing is written.
    static constexpr uint32_t kNoStatus = 0x20000000;

    PciSimulatedKernel() = default;
    ~PciSimulatedKernel();
    PciSimulatedKernel(const PciSimulatedKernel&) = delete;
    PciSimulatedKernel& operator=(const PciSimulatedKernel&) = delete;

    // A DMA lock or unlock request; other codes answer kNoStatus.
    uint32_t request(uint32_t code, void* record, size_t size, void*& hostAddress);

    void setPagePlan(PciPagePlan plan);
    // The next unlock is refused with this status (0: none).
    void refuseNextUnlock(uint32_t status);

    // The host bytes behind [bus, bus + length) when all of them lie in
    // one locked page, else null.
    unsigned char* hostBytes(uint64_t bus, uint32_t length) const;
    // Copies from or into [bus, bus + length) within one locked page, under
    // the map's lock: an unlock on another thread cannot free the memory
    // mid-copy. False, copying nothing, outside locked memory.
    bool readBytes(uint64_t bus, unsigned char* out, uint32_t length) const;
    bool writeBytes(uint64_t bus, const unsigned char* bytes, uint32_t length) const;

    size_t locksHeld() const;
    uint32_t locksMade() const;
    uint32_t unlocksDone() const;
    // Unlocks of a handle that is not (or no longer) locked.
    uint32_t strayUnlocks() const;
    std::vector<PciDmaRequest> requests() const;

private:
    struct PageMapping {
        unsigned char* host = nullptr; // host address of byte `from` of the page
        uint32_t from = 0;             // bytes of the page that belong to the lock
        uint32_t to = 0;
    };
    struct Lock {
        std::vector<uint64_t> busPages;
        unsigned char* pinned = nullptr;
        size_t pinnedLength = 0;
        std::unique_ptr<unsigned char[], void (*)(unsigned char*)> kernelBuffer{nullptr, nullptr};
    };
    struct Piece {
        uint64_t bus;
        uint32_t length;
    };

    unsigned char* hostBytesLocked(uint64_t bus, uint32_t length) const;
    static void publish(unsigned char* host, const unsigned char* bytes, uint32_t length);
    uint32_t lock(bool wide, unsigned char* record, size_t size, void*& hostAddress);
    uint32_t unlock(bool wide, const unsigned char* record, size_t size);
    std::vector<Piece> placeCallerBuffer(unsigned char* buffer, uint32_t bytes);
    uint64_t freshPages(uint32_t pages);
    void map(Lock& lock, unsigned char* host, const std::vector<Piece>& pieces);
    void forget(Lock& lock);

    mutable std::mutex mutex_;
    PciPagePlan plan_;
    uint32_t unlockRefusal_ = 0;
    std::unordered_map<uint64_t, PageMapping> busMap_;
    std::map<uint32_t, Lock> locks_;
    std::vector<PciDmaRequest> requests_;
    uint32_t nextHandle_ = 1;
    uint64_t nextBus_ = 0x10000000;
    uint32_t locksMade_ = 0;
    uint32_t unlocksDone_ = 0;
    uint32_t strayUnlocks_ = 0;
};

} // namespace simulators
