#pragma once

#include "hwdriver/DriverExports.h"
#include "hwdriver/KvzDriver_v4.h"
#include "hwdriver/Releaser.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace driverBuild = kvz::KVZ_DRIVER_NAMESPACE;

// What tests reach of a driver's protected state, whatever its generation.
class DriverAccess {
public:
    virtual void setCwBit(int bit) = 0;
    virtual int controlShadow() const = 0;
    virtual void selectBusDevice(int bus, int device) = 0;
    virtual std::pair<int, int> levelIndices() const = 0;
    virtual void setRxConfiguration(int value) = 0;
    virtual void setRxFirmwareId(int value) = 0;

protected:
    ~DriverAccess() = default;
};

// A driver of one generation with its protected primitives reachable.
template <typename Base>
class Exposed : public Base, public DriverAccess {
public:
    using Base::error;
    void setCwBit(int bit) override { this->m_cwBit = bit; }
    int controlShadow() const override { return this->m_control; }
    void selectBusDevice(int bus, int device) override { this->selectDevice(bus, device); }
    std::pair<int, int> levelIndices() const override { return {this->m_plusLevelIndex, this->m_minusLevelIndex}; }
    void setRxConfiguration(int value) override { this->m_rxConfiguration = value; }
    void setRxFirmwareId(int value) override { this->m_rxFirmwareId = value; }
};

// The first generation is never created by the library: its firmware
// loading lives in the second.
class FirstGeneration : public KvzDriver_v1 {
public:
    bool loadPciFirmware() override { return false; }
    bool loadBoardFirmware(bool, bool, bool) override { return false; }
};

// Every test gets a fresh kit with wait scale 0 and leaves a fresh, empty kit
// and no open card behind.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { driverBuild::configure(kit, 0.0); }

    void TearDown() override
    {
        for (auto& driver : drivers)
            driver->closeHW();
        drivers.clear();
        EXPECT_EQ(kit->openCards(), 0u);
        driverBuild::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    }

    // Generation 1 to 4; the driver lives until the test ends.
    KvzDriver& make(int generation)
    {
        KvzDriver* driver = nullptr;
        switch (generation) {
        case 1: driver = new Exposed<FirstGeneration>(); break;
        case 2: driver = new Exposed<KvzDriver_v2>(); break;
        case 3: driver = new Exposed<KvzDriver_v3>(); break;
        default: driver = new Exposed<KvzDriver_v4>(); break;
        }
        drivers.emplace_back(driver);
        return *driver;
    }

    std::shared_ptr<simulators::PciSimulatedBoard> plug(int generation, bool autoRun = false)
    {
        return kit->plug(simulators::PciSimulatedBoardConfig{.generation = generation, .autoRun = autoRun});
    }

    // A driver with its card open (InitHW (false)) and a clean trace.
    KvzDriver& open(int generation, int pciVersion = 3, bool autoRun = false)
    {
        return open({.generation = generation, .pciVersion = pciVersion, .autoRun = autoRun});
    }

    // The same for a board as configured; the driver is told its versions.
    KvzDriver& open(const simulators::PciSimulatedBoardConfig& config)
    {
        board = kit->plug(config);
        KvzDriver& driver = make(config.generation);
        driver.setHardwareConfig(config.pciVersion, config.moduleVersion, 64);
        EXPECT_TRUE(driver.InitHW(false));
        board->clearTrace();
        return driver;
    }

    KvzDriver& openModule(int generation, int moduleVersion)
    {
        return open({.generation = generation, .moduleVersion = moduleVersion});
    }

    // Closes the driver and unplugs its board, for tests that go through
    // several boards.
    void unplug(KvzDriver& driver)
    {
        driver.closeHW();
        kit->unplug(board);
    }

    static DriverAccess& access(KvzDriver& driver) { return dynamic_cast<DriverAccess&>(driver); }

    std::shared_ptr<simulators::PciSimulatedKit> kit = std::make_shared<simulators::PciSimulatedKit>();
    std::shared_ptr<simulators::PciSimulatedBoard> board;
    std::vector<kvz::Released<KvzDriverBase>> drivers;
};

// The trace in short texts:
//   "rd 6C" / "wr 6C=40000000"  bridge register read / write
//   "prog=0", "sel FFFFFFFD"     program and select register writes
//   "dev 2.1"                    device select through register 0
//   "r11=4", "r8?"               register write (number in decimal, value in hex) / read
//   "mem FFFFFFFE@0 n=131072"    word area write under another selection
//   "memrd FFFFFFFE@0 n=1"       word area read
//   "wait 5000"                  a wait, in microseconds
// The select of the register file before a register access and the
// deselect right after it are left out, so a register write reads as one
// step; every other select stays.
inline std::vector<std::string> steps(const simulators::PciTrace& trace)
{
    using Kind = simulators::PciTraceEntry::Kind;
    std::vector<std::string> out;
    char text[64];
    for (size_t i = 0; i < trace.size(); ++i) {
        const auto& e = trace[i];
        switch (e.kind) {
        case Kind::ConfigRead: std::snprintf(text, sizeof text, "rd %X", e.address); break;
        case Kind::ConfigWrite: std::snprintf(text, sizeof text, "wr %X=%X", e.address, e.value); break;
        case Kind::Program: std::snprintf(text, sizeof text, "prog=%X", e.value); break;
        case Kind::Select: {
            const bool registerSelect = e.value == 0xFFFFFF7F;
            const bool deselectAfterRegister =
                e.value == 0xFFFFFFFF && i >= 2
                && (trace[i - 1].kind == Kind::RegisterWrite || trace[i - 1].kind == Kind::RegisterRead
                    || trace[i - 1].kind == Kind::DeviceSelect)
                && trace[i - 2].kind == Kind::Select && trace[i - 2].value == 0xFFFFFF7F;
            if (registerSelect || deselectAfterRegister)
                continue;
            std::snprintf(text, sizeof text, "sel %X", e.value);
            break;
        }
        case Kind::ConfigPort: std::snprintf(text, sizeof text, "port=%X", e.value); break;
        case Kind::DeviceSelect: std::snprintf(text, sizeof text, "dev %u.%u", e.bus, e.device); break;
        case Kind::RegisterRead: std::snprintf(text, sizeof text, "r%u?", e.address); break;
        case Kind::RegisterWrite: std::snprintf(text, sizeof text, "r%u=%X", e.address, e.value); break;
        case Kind::MemoryRead:
            std::snprintf(text, sizeof text, "memrd %X@%X n=%u", e.select, e.address, e.count);
            break;
        case Kind::MemoryWrite:
            std::snprintf(text, sizeof text, "mem %X@%X n=%u", e.select, e.address, e.count);
            break;
        case Kind::Wait: std::snprintf(text, sizeof text, "wait %u", e.value); break;
        }
        out.emplace_back(text);
    }
    return out;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bridge reset on a bridge whose CNTRL reads 0 and whose register 0x14
// holds the given value.
inline std::vector<std::string> bridgeResetSteps(uint32_t at14)
{
    char last[32];
    std::snprintf(last, sizeof last, "wr 14=%X", at14 | 0x11);
    return {"rd 6C", "wr 6C=40000000", "wait 5000", "wr 6C=0", "rd 6C", "wr 6C=20000000", "wr 6C=0",
            "wr 0=FC000000", "wr 4=1", "rd 14", last};
}
