#include "hwdriver/KvzDriver_v3.h"

namespace {
// Bus 2, device 4: the motor controller; device 7 its extra configuration.
constexpr int kMotorBus = 2;
constexpr int kMotorDevice = 4;
constexpr int kMotorExtra = 7;
constexpr int kCommand = 1;
constexpr int kStatus1 = 2;
constexpr int kStep = 3;
constexpr int kCounter = 4;
constexpr int kControl = 5;
constexpr int kStatus2 = 6;
constexpr int kAddress = 7;
constexpr int kData = 8;
constexpr int kLength = 9;
constexpr int kIdle = 8;
} // namespace

int KvzDriver_v3::connectorPort()
{
    selectDevice(1, 0);
    return 1;
}

bool KvzDriver_v3::enableMotor(bool on)
{
    const auto ms = std::chrono::milliseconds(1);
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    pause(ms);
    writeRegister(kControl, 72);
    pause(ms);
    writeRegister(kControl, kIdle);
    pause(ms);
    if (on) {
        writeRegister(kCommand, 144);
        pause(ms);
        writeRegister(kControl, kIdle);
        writeRegister(kCommand, 150);
        writeRegister(kCommand, 214);
        setMotorConfig(m_motorConfig);
    } else {
        for (int value : {134, 198, 130, 194}) {
            writeRegister(kCommand, value);
            pause(ms);
        }
        writeRegister(kCommand, 0);
    }
    endAccess();
    return true;
}

bool KvzDriver_v3::setMotorConfig(const MotorConfig& config)
{
    beginAccess();
    selectDevice(kMotorBus, kMotorExtra);
    writeRegister(2, 0);
    writeRegister(3, 0);
    writeRegister(5, config.value4);
    for (int reg : {7, 6, 9, 8})
        writeRegister(reg, 0);
    writeRegister(4, 10);
    writeRegister(12, config.flags == 0 ? 1 : 0);
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(10, config.speed);
    writeRegister(11, (config.period >> 2) & 0xFF);
    writeRegister(12, (config.period >> 10) & 0xFF);
    writeRegister(kAddress, config.value3);
    selectDevice(kMotorBus, kMotorExtra);
    writeRegister(11, (config.value3 >> 8) & 0xFF);
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kControl, 9);
    writeRegister(kControl, kIdle);
    endAccess();
    return true;
}

bool KvzDriver_v3::stepMotor(bool forward, bool secondFlag, int steps)
{
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kControl, kIdle);
    writeRegister(kStep, (forward ? 128 : 0) | (secondFlag ? 0 : 64) | steps);
    writeRegister(kCommand, 151);
    writeRegister(kCommand, 215);
    endAccess();
    return true;
}

void KvzDriver_v3::readMotorStatus(int* status1, int* status2)
{
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    const int first = readRegister(kStatus1);
    const int second = readRegister(kStatus2);
    endAccess();
    if (status1)
        *status1 = first;
    if (status2)
        *status2 = second;
}

void KvzDriver_v3::latchMotorStatus(int lastWaitMs)
{
    const auto ms = std::chrono::milliseconds(1);
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kControl, kIdle);
    pause(ms);
    writeRegister(kStep, 1);
    pause(ms);
    writeRegister(kCommand, 139);
    pause(ms);
    writeRegister(kCommand, 203);
    pause(std::chrono::milliseconds(lastWaitMs));
}

int KvzDriver_v3::readMotorCounterRegister()
{
    return readRegister(kCounter);
}

bool KvzDriver_v3::resetMotorCounter()
{
    const auto ms = std::chrono::milliseconds(1);
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kControl, kIdle);
    pause(ms);
    writeRegister(kControl, 60);
    writeRegister(kData, 0);
    pause(ms);
    writeRegister(kControl, 61);
    pause(ms);
    writeRegister(kControl, 60);
    endAccess();
    return true;
}

void KvzDriver_v3::writeMotorRegister(int address, int value)
{
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kControl, kIdle);
    writeRegister(kAddress, address);
    selectDevice(kMotorBus, kMotorExtra);
    writeRegister(11, (address >> 8) & 0xFF);
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kData, value);
    writeRegister(kControl, 10);
    endAccess();
}

int KvzDriver_v3::readMotorRegister(int address, int mask)
{
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kControl, kIdle);
    writeRegister(kAddress, address);
    const int value = readRegister(kData);
    endAccess();
    return mask & value;
}

void KvzDriver_v3::writeMotorTableLength(int count)
{
    beginAccess();
    selectDevice(kMotorBus, kMotorDevice);
    writeRegister(kLength, count);
    selectDevice(kMotorBus, kMotorExtra);
    writeRegister(10, (count >> 8) & 0xFF);
    for (int value : {0, 1, 0})
        writeRegister(1, value);
    endAccess();
}
