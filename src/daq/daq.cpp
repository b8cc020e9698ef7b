#include "daq/daq.h"

#include "daq/DaqLibrary.h"
#include "daq/DeviceHealth.h"
#include "daq/ReceiveBoards.h"

#include <algorithm>
#include <cstring>

using daq::DaqLibrary;
using daq::DaqSlot;

namespace {

constexpr const char* kNotInitialized = " The windriver has not been initialized";
constexpr const char* kNoDeviceSelected = " No device was selected, use connect(index) first";
constexpr const char* kIndexPastCount = " The selected device index surpasses the number of connected devices";
constexpr int32_t kMaxDevices = 4;
constexpr int32_t kTgcPoints = 3;

DaqLibrary& library()
{
    return DaqLibrary::instance();
}

DaqSlot* slotOf(int32_t device)
{
    return library().slot(device);
}

// Copies text into a caller's buffer, always terminated.
void copyTerminated(const std::string& text, char* buffer, int32_t length)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(length) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

using Flag = std::atomic<uint8_t> DaqSlot::*;

int32_t readFlag(int32_t device, Flag flag)
{
    const DaqSlot* slot = slotOf(device);
    return slot ? (slot->*flag).load() : 0;
}

// The working thread sees a cleared flag between two transfers.
void clearFlag(int32_t device, Flag flag)
{
    if (DaqSlot* slot = slotOf(device))
        slot->*flag = 0;
}

bool validPoint(int32_t point)
{
    return point >= 0 && point < kTgcPoints;
}

// Restart: hold the start, forbid it, then start again and allow it.
bool restart(DaqSlot& slot)
{
    daq::DaqDevice& d = slot.device;
    const uint8_t mode = slot.startMode.load();
    return d.registerWrite(daq::kTargetMain, 0x106, mode | 2u) && d.registerWrite(daq::kTargetMain, 5, 0) &&
           d.registerWrite(daq::kTargetMain, 0x106, mode | 1u) && d.registerWrite(daq::kTargetMain, 5, 2);
}

daq::ReceiveBoards::BoardMask boardsOf(int32_t a1, int32_t a2, int32_t a3, int32_t a4)
{
    return {a1 != 0, a2 != 0, a3 != 0, a4 != 0};
}

} // namespace

extern "C" {

int32_t daqDriverInit(void)
{
    DaqLibrary& lib = library();
    daq::DaqDriver& driver = lib.driver();
    if (driver.open(lib.firmwareFolder()) != 0) {
        lib.appendError(" Failed to initialize the windriver and load the hex file");
        return 0;
    }
    const int32_t count = driver.count();
    if (count > kMaxDevices) {
        lib.appendError(" Too many devices connected to the system");
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        DaqSlot* slot = lib.slot(i);
        slot->device.bind(driver.device(i));
        slot->device.setSlotFlags(&slot->startMode, &slot->initializing);
    }
    return 1;
}

int32_t daqIsConnected(int32_t device)
{
    DaqLibrary& lib = library();
    daq::DaqDriver& driver = lib.driver();
    if (!driver.isOpen()) {
        lib.appendError(kNotInitialized);
        return 0;
    }
    if (device < 0) {
        lib.appendError(kNoDeviceSelected);
        return 0;
    }
    if (device >= driver.count() || device >= kMaxDevices) {
        lib.appendError(kIndexPastCount);
        return 0;
    }
    return 1;
}

int32_t daqGetDeviceList(int32_t index, char* buffer, int32_t length)
{
    DaqLibrary& lib = library();
    daq::DaqDriver& driver = lib.driver();
    if (!driver.isOpen()) {
        lib.appendError(kNotInitialized);
        return 0;
    }
    if (index < 0 || index >= kMaxDevices || index >= driver.count() || buffer == nullptr || length <= 0)
        return 0;
    copyTerminated(driver.device(index).name(), buffer, length);
    return 1;
}

double daqGetDeviceVersion(int32_t device)
{
    if (!daqIsConnected(device))
        return 0.0;
    switch (slotOf(device)->device.productId()) {
    case 0x1004: return 1.0;
    case 0x1006: return 1.1;
    default: return 0.0;
    }
}

void daqSetFirmwarePath(const char* folder)
{
    library().setFirmwareFolder(folder ? folder : "");
}

void daqStopInit(int32_t device)
{
    clearFlag(device, &DaqSlot::initializing);
}

int32_t daqIsInitializing(int32_t device)
{
    return readFlag(device, &DaqSlot::initializing);
}

uint32_t daqShutdown(int32_t device)
{
    DaqSlot* slot = slotOf(device);
    return slot ? slot->device.resetPipes() : daq::kDaqStatusDeviceGone;
}

void daqSetCallback(DaqCallback callback, void* user, int32_t device)
{
    DaqSlot* slot = slotOf(device);
    if (!slot)
        return;
    slot->callback = callback;
    slot->user = user;
    slot->device.setCallback(callback, user);
}

// A point lies between its neighbours: 0 below the first, 1 above the last.
bool daqTgcSetX(int32_t point, float value, int32_t device)
{
    DaqSlot* slot = slotOf(device);
    if (!slot || !validPoint(point))
        return false;
    auto& x = slot->tgcX;
    const float lower = point == 0 ? 0.0f : x[static_cast<size_t>(point - 1)];
    const float upper = point == kTgcPoints - 1 ? 1.0f : x[static_cast<size_t>(point + 1)];
    const float m = std::min(value, upper);
    x[static_cast<size_t>(point)] = m > lower ? m : lower;
    return true;
}

bool daqTgcSetY(int32_t point, float value, int32_t device)
{
    DaqSlot* slot = slotOf(device);
    if (!slot || !validPoint(point))
        return false;
    float stored = value;
    if (value >= 1.0f)
        stored = 1.0f;
    else if (value <= 0.0f)
        stored = 0.0f;
    slot->tgcY[static_cast<size_t>(point)] = stored;
    return true;
}

float daqTgcGetX(int32_t point, int32_t device)
{
    const DaqSlot* slot = slotOf(device);
    return slot && validPoint(point) ? slot->tgcX[static_cast<size_t>(point)] : 0.0f;
}

float daqTgcGetY(int32_t point, int32_t device)
{
    const DaqSlot* slot = slotOf(device);
    return slot && validPoint(point) ? slot->tgcY[static_cast<size_t>(point)] : 0.0f;
}

int32_t daqSequenceIsProgrammed(int32_t device)
{
    return readFlag(device, &DaqSlot::programmed);
}

int32_t daqIsRunning(int32_t device)
{
    return readFlag(device, &DaqSlot::running);
}

int32_t daqTransferMode(int32_t mode, int32_t device)
{
    DaqSlot* slot = slotOf(device);
    if (!slot)
        return -1;
    slot->transferMode = mode;
    if (mode == 0)
        slot->releaseChannelBuffers();
    return mode;
}

void daqStopDownload(int32_t device)
{
    clearFlag(device, &DaqSlot::downloading);
}

int32_t daqIsDownloading(int32_t device)
{
    return readFlag(device, &DaqSlot::downloading);
}

unsigned char* daqGetDataPtr(int32_t index, int32_t device)
{
    DaqSlot* slot = slotOf(device);
    if (!slot || (slot->transferMode != 1 && slot->transferMode != 2) || !slot->channelBuffers)
        return nullptr;
    if (index < 0 || index >= static_cast<int32_t>(DaqSlot::kChannels))
        return nullptr;
    return (*slot->channelBuffers)[static_cast<size_t>(index)].buffer();
}

void daqReleaseMem(int32_t device)
{
    if (DaqSlot* slot = slotOf(device))
        slot->releaseChannelBuffers();
}

// Data index = board * 32 + channel of board; the probe numbers its channels
// across the boards in steps of 16.
int32_t daqDataIndexToChannelIndex(int32_t index)
{
    if (index < 0 || index > 127)
        return 0;
    return (index % 8) * 16 + index / 8;
}

char* daqGetLastError(char* buffer, int32_t length)
{
    if (buffer == nullptr || length <= 0)
        return buffer;
    copyTerminated(library().lastError(), buffer, length);
    return buffer;
}

int32_t daqDoAdvanced(int32_t operation, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t device)
{
    DaqSlot* slot = slotOf(device);
    if (!slot)
        return 0;
    daq::DaqDevice& d = slot->device;
    const auto target = static_cast<uint8_t>(a1);
    daq::ReceiveBoards boards(d, library());
    switch (operation) {
    case 0: return daq::DeviceHealth(*slot, library()).selectPath(true) ? 1 : 0;
    case 1: return daq::DeviceHealth(*slot, library()).selectPath(false) ? 1 : 0;
    case 2: return boards.memoryTest(a1) ? 1 : 0;
    case 3: return restart(*slot) ? 1 : 0;
    case 4: return d.controllerCommand(0xA5, nullptr, 0) ? 1 : 0;
    case 5: return d.drain() ? 1 : 0;
    case 6: return d.control(0) ? 1 : 0;
    case 7: return d.control(1) && d.control(2) ? 1 : 0;
    case 8: return d.control(5) && d.control(6) ? 1 : 0;
    case 11: {
        uint32_t value = 0;
        return d.registerRead(target, static_cast<uint32_t>(a2), value) ? static_cast<int32_t>(value) : -1;
    }
    case 12: return d.registerWrite(target, static_cast<uint32_t>(a2), static_cast<uint32_t>(a3)) ? 1 : 0;
    case 13: {
        uint8_t value = 0;
        return d.statusByte(static_cast<uint8_t>(a1), value) ? value : -1;
    }
    case 9: return boards.initFrontEnds(boardsOf(a1, a2, a3, a4), slot->use80 != 0) ? 1 : 0;
    case 10: return boards.programClocks(boardsOf(a1, a2, a3, a4), slot->use80 != 0) ? 1 : 0;
    case 14: return d.configWrite(static_cast<uint8_t>(a1), static_cast<uint8_t>(a2)) ? 1 : 0;
    default: return 0;
    }
}

}  // extern "C"
