#pragma once

#include "daq/DaqDriver.h"
#include "daq/DaqLibrary.h"
#include "daq/daq.h"
#include "simulators/UsbSimulatedBox.h"
#include "simulators/UsbSimulatedKit.h"
#include "platform/ScratchFolder.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace daqtest {

using Bytes = std::vector<uint8_t>;
using Box = platform::UsbSimulatedBox;
using namespace std::chrono_literals;

// Long enough for the kit's thread to report a box under the sanitizers,
// short enough to keep the suite quick.
inline constexpr std::chrono::milliseconds kSettle{100};

// One Intel HEX record with its checksum.
inline std::string hexRecord(uint8_t type, uint16_t address, const Bytes& data)
{
    char text[16];
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    std::string line = text;
    for (const uint8_t b : data) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text + "\n";
}

inline std::string hexEnd()
{
    return ":00000001FF\n";
}

inline Bytes pattern(size_t n, uint8_t seed = 1)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

using TempDir = ScratchFolder;

// A driver opened on a kit that holds a simulated box with firmware, both
// FPGAs configured.
struct BoxBench {
    explicit BoxBench(Box::Version version = Box::Version::V1_0)
        : kit(std::make_shared<platform::UsbSimulatedKit>()), box(std::make_shared<Box>(version, true))
    {
        box->configureAll();
        kit->plug(box);
        driver = std::make_unique<daq::DaqDriver>(kit, kSettle);
        EXPECT_EQ(driver->open(""), 0u);
        EXPECT_EQ(driver->count(), 1);
        box->clearRecord();
    }

    daq::DaqDevice device() const { return driver->device(0); }
    // Gives a box memory to USB writes (6: time-gain, 9: sequence).
    void giveMemory(uint8_t owner)
    {
        EXPECT_TRUE(device().configWrite(32, owner));
        box->clearRecord();
    }
    std::vector<Bytes> commands() const { return box->written(0x01); }

    std::shared_ptr<platform::UsbSimulatedKit> kit;
    std::shared_ptr<Box> box;
    std::unique_ptr<daq::DaqDriver> driver;
};

// Polls a condition that has no event of its own.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = kvztest::kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace daqtest

namespace daqtest {

// The daq library on a simulated kit with one box, its settling waits cut
// to nothing. Every test leaves the library as it found it: monitors joined,
// driver closed.
class LibraryTest : public ::testing::Test {
protected:
    void startLibrary(Box::Version version = Box::Version::V1_0, bool configured = true)
    {
        daq::DaqLibrary::instance().configure(kit, kSettle, 0.0);
        box = std::make_shared<Box>(version, true);
        if (configured)
            box->configureAll();
        kit->plug(box);
        ASSERT_EQ(daqDriverInit(), 1);
        box->clearRecord();
    }
    void TearDown() override { daq::DaqLibrary::instance().configure(std::make_shared<platform::UsbSimulatedKit>()); }

    static std::string lastError() { return daq::DaqLibrary::instance().lastError(); }
    static daq::DaqSlot& slot() { return *daq::DaqLibrary::instance().slot(0); }

    // Register writes (target, address, value) in the order sent; byte
    // writes carry their one byte.
    std::vector<std::array<uint32_t, 3>> registerWrites() const
    {
        std::vector<std::array<uint32_t, 3>> writes;
        for (const Bytes& p : box->written(0x01)) {
            if (p.size() != 13 || p[0] != 0x0B)
                continue;
            const uint32_t address = (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
            const uint32_t value =
                (uint32_t{p[9]} << 24) | (uint32_t{p[10]} << 16) | (uint32_t{p[11]} << 8) | p[12];
            writes.push_back({p[8], address, value});
        }
        return writes;
    }

    std::shared_ptr<platform::UsbSimulatedKit> kit = std::make_shared<platform::UsbSimulatedKit>();
    std::shared_ptr<Box> box;
};

// The sequencer's defaults.
inline DaqSequenceParams defaultSequence()
{
    DaqSequenceParams p{};
    p.freeRun = 0;
    p.divisor = 15;
    p.startSelect = 1;
    p.tgcManual = 1;
    p.tgcLevel = 50;
    p.antiAliasSelect = 3;
    p.lnaGain = 2;
    p.pgaGain = 3;
    p.biasCurrent = 1;
    return p;
}

inline DaqRaylineParams defaultRayline(const uint32_t* masks)
{
    DaqRaylineParams r{};
    r.channelMasks = masks;
    r.lineDuration = 200;
    r.numSamples = 1024;
    r.rxDelay = 6;
    r.sampling = 40;
    return r;
}

} // namespace daqtest
