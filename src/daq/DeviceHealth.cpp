#include "daq/DeviceHealth.h"

#include "daq/DaqLibrary.h"
#include "daq/DaqSlot.h"

#include <algorithm>
#include <chrono>

namespace daq {

namespace {

using std::chrono::milliseconds;

constexpr uint8_t kEnableMonitorBus = 0xA9;
constexpr uint8_t kHealthDisableMonitorBus = 0xAA;
constexpr uint32_t kFirstHealthRegister = 0x346;
constexpr size_t kHealthRegisters = 32;
constexpr float kCodeVolts = 0.0032f;
constexpr float kSensorStep = 0.0625f;
constexpr float kOffsetVolts = 3.3f;

constexpr std::array<float, 24> kFactors10 = {3.35f, 2.785f, 2.2f, 2.2f, 2.2f, 2.2f, 2.2f, 2.785f,
                                              3.35f, 1.5f,   1.5f, 1.5f, 1.5f, 1.5f, 5.125f, 5.125f,
                                              3.35f, 2.785f, 2.2f, 1.5f, 1.5f, 4.66f, 4.02f, 0.0f};
constexpr std::array<float, 28> kFactors11 = {3.35f, 2.2f,  2.2f,  2.2f, 2.785f, 5.125f, 5.125f, 3.35f, 1.5f, 1.5f,
                                              1.5f,  1.5f,  1.5f,  3.35f, 2.785f, 2.2f,  2.2f,   2.2f,  2.2f, 4.66f,
                                              4.02f, 3.35f, 3.35f, 1.5f, 1.5f,   1.5f,  1.5f,   1.5f};

// Monitors that measure below the 3.3 V rail.
float monitorValue(float code, float factor, bool offset)
{
    return offset ? (code * kCodeVolts - kOffsetVolts) * factor + kOffsetVolts : code * factor * kCodeVolts;
}

} // namespace

DeviceHealth::DeviceHealth(DaqSlot& slot, DaqLibrary& library)
    : slot_(slot), library_(library), version_(versionOf(slot.device.productId()))
{
}

DeviceHealth::Version DeviceHealth::versionOf(uint16_t productId)
{
    switch (productId) {
    case 0x1004: return Version::V1_0;
    case 0x1006: return Version::V1_1;
    default: return Version::Other;
    }
}

bool DeviceHealth::fail(const char* text)
{
    library_.appendError(text);
    return false;
}

bool DeviceHealth::monitorBringUp(bool enable)
{
    DaqDevice& d = slot_.device;
    if (!d.registerWrite(kTargetMain, 0x368, 1))
        return false;
    if (!enable)
        return true;
    if (!d.registerWrite(kTargetMain, 0x368, 0) || !d.registerWrite(kTargetMain, 0x366, 1))
        return false;
    library_.pause(milliseconds(10));
    if (!d.registerWrite(kTargetMain, 0x300, 0))
        return false;
    library_.pause(milliseconds(10));
    if (!d.registerWrite(kTargetMain, 0x300, 0x200))
        return false;
    library_.pause(milliseconds(600));
    uint32_t state = 0;
    return d.registerRead(kTargetMain, 0x367, state) && (state & 0x80000000u) == 0;
}

bool DeviceHealth::selectPath(bool allowFpga)
{
    DaqDevice& d = slot_.device;
    switch (version_) {
    case Version::V1_0:
        d.setFpgaHealthPath(false);
        monitorBringUp(false);
        return d.controllerCommand(allowFpga ? kEnableMonitorBus : kHealthDisableMonitorBus, nullptr, 0);
    case Version::V1_1: {
        d.controllerCommand(kHealthDisableMonitorBus, nullptr, 0);
        const bool fpga = monitorBringUp(allowFpga);
        d.setFpgaHealthPath(fpga && allowFpga);
        if (!fpga)
            monitorBringUp(false);
        return true;
    }
    default: return true;
    }
}

bool DeviceHealth::readRegisters()
{
    std::vector<uint32_t> values(kHealthRegisters);
    for (size_t i = 0; i < kHealthRegisters; ++i) {
        if (!slot_.device.registerRead(kTargetMain, kFirstHealthRegister + static_cast<uint32_t>(i), values[i]))
            return fail(" could not read back the I2C RXackError in FPGA!");
    }
    if (!decodeRegisters(values, slot_.sensorReadings, slot_.monitorValues))
        return fail(" could not parse data");
    return true;
}

bool DeviceHealth::command(uint8_t code, uint8_t* reply, size_t n)
{
    DaqDevice& d = slot_.device;
    const DaqDevice::ExchangeHold hold = d.holdExchanges();
    if (!d.controllerCommand(code, nullptr, 0))
        return fail(" could not send 'Read I2C' command");
    if (!d.readReply(code, reply, n, DaqDevice::kReplyTimeoutMs))
        return fail(" no data received");
    return true;
}

bool DeviceHealth::readRecord(Record& record)
{
    if (version_ == Version::V1_0) {
        library_.pause(milliseconds(3000));
        return command(0xAB, record.data(), 57);
    }
    if (version_ != Version::V1_1)
        return true;
    library_.pause(milliseconds(3000));
    std::array<uint8_t, 33> r{};
    if (!command(0xAD, record.data(), 9) || !command(0xAE, r.data(), r.size()))
        return false;
    std::copy(r.begin() + 1, r.begin() + 15, record.begin() + 9);
    std::copy(r.begin() + 17, r.begin() + 19, record.begin() + 23);
    std::copy(r.begin() + 21, r.begin() + 29, record.begin() + 25);
    std::copy(r.begin() + 29, r.begin() + 31, record.begin() + 33);
    if (!command(0xAF, r.data(), r.size()))
        return false;
    std::copy(r.begin() + 1, r.begin() + 30, record.begin() + 35);
    return true;
}

bool DeviceHealth::read()
{
    selectPath(true);
    if (slot_.device.fpgaHealthPath())
        return readRegisters();
    DaqDevice& d = slot_.device;
    if (!d.controllerCommand(kEnableMonitorBus, nullptr, 0))
        return fail(" could not enable I2C");
    Record record{};
    if (!readRecord(record))
        return false;
    if (!d.controllerCommand(kHealthDisableMonitorBus, nullptr, 0))
        return fail(" could not disable I2C");
    decodeRecord(record, version_, slot_.sensorReadings, slot_.monitorValues);
    return true;
}

void DeviceHealth::decodeRecord(const Record& record, Version version, Sensors& sensors, Monitors& monitors)
{
    for (size_t k = 0; k < kSensors; ++k) {
        const uint32_t code = (uint32_t{record[2 * k]} << 4) | (record[2 * k + 1] >> 4);
        sensors[k] = code <= 0x7FF ? static_cast<float>(code) * kSensorStep
                                   : -kSensorStep * static_cast<float>(~code & 0xFFF);
    }
    for (size_t i = 0; i < kMonitors; ++i) {
        const auto code = static_cast<float>(((record[8 + 2 * i] & 3u) << 8) | record[9 + 2 * i]);
        if (version == Version::V1_0 && i < kFactors10.size())
            monitors[i] = monitorValue(code, kFactors10[i], i == 14 || i == 15);
        else if (version == Version::V1_1)
            monitors[i] = monitorValue(code, kFactors11[i], i == 5 || i == 6);
    }
}

bool DeviceHealth::decodeRegisters(const std::vector<uint32_t>& values, Sensors& sensors, Monitors& monitors)
{
    if (values.size() != kHealthRegisters)
        return false;
    for (size_t i = 0; i < kMonitors; ++i)
        monitors[i] = monitorValue(static_cast<float>(values[i]), kFactors11[i], i == 5 || i == 6);
    for (size_t k = 0; k < kSensors; ++k)
        sensors[k] = static_cast<float>(values[kMonitors + k]) * kSensorStep;
    return true;
}

} // namespace daq
