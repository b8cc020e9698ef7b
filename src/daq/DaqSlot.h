#pragma once

#include "daq/DaqDevice.h"
#include "daq/DaqMonitor.h"
#include "daq/daq.h"
#include "daq/virtualFILE.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace daq {

// The library's state for one of the four device indices.
struct DaqSlot {
    static constexpr size_t kBoards = 4;
    static constexpr size_t kChannelsPerBoard = 32;
    static constexpr size_t kChannels = kBoards * kChannelsPerBoard;
    using ChannelBuffers = std::array<virtualFILE, kChannels>;

    DaqSlot() { device.setSlotFlags(&startMode, &initializing); }
    DaqSlot(const DaqSlot&) = delete;
    DaqSlot& operator=(const DaqSlot&) = delete;

    // Creates the 128 in-memory channel files, or gives the existing ones the
    // capacity (keeping them when it is unchanged).
    void prepareChannelBuffers(size_t capacity);
    void releaseChannelBuffers() { channelBuffers.reset(); }

    DaqDevice device;
    // Flags read by other threads between transfers.
    std::atomic<uint8_t> programmed{0};
    std::atomic<uint8_t> initializing{0};
    std::atomic<uint8_t> downloading{0};
    std::atomic<uint8_t> running{0};
    std::atomic<uint8_t> startMode{0};
    uint8_t use80 = 0;
    int32_t samplesPerLine = 0;
    int32_t divisor = 0;
    std::array<uint32_t, kBoards> channelMasks{};
    int32_t freeRun = 0;
    uint8_t resetBase = 0;
    DaqCallback callback = nullptr;
    void* user = nullptr;
    std::array<float, 4> sensorReadings{};
    std::array<float, 28> monitorValues{};
    std::array<float, 3> tgcX{};
    std::array<float, 3> tgcY{};
    int32_t transferMode = 0;
    std::unique_ptr<ChannelBuffers> channelBuffers;
    // Last, so that its thread is joined before the rest of the slot goes.
    std::unique_ptr<DaqMonitor> monitor;
};

} // namespace daq
