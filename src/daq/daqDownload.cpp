// The download of a finished acquisition into channel files.

#include "daq/DaqLibrary.h"
#include "daq/EchoStore.h"
#include "daq/daq.h"

#include <algorithm>
#include <bit>
#include <vector>

using daq::DaqLibrary;
using daq::DaqSlot;

namespace {

constexpr int32_t kUnitBytes = 510;
constexpr size_t kBlockBytes = 512;

// Data units of 510 bytes that one board's memory holds.
uint32_t unitsPerBoard(int32_t divisor)
{
    if (divisor < 0 || divisor > 31)
        return 0;
    return (0x80000000u >> divisor) / 255;
}

// Room for the most samples one channel can get: its board's whole memory
// shared by the board's enabled channels. Every file gets the room of the
// fullest channel, so that reading the same length from each stays inside.
size_t channelFileCapacity(const DaqSlot& slot, const std::array<bool, 4>& used, uint32_t units)
{
    size_t words = 0;
    for (size_t b = 0; b < used.size(); ++b) {
        if (!used[b])
            continue;
        const auto active = static_cast<size_t>(std::popcount(slot.channelMasks[b]));
        words = std::max(words, (size_t{units} * 255 + active - 1) / active);
    }
    return daq::BoardStore::kHeaderSize + 2 * words;
}

struct Download {
    DaqSlot& slot;
    DaqLibrary& lib;
    daq::EchoStore& store;
    std::vector<uint8_t>& buffer;
    uint32_t total;

    // Counts whole blocks, so that reads cut anywhere add up right.
    bool run()
    {
        uint64_t bytes = 0;
        for (;;) {
            uint32_t count = 0;
            if (!lib.check(slot.device.readStream(buffer.data(), count), " could not download data") ||
                !lib.check(store.accept(buffer.data(), count), " could not store data"))
                return false;
            bytes += count;
            const auto received = static_cast<int32_t>(bytes / kBlockBytes);
            if (received >= static_cast<int64_t>(total)) {
                std::array<bool, 4> empty{};
                if (!lib.check(slot.device.buffersEmpty(empty), " could not check if buffers are empty"))
                    return false;
                if (empty[0] && empty[1] && empty[2] && empty[3])
                    return true;
            }
            if (slot.callback)
                slot.callback(slot.user, received, eCallbackDownload);
            if (!slot.downloading)
                return true;
        }
    }
};

} // namespace

extern "C" {

int32_t daqDownload(const char* folder, int32_t blocking, int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot)
        return 0;
    const uint32_t units = unitsPerBoard(slot->divisor);
    std::array<bool, 4> full{};
    if (!lib.check(slot->device.buffersFull(full), " could not check if buffers are full"))
        return 0;
    std::array<bool, 4> used{};
    int boards = 0;
    for (size_t b = 0; b < used.size(); ++b) {
        used[b] = slot->channelMasks[b] != 0 && full[b];
        boards += used[b] ? 1 : 0;
    }
    if (!lib.check(boards > 0, " no data to download"))
        return 0;
    uint32_t blockSize = 0;
    if (!lib.check(slot->device.startStream(slot->divisor, boards, blockSize, blocking != 0),
                   " starting download failed"))
        return 0;
    std::vector<uint8_t> buffer(blockSize);

    const bool memory = slot->transferMode == 1 || slot->transferMode == 2;
    if (memory)
        slot->prepareChannelBuffers(channelFileCapacity(*slot, used, units));
    const std::string disk = slot->transferMode == 1 || !folder ? std::string() : std::string(folder);
    daq::EchoStore store(disk, slot->channelMasks, slot->samplesPerLine, memory ? slot->channelBuffers.get() : nullptr);

    slot->downloading = 1;
    daqSetLEDs(2, device);
    const bool complete = Download{*slot, lib, store, buffer, units * static_cast<uint32_t>(boards)}.run();
    slot->downloading = 0;
    slot->device.stopStream();
    slot->device.drain();
    daqSetLEDs(3, device);
    store.close();
    return complete ? 1 : 0;
}

}  // extern "C"
