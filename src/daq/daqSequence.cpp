// Sequence programming, run and stop.

#include "daq/DaqLibrary.h"
#include "daq/DeviceHealth.h"
#include "daq/ReceiveBoards.h"
#include "daq/SequenceLayout.h"
#include "daq/daq.h"

#include <chrono>
#include <string>

using daq::DaqLibrary;
using daq::DaqSlot;
using daq::kTargetAllBoards;
using daq::kTargetMain;
using std::chrono::milliseconds;

namespace {

constexpr uint32_t kStartControl = 0x106;
constexpr uint32_t kStartGate = 5;
constexpr uint8_t kConfigReset = 8;
constexpr uint8_t kConfigTimeouts = 16;
constexpr uint8_t kConfigMemoryOwner = 32;
constexpr uint8_t kOwnerGain = 6;
constexpr uint8_t kOwnerSequence = 9;
constexpr uint8_t kOwnerRelease = 5;
constexpr uint8_t kStatusConfig = 34;
constexpr uint8_t kSequenceBusy = 0x02;
constexpr int kBusyReads = 10;
constexpr int32_t kGainScale10 = 1969;
constexpr int32_t kGainScale11 = 1599;

void pause2ms()
{
    DaqLibrary::instance().pause(milliseconds(2));
}

bool mainWrite(daq::DaqDevice& d, uint32_t address, uint32_t value, const char* text)
{
    return DaqLibrary::instance().check(d.registerWrite(kTargetMain, address, value), text);
}

bool allBoardsByte(daq::DaqDevice& d, uint32_t address, uint8_t value, const char* text)
{
    return DaqLibrary::instance().check(d.registerWriteByte(kTargetAllBoards, address, value), text);
}

bool configWrite(daq::DaqDevice& d, uint8_t reg, uint8_t value, const char* text)
{
    return DaqLibrary::instance().check(d.configWrite(reg, value), text);
}

// Hold the start and forbid it, as every programming and start begins.
bool holdStart(DaqSlot& slot)
{
    return mainWrite(slot.device, kStartControl, slot.startMode | 2u, " could not deassert start") &&
           mainWrite(slot.device, kStartGate, 0, " could not deassert AllowToStart_SW");
}

bool softReset(DaqSlot& slot)
{
    if (!configWrite(slot.device, kConfigReset, slot.resetBase, " could not assert soft reset"))
        return false;
    pause2ms();
    if (!configWrite(slot.device, kConfigReset, slot.resetBase | 0x10, " could not deassert soft reset"))
        return false;
    pause2ms();
    return true;
}

// The main FPGA takes the new sequence on a pulse of its manual-load bit.
bool manualLoad(daq::DaqDevice& d)
{
    return mainWrite(d, kStartGate, 0, " could not reset the V5 Manual Load") &&
           mainWrite(d, kStartGate, 1, " could not set the V5 Manual Load") &&
           mainWrite(d, kStartGate, 0, " could not reset the V5 Manual Load");
}

// A board status read whose failure replaces the last-error text.
bool boardStatus(daq::DaqDevice& d, int board, uint32_t address, const char* readText, const char* badText,
                 bool (*good)(uint32_t))
{
    uint32_t value = 0;
    DaqLibrary& lib = DaqLibrary::instance();
    if (!d.registerRead(daq::ReceiveBoards::target(board), address, value)) {
        lib.setError(readText + std::to_string(board));
        return false;
    }
    if (!good(value)) {
        lib.setError(badText + std::to_string(board));
        return false;
    }
    return true;
}

bool resetBoards(DaqSlot& slot, const daq::SequenceLayout& layout)
{
    daq::DaqDevice& d = slot.device;
    DaqLibrary& lib = DaqLibrary::instance();
    for (int b = 0; b < 4; ++b) {
        const uint8_t t = daq::ReceiveBoards::target(b);
        if (!lib.check(d.registerWriteByte(t, 17, 1), " could not reset RX board DCM") ||
            !lib.check(d.registerWriteByte(t, 17, 0), " could not unreset RX board DCM"))
            return false;
    }
    pause2ms();
    for (int b = 0; b < 4; ++b) {
        if (layout.boards[static_cast<size_t>(b)].mask != 0 &&
            !boardStatus(d, b, 16, "could not read PLL lock status for RX board ",
                         "RX board PLL/DCM did not lock for RX board ", [](uint32_t v) { return (v & 0xF) == 0xF; }))
            return false;
    }
    if (!lib.check(d.control(0), " could not reset FPGA"))
        return false;
    pause2ms();
    if (!lib.check(d.control(6), " could not unreset RX FPGA"))
        return false;
    pause2ms();
    return softReset(slot) && lib.check(d.control(5), " could not reset RX FPGA") &&
           lib.check(d.control(6), " could not unreset RX FPGA");
}

bool checkMemories(DaqSlot& slot, const daq::SequenceLayout& layout)
{
    for (int b = 0; b < 4; ++b) {
        if (layout.boards[static_cast<size_t>(b)].mask != 0 &&
            !boardStatus(slot.device, b, 7, "could not read DDR2 status for RX board ",
                         "DDR2 initialization failed for RX board ", [](uint32_t v) { return (v & 1) != 0; }))
            return false;
    }
    return true;
}

bool programLineTiming(DaqSlot& slot, const DaqSequenceParams& p, const daq::SequenceLayout& layout, bool v10)
{
    daq::DaqDevice& d = slot.device;
    DaqLibrary& lib = DaqLibrary::instance();
    if (!configWrite(d, kConfigTimeouts, 1, " could not turn off USB timeout") ||
        !mainWrite(d, 0, static_cast<uint32_t>(p.biasCurrent) | 8u, " could not initialize TR switch control reg") ||
        !mainWrite(d, 0x105, static_cast<uint32_t>(layout.lineClocks), " could not initialize line duration"))
        return false;
    for (uint32_t b = 0; b < 4; ++b) {
        if (!mainWrite(d, 16 + b, layout.boards[b].activeCount, " could not set active channel count"))
            return false;
    }
    for (uint32_t b = 0; b < 4; ++b) {
        if (!mainWrite(d, 20 + b, layout.boards[b].mask, " could not set channel map"))
            return false;
    }
    if (!mainWrite(d, 0x100, 0, " could not initialize Hardware Test") ||
        !lib.check(d.registerWriteByte(kTargetMain, 0x21, 0), " could not initialize TGC DAC select") ||
        !mainWrite(d, 0x20, 0, " could not initialize TGC Manual Mode"))
        return false;
    if (p.tgcManual != 0) {
        const int32_t level = static_cast<int32_t>(int64_t{p.tgcLevel} * (v10 ? kGainScale10 : kGainScale11) / 100);
        const uint32_t word = static_cast<uint32_t>(level) << 18;
        if (!lib.check(d.registerWrite(kTargetMain, 0x20, word | 2) && d.registerWrite(kTargetMain, 0x20, word | 3),
                       " could not initialize TGC Manual Mode"))
            return false;
    }
    return allBoardsByte(d, 5, p.freeRun != 0 ? 0x80 : 0, " could not initialize Operating Mode") &&
           allBoardsByte(d, 0x109, static_cast<uint8_t>(p.divisor), " could not initialize DDR2 Max Capcity") &&
           allBoardsByte(d, 0x10A, p.hpfBypass != 0 ? 1 : 0, " could not initialize Use Highpass") &&
           allBoardsByte(d, 0x10B, v10 ? 1 : 0, " could not initialize Use Internal/External Start Signal") &&
           allBoardsByte(d, 15, 0, " could not initialize DDR2TestCmd") &&
           allBoardsByte(d, 0x702, 64, " could not initialize DecimFactorReg");
}

bool waitSequenceLoaded(daq::DaqDevice& d)
{
    DaqLibrary& lib = DaqLibrary::instance();
    for (int read = 0; read < kBusyReads; ++read) {
        pause2ms();
        uint8_t status = 0;
        if (!lib.check(d.statusByte(kStatusConfig, status), " could not read the status register"))
            return false;
        if ((status & kSequenceBusy) == 0)
            return true;
    }
    return lib.check(false, " Timed out while V5 local was busy");
}

bool writeMemories(DaqSlot& slot, const daq::SequenceLayout& layout)
{
    daq::DaqDevice& d = slot.device;
    DaqLibrary& lib = DaqLibrary::instance();
    const std::vector<uint8_t> gains = layout.gainTable(slot.tgcX, slot.tgcY);
    if (!configWrite(d, kConfigMemoryOwner, kOwnerGain, " could not set USB gains control of the TGC SRAM") ||
        !lib.check(d.blockWrite(daq::kTargetGainMemory, 0, gains.data(), gains.size()), " could not write TGC data") ||
        !configWrite(d, kConfigMemoryOwner, kOwnerRelease, " could not release control of the TGC SRAM") ||
        !configWrite(d, kConfigMemoryOwner, kOwnerSequence, " could not set USB gains control of the SEQ SRAM"))
        return false;
    const std::vector<uint8_t> table = layout.sequenceTable();
    if (!lib.check(table.size() == daq::SequenceLayout::kTableSize, " could not format the rayline table") ||
        !lib.check(d.blockWrite(daq::kTargetSequenceMemory, 0, table.data(), table.size()),
                   " could not write the rayline table"))
        return false;
    return waitSequenceLoaded(d) &&
           configWrite(d, kConfigMemoryOwner, kOwnerRelease, " could not release control of the SEQ SRAM");
}

bool programFrontEnds(DaqSlot& slot, const DaqSequenceParams& p)
{
    const daq::SequenceLayout::FrontEndCodes codes = daq::SequenceLayout::frontEndCodes(p);
    daq::ReceiveBoards boards(slot.device, DaqLibrary::instance());
    DaqLibrary& lib = DaqLibrary::instance();
    const int all = daq::ReceiveBoards::kAll;
    for (int b = 0; b < 4; ++b) {
        if (!lib.check(boards.serialWrite(b, all, 0x0F, codes.antiAlias),
                       "could not program Flex Channel Input Anti Aliasing Filters") ||
            !lib.check(boards.serialWrite(b, all, 0x2B, codes.highPass | 0x40),
                       "could not program Flex Filter Input High Pass Filters") ||
            !lib.check(boards.serialWrite(b, all, 0x11, codes.pga | codes.lna), " could not program Flex/PGA/LNA ") ||
            !lib.check(boards.serialWrite(b, all, 0xFF, 0x01), " could not latch in data"))
            return false;
    }
    return true;
}

// Refusals that come before anything is sent to the box.
bool acceptable(DaqSlot& slot, const DaqRaylineParams& r, const daq::SequenceLayout& layout)
{
    DaqLibrary& lib = DaqLibrary::instance();
    if (!daq::SequenceLayout::timingFits(r)) {
        lib.setError("Line duration is too short for number of samples specified");
        return false;
    }
    return lib.check(layout.gainTableFits(), " Line duration is too short for the time-gain table") &&
           lib.check(daq::DeviceHealth::versionOf(slot.device.productId()) != daq::DeviceHealth::Version::Other,
                     " Unknown box version");
}

} // namespace

extern "C" {

int32_t daqProgramSequence(const DaqSequenceParams* sequence, const DaqRaylineParams* rayline, int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot || !sequence || !rayline || !rayline->channelMasks || !daqIsInitialized(device) || slot->running)
        return 0;
    const DaqSequenceParams& p = *sequence;
    const daq::SequenceLayout layout(*rayline);
    if (!acceptable(*slot, *rayline, layout))
        return 0;
    const bool v10 = daq::DeviceHealth::versionOf(slot->device.productId()) == daq::DeviceHealth::Version::V1_0;
    slot->samplesPerLine = rayline->numSamples;
    slot->divisor = static_cast<uint8_t>(p.divisor);
    for (size_t b = 0; b < 4; ++b)
        slot->channelMasks[b] = rayline->channelMasks[b];
    slot->startMode = p.startSelect != 0 ? 0 : 4;
    slot->resetBase = p.resetSelect != 0 ? 1 : 0;

    daq::DaqDevice& d = slot->device;
    if (!holdStart(*slot))
        return 0;
    pause2ms();
    if (!resetBoards(*slot, layout))
        return 0;
    daq::ReceiveBoards boards(d, lib);
    if (!lib.check(boards.initFrontEnds(daq::ReceiveBoards::kAllBoards, slot->use80),
                   " Programming RX Phase Alignment Failed"))
        return 0;
    pause2ms();
    if (!checkMemories(*slot, layout) || !programLineTiming(*slot, p, layout, v10) || !writeMemories(*slot, layout) ||
        !programFrontEnds(*slot, p) || !manualLoad(d))
        return 0;
    lib.clearError();
    slot->programmed = 1;
    slot->freeRun = p.freeRun;
    return 1;
}

int32_t daqRun(int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot || (slot->monitor && slot->monitor->isCurrentThread()))
        return 0;
    if (!slot->monitor)
        slot->monitor = std::make_unique<daq::DaqMonitor>(slot->device, slot->callback, slot->user, &slot->running);
    else
        slot->monitor->wait();
    if (!daqIsInitialized(device) || !slot->programmed || slot->running)
        return 0;
    daq::DaqDevice& d = slot->device;
    if (!holdStart(*slot) || !softReset(*slot) || !manualLoad(d))
        return 0;
    pause2ms();
    if (!mainWrite(d, kStartControl, slot->startMode | 1u, " could not reassert the start signal") ||
        !mainWrite(d, kStartGate, 2, " could not deassert AllowToStart_SW"))
        return 0;
    daqSetLEDs(1, device);
    lib.clearError();
    slot->running = 1;
    slot->monitor->configure(slot->channelMasks, slot->freeRun != 0);
    slot->monitor->start();
    return 1;
}

int32_t daqStop(int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot)
        return 0;
    if (!slot->running)
        return lib.check(false, " daq is already in stopped") ? 1 : 0;
    daq::DaqDevice& d = slot->device;
    if (!mainWrite(d, kStartControl, slot->startMode | 2u, " could not deassert V5REG start signal") ||
        !mainWrite(d, kStartGate, 0, " could not deassert AllowToStart_SW") ||
        !allBoardsByte(d, 5, 0xA0, " could not issue RX stop signal") ||
        !allBoardsByte(d, 5, 0x80, " could deassert RX stop signal"))
        return 0;
    daqSetLEDs(3, device);
    lib.clearError();
    slot->running = 0;
    return 1;
}

}  // extern "C"
