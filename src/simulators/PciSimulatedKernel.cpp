#include "simulators/PciSimulatedKernel.h"

#include "platform/CheckedByHand.h"
#include "platform/UsbKit.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace simulators {

namespace {

constexpr uint64_t k4GiB = 0x100000000ull;
constexpr size_t kHeaderSize = 32;
constexpr size_t kEntrySize = 16;

uint32_t get32(const unsigned char* at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void put32(unsigned char* at, uint32_t value)
{
    for (unsigned b = 0; b < 4; ++b)
        at[b] = static_cast<unsigned char>(value >> (8 * b));
}

void put64(unsigned char* at, uint64_t value)
{
    put32(at, static_cast<uint32_t>(value));
    put32(at + 4, static_cast<uint32_t>(value >> 32));
}

// Where the fields of a record lie: the 64-bit-kernel layout widens the
// kernel address and moves the fields after it by 4 bytes.
struct Layout {
    size_t kernel, bytes, options, pages, card;
};
constexpr Layout kNarrow{8, 12, 16, 20, 24};
constexpr Layout kWide{8, 16, 20, 24, 28};

} // namespace

PciSimulatedKernel::~PciSimulatedKernel()
{
    for (auto& [handle, lock] : locks_)
        forget(lock);
}

uint32_t PciSimulatedKernel::request(uint32_t code, void* record, size_t size, void*& hostAddress)
{
    const bool wide = code == kDmaLock + kWideCodes || code == kDmaUnlock + kWideCodes;
    const uint32_t base = wide ? code - kWideCodes : code;
    if (base != kDmaLock && base != kDmaUnlock)
        return kNoStatus;
    if (!record || size < kHeaderSize)
        return platform::kUsbInvalidParameter;
    auto* bytes = static_cast<unsigned char*>(record);
    const Layout& at = wide ? kWide : kNarrow;
    std::lock_guard guard(mutex_);
    requests_.push_back({code, size, get32(bytes + at.bytes), get32(bytes + at.options), get32(bytes + at.pages),
                         get32(bytes + at.card)});
    return base == kDmaLock ? lock(wide, bytes, size, hostAddress) : unlock(wide, bytes, size);
}

uint32_t PciSimulatedKernel::lock(bool wide, unsigned char* record, size_t size, void*& hostAddress)
{
    const Layout& at = wide ? kWide : kNarrow;
    const uint32_t bytes = get32(record + at.bytes);
    const uint32_t options = get32(record + at.options);
    const uint32_t capacity = get32(record + at.pages);
    if (capacity == 0 || kHeaderSize + size_t{capacity} * kEntrySize > size || bytes == 0)
        return platform::kUsbInvalidParameter;

    Lock lock;
    std::vector<Piece> pieces;
    unsigned char* host = nullptr;
    if (options & kOptionKernelBuffer) {
        if (bytes != kKernelBufferSize)
            return platform::kUsbInvalidParameter;
        if (plan_.kernelBuffers == 0)
            return platform::kUsbInsufficientResources;
        --plan_.kernelBuffers;
        host = static_cast<unsigned char*>(std::aligned_alloc(kPageSize, kKernelBufferSize));
        if (!host)
            return platform::kUsbInsufficientResources;
        std::memset(host, 0, kKernelBufferSize);
        lock.kernelBuffer = {host, [](unsigned char* p) { std::free(p); }};
        pieces.push_back({freshPages(kKernelBufferSize / kPageSize), kKernelBufferSize});
    } else {
        if (plan_.refusal)
            return plan_.refusal;
        host = static_cast<unsigned char*>(hostAddress);
        if (!host)
            return platform::kUsbInvalidParameter;
        pieces = placeCallerBuffer(host, bytes);
        if (plan_.maxPieces && pieces.size() > plan_.maxPieces)
            pieces.resize(plan_.maxPieces);
    }
    if (pieces.size() > capacity)
        pieces.resize(capacity);
    const bool high = std::any_of(pieces.begin(), pieces.end(),
                                  [](const Piece& p) { return p.bus + p.length > k4GiB; });
    if (high && !(options & kOptionHighPages))
        return platform::kUsbInvalidParameter;

    if (!lock.kernelBuffer) {
        const auto start = reinterpret_cast<uintptr_t>(host) & ~uintptr_t{kPageSize - 1};
        const auto end = reinterpret_cast<uintptr_t>(host) + bytes;
        lock.pinnedLength = end - start;
        lock.pinned = reinterpret_cast<unsigned char*>(start);
        // Pinning needs a locked-memory allowance some accounts lack; the
        // bus map works all the same.
        if (mlock(lock.pinned, lock.pinnedLength) != 0)
            lock.pinned = nullptr;
    }
    map(lock, host, pieces);

    const uint32_t handle = nextHandle_++;
    put32(record, handle);
    put32(record + 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host)));
    if (wide)
        put64(record + at.kernel, pieces.front().bus);
    else
        put32(record + at.kernel, static_cast<uint32_t>(pieces.front().bus));
    put32(record + at.pages, static_cast<uint32_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
        unsigned char* entry = record + kHeaderSize + i * kEntrySize;
        put64(entry, pieces[i].bus);
        put32(entry + 8, pieces[i].length);
        put32(entry + 12, 0);
    }
    hostAddress = host;
    locks_.emplace(handle, std::move(lock));
    ++locksMade_;
    return platform::kUsbSuccess;
}

uint32_t PciSimulatedKernel::unlock(bool, const unsigned char* record, size_t)
{
    if (unlockRefusal_) {
        const uint32_t status = unlockRefusal_;
        unlockRefusal_ = 0;
        return status;
    }
    const uint32_t handle = get32(record);
    // The driver frees a refused lock's record through an unlock as well:
    // handle 0 names no lock and there is nothing to undo.
    if (handle == 0)
        return platform::kUsbSuccess;
    const auto found = locks_.find(handle);
    if (found == locks_.end()) {
        ++strayUnlocks_;
        return platform::kUsbInvalidParameter;
    }
    forget(found->second);
    locks_.erase(found);
    ++unlocksDone_;
    return platform::kUsbSuccess;
}

std::vector<PciSimulatedKernel::Piece> PciSimulatedKernel::placeCallerBuffer(unsigned char* buffer, uint32_t bytes)
{
    const auto first = reinterpret_cast<uintptr_t>(buffer);
    const auto end = first + bytes;
    const uintptr_t firstPage = first / kPageSize;
    const size_t pageCount = (end - 1) / kPageSize - firstPage + 1;

    std::vector<uint64_t> pageBus;
    for (const auto& run : plan_.runs)
        for (uint32_t p = 0; p < run.pages && pageBus.size() < pageCount; ++p)
            pageBus.push_back(run.busAddress + uint64_t{p} * kPageSize);
    if (pageBus.size() < pageCount) {
        const uint64_t fresh = freshPages(static_cast<uint32_t>(pageCount - pageBus.size()));
        for (uint64_t p = 0; pageBus.size() < pageCount; ++p)
            pageBus.push_back(fresh + p * kPageSize);
    }

    std::vector<Piece> pieces;
    for (size_t i = 0; i < pageCount; ++i) {
        const uintptr_t pageStart = (firstPage + i) * kPageSize;
        const uintptr_t from = std::max(first, pageStart);
        const uintptr_t to = std::min(end, pageStart + kPageSize);
        const uint64_t bus = pageBus[i] + (from - pageStart);
        const auto length = static_cast<uint32_t>(to - from);
        if (!pieces.empty() && pieces.back().bus + pieces.back().length == bus)
            pieces.back().length += length;
        else
            pieces.push_back({bus, length});
    }
    return pieces;
}

uint64_t PciSimulatedKernel::freshPages(uint32_t pages)
{
    // A page left free between allocations keeps every lock its own piece.
    const uint64_t span = (uint64_t{pages} + 1) * kPageSize;
    if (nextBus_ + span > k4GiB)
        nextBus_ = 0x10000000;
    const uint64_t start = nextBus_;
    nextBus_ += span;
    return start;
}

void PciSimulatedKernel::map(Lock& lock, unsigned char* host, const std::vector<Piece>& pieces)
{
    for (const auto& piece : pieces) {
        uint64_t bus = piece.bus;
        uint32_t left = piece.length;
        while (left > 0) {
            const uint64_t page = bus & ~uint64_t{kPageSize - 1};
            const auto from = static_cast<uint32_t>(bus - page);
            const uint32_t chunk = std::min(left, kPageSize - from);
            busMap_[page] = {host, from, from + chunk};
            lock.busPages.push_back(page);
            host += chunk;
            bus += chunk;
            left -= chunk;
        }
    }
}

void PciSimulatedKernel::forget(Lock& lock)
{
    for (const uint64_t page : lock.busPages)
        busMap_.erase(page);
    lock.busPages.clear();
    if (lock.pinned)
        munlock(lock.pinned, lock.pinnedLength);
    lock.pinned = nullptr;
    lock.kernelBuffer.reset();
}

unsigned char* PciSimulatedKernel::hostBytesLocked(uint64_t bus, uint32_t length) const
{
    const uint64_t page = bus & ~uint64_t{kPageSize - 1};
    const auto from = static_cast<uint32_t>(bus - page);
    const auto found = busMap_.find(page);
    if (found == busMap_.end() || from < found->second.from || from + length > found->second.to)
        return nullptr;
    return found->second.host + (from - found->second.from);
}

unsigned char* PciSimulatedKernel::hostBytes(uint64_t bus, uint32_t length) const
{
    std::lock_guard guard(mutex_);
    return hostBytesLocked(bus, length);
}

bool PciSimulatedKernel::readBytes(uint64_t bus, unsigned char* out, uint32_t length) const
{
    std::lock_guard guard(mutex_);
    const unsigned char* host = hostBytesLocked(bus, length);
    if (host)
        std::memcpy(out, host, length);
    return host != nullptr;
}

bool PciSimulatedKernel::writeBytes(uint64_t bus, const unsigned char* bytes, uint32_t length) const
{
    std::lock_guard guard(mutex_);
    unsigned char* host = hostBytesLocked(bus, length);
    if (host)
        publish(host, bytes, length);
    return host != nullptr;
}

// The thread checker would check each word's source on its own, an unaligned
// range of four bytes: here the source is told to it once, as one range, and
// each word's store as the atomic store it is. The same bytes are checked.
KVZ_CHECKED_BY_HAND void PciSimulatedKernel::publish(unsigned char* host, const unsigned char* bytes, uint32_t length)
{
    // A device's writes reach host memory in order and a program polls them
    // (a frame's tag tells that the frame before it is complete): each
    // aligned word is stored with release, so that a reader that acquires a
    // word sees every byte the channel wrote before it.
    // Under the thread checker a release copies the storing thread's whole
    // clock, for every word of every frame; there the words are stored
    // relaxed. That takes ordering away and hides nothing: the checked
    // collector reads a slot word by word and leans on no order of the
    // tag's, and any other read that did would be reported.
    uint32_t i = 0;
    for (; i < length && reinterpret_cast<uintptr_t>(host + i) % 4 != 0; ++i)
        host[i] = bytes[i];
#if defined(__SANITIZE_THREAD__)
    __tsan_read_range(bytes, length);
    __tsan_write_range(host, i);
#endif
    for (; i + 4 <= length; i += 4) {
        uint32_t word = 0;
        std::memcpy(&word, bytes + i, 4);
#if defined(__SANITIZE_THREAD__)
        __tsan_atomic32_store(reinterpret_cast<uint32_t*>(host + i), word, 0 /* relaxed */);
#else
        __atomic_store_n(reinterpret_cast<uint32_t*>(host + i), word, __ATOMIC_RELEASE);
#endif
    }
#if defined(__SANITIZE_THREAD__)
    __tsan_write_range(host + i, length - i);
#endif
    for (; i < length; ++i)
        host[i] = bytes[i];
}

void PciSimulatedKernel::setPagePlan(PciPagePlan plan)
{
    std::lock_guard guard(mutex_);
    plan_ = std::move(plan);
}

void PciSimulatedKernel::refuseNextUnlock(uint32_t status)
{
    std::lock_guard guard(mutex_);
    unlockRefusal_ = status;
}

size_t PciSimulatedKernel::locksHeld() const
{
    std::lock_guard guard(mutex_);
    return locks_.size();
}

uint32_t PciSimulatedKernel::locksMade() const
{
    std::lock_guard guard(mutex_);
    return locksMade_;
}

uint32_t PciSimulatedKernel::unlocksDone() const
{
    std::lock_guard guard(mutex_);
    return unlocksDone_;
}

uint32_t PciSimulatedKernel::strayUnlocks() const
{
    std::lock_guard guard(mutex_);
    return strayUnlocks_;
}

std::vector<PciDmaRequest> PciSimulatedKernel::requests() const
{
    std::lock_guard guard(mutex_);
    return requests_;
}

} // namespace simulators
