// Bring-up, probes and health of a box: daqInit and the checks that work
// on a configured box.

#include "daq/BitstreamUpload.h"
#include "daq/DaqLibrary.h"
#include "daq/DeviceHealth.h"
#include "daq/ReceiveBoards.h"
#include "daq/daq.h"

#include <chrono>
#include <ctime>
#include <random>

using daq::DaqLibrary;
using daq::DaqSlot;
using std::chrono::milliseconds;

namespace {

constexpr uint8_t kSpeedReport = 0xB0;
constexpr uint32_t kPanelRegister = 0x107;
constexpr uint32_t kPanelStrobe = 0x80;

bool isFirmwareProduct(uint16_t productId)
{
    return productId == 0x1004 || productId == 0x1006;
}

// The receive boards keep what was written to their probe registers only
// once their FPGAs run.
bool boardsAnswer(daq::DaqDevice& d)
{
    std::minstd_rand random(static_cast<uint32_t>(std::time(nullptr)));
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    for (const uint8_t target : {daq::kTargetBoard0, daq::kTargetBoard1, daq::kTargetBoard2, daq::kTargetBoard3}) {
        for (uint32_t address = 256; address <= 259; ++address) {
            const uint32_t value = byte(random);
            uint32_t back = 0;
            if (!d.registerWrite(target, address, value) || !d.registerRead(target, address, back) || back != value)
                return false;
        }
    }
    return true;
}

bool setPanel(daq::DaqDevice& d, uint32_t state)
{
    if (!d.registerWrite(daq::kTargetMain, kPanelRegister, state | kPanelStrobe))
        return false;
    DaqLibrary::instance().pause(milliseconds(10));
    return d.registerWrite(daq::kTargetMain, kPanelRegister, state);
}

// The main FPGA's clocks and FIFOs after configuration, then the panel.
bool resetMainFpga(DaqLibrary& lib, daq::DaqDevice& d)
{
    return lib.check(d.control(0), " Resetting FPGA Failed") &&
           lib.check(d.control(2), " PCI clock selection Failed") &&
           lib.check(d.control(1) && d.control(2), " Resetting DCM Failed") &&
           lib.check(d.control(3), " Resetting FIFOs Failed") && lib.check(d.control(4), " Unresetting All Failed") &&
           lib.check(d.registerWrite(daq::kTargetMain, 1, 255), " Setting LED Failed");
}

} // namespace

extern "C" {

int32_t daqInit(int32_t use80, int32_t device)
{
    if (!daqIsConnected(device))
        return 0;
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot& slot = *lib.slot(device);
    daq::DaqDevice& d = slot.device;
    slot.sensorReadings.fill(0.0f);
    slot.monitorValues.fill(0.0f);
    d.resetPipes();
    if (daqIsInitialized(device))
        return 1;
    slot.initializing = 1;
    slot.downloading = 0;
    lib.clearError();
    slot.use80 = use80 != 0 ? 1 : 0;

    const uint16_t product = d.productId();
    daq::BitstreamUpload upload(slot, lib);
    if (!lib.check(upload.uploadMain(lib.firmwareFolder() + daq::BitstreamUpload::mainFile(product)),
                   " Uploading Main Bitstream Failed"))
        return 0;
    if (!resetMainFpga(lib, d))
        return 0;
    daqSetLEDs(0, device);
    if (!lib.check(upload.uploadReceive(lib.firmwareFolder() + daq::BitstreamUpload::receiveFile(product, slot.use80)),
                   " Uploading RX FPGA Failed"))
        return 0;
    daqSetLEDs(3, device);
    daq::ReceiveBoards boards(d, lib);
    if (!lib.check(boards.resetClockManagers(), " Resetting RX DCM Failed") ||
        !lib.check(boards.programClocks(daq::ReceiveBoards::kAllBoards, slot.use80), " Programming RX Clock Failed") ||
        !lib.check(boards.initFrontEnds(daq::ReceiveBoards::kAllBoards, slot.use80),
                   " Programming RX Phase Alignment Failed"))
        return 0;
    return 1;
}

int32_t daqIsInitialized(int32_t device)
{
    if (!daqIsConnected(device))
        return 0;
    DaqSlot& slot = *DaqLibrary::instance().slot(device);
    if (slot.running || slot.downloading)
        return 1;
    return boardsAnswer(slot.device) ? 1 : 0;
}

int32_t daqCheckUSB(int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot)
        return 0;
    daq::DaqDevice& d = slot->device;
    if (!isFirmwareProduct(d.productId()))
        return 1;
    std::array<uint8_t, 4> speed{};
    {
        const daq::DaqDevice::ExchangeHold hold = d.holdExchanges();
        if (!lib.check(d.controllerCommand(kSpeedReport, nullptr, 0), " Check USB speed failed") ||
            !lib.check(d.readReply(kSpeedReport, speed.data(), speed.size(), daq::DaqDevice::kReplyTimeoutMs),
                       " Cannot Read the Speed Status"))
            return 0;
    }
    if (!lib.check(speed[3] == 0xBB, " Speed Checking is not read correctly"))
        return 0;
    return lib.check(speed[0] == 0xAB || speed[1] == 0xCD, " USB Controller is not configured as high speed") ? 1 : 0;
}

int32_t daqGetDeviceHealth(float* sensors, float* monitors, int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot || !sensors || !monitors)
        return 0;
    daq::DeviceHealth health(*slot, lib);
    if (!health.read())
        return 0;
    std::copy(slot->sensorReadings.begin(), slot->sensorReadings.end(), sensors);
    std::copy(slot->monitorValues.begin(), slot->monitorValues.end(), monitors);
    lib.clearError();
    return 1;
}

int32_t daqSetLEDs(int32_t state, int32_t device)
{
    DaqLibrary& lib = DaqLibrary::instance();
    DaqSlot* slot = lib.slot(device);
    if (!slot)
        return 0;
    return lib.check(setPanel(slot->device, static_cast<uint32_t>(state)), " Setting LED Failed") ? 1 : 0;
}

}  // extern "C"
