/*
 * Controls the probe motor of first-generation boards through its seven registers. Commands go to
 * kMotorCommand in pairs, the second being the first plus 64, as in 131 and 195. Public methods
 * open and close access themselves, while latchMotorStatus and readMotorCounterRegister leave that
 * to their caller. The pauses between writes are part of the sequence.
 */
#include "hwdriver/KvzDriver_v1.h"

bool KvzDriver_v1::enableMotor(bool on)
{
    const auto ms = std::chrono::milliseconds(1);
    beginAccess();
    pause(ms);
    writeRegister(kMotorControl, 64);
    pause(ms);
    writeRegister(kMotorControl, 0);
    pause(ms);
    if (on) {
        writeRegister(kMotorCommand, 128);
        pause(ms);
        writeRegister(kMotorControl, 0);
        writeRegister(kMotorCommand, 134);
        writeRegister(kMotorCommand, 198);
        // Sends the stored configuration again after the reset above. It also closes access, so it
        // has to be the last write.
        setMotorConfig(m_motorConfig);
    } else {
        writeRegister(kMotorCommand, 130);
        pause(ms);
        writeRegister(kMotorCommand, 194);
        pause(ms);
        writeRegister(kMotorCommand, 0);
    }
    endAccess();
    return true;
}

bool KvzDriver_v1::setMotorConfig(const MotorConfig& config)
{
    beginAccess();
    writeRegister(kMotorConfig, config.speed);
    // The period is sent in units of four, low byte first, after the speed in the same register. A
    // period of 5000 becomes 1250, sent as 226 and then 4.
    writeRegister(kMotorConfig, (config.period >> 2) & 0xFF);
    writeRegister(kMotorConfig, (config.period >> 10) & 0xFF);
    writeRegister(kMotorAddress, config.value3);
    writeRegister(kMotorControl, 1);
    writeRegister(kMotorControl, 0);
    endAccess();
    return true;
}

bool KvzDriver_v1::stepMotor(bool forward, bool secondFlag, int steps)
{
    beginAccess();
    writeRegister(kMotorControl, 0);
    // steps is not masked and must stay within 0 to 63, or it would change the two flag bits.
    // secondFlag is inverted: forward without it and 5 steps give 128 + 64 + 5 = 197.
    writeRegister(kMotorStep, (forward ? 128 : 0) | (secondFlag ? 0 : 64) | steps);
    writeRegister(kMotorCommand, 131);
    writeRegister(kMotorCommand, 195);
    endAccess();
    return true;
}

void KvzDriver_v1::readMotorStatus(int* status1, int* status2)
{
    beginAccess();
    const int first = readRegister(kMotorCommand);
    const int second = readRegister(kMotorControl);
    endAccess();
    // Either pointer may be null; both registers are read regardless.
    if (status1)
        *status1 = first;
    if (status2)
        *status2 = second;
}

void KvzDriver_v1::latchMotorStatus(int lastWaitMs)
{
    const auto ms = std::chrono::milliseconds(1);
    writeRegister(kMotorControl, 8);
    pause(ms);
    writeRegister(kMotorStep, 1);
    pause(ms);
    writeRegister(kMotorCommand, 139);
    pause(ms);
    writeRegister(kMotorCommand, 203);
    pause(std::chrono::milliseconds(lastWaitMs));
}

int KvzDriver_v1::readMotorCounterRegister()
{
    return readRegister(kMotorStep);
}

bool KvzDriver_v1::resetMotorCounter()
{
    const auto ms = std::chrono::milliseconds(1);
    beginAccess();
    writeRegister(kMotorControl, 0);
    pause(ms);
    writeRegister(kMotorControl, 52);
    writeRegister(kMotorData, 0);
    pause(ms);
    // Raising the lowest bit from 52 to 53 and dropping it again strobes in the zero written to
    // kMotorData.
    writeRegister(kMotorControl, 53);
    pause(ms);
    writeRegister(kMotorControl, 52);
    endAccess();
    return true;
}

void KvzDriver_v1::writeMotorRegister(int address, int value)
{
    beginAccess();
    writeRegister(kMotorControl, 0);
    writeRegister(kMotorAddress, address);
    writeRegister(kMotorData, value);
    // The address and data must be in place before this write, which triggers the store.
    writeRegister(kMotorControl, 2);
    endAccess();
}

int KvzDriver_v1::readMotorRegister(int address, int mask)
{
    beginAccess();
    writeRegister(kMotorControl, 0);
    writeRegister(kMotorAddress, address);
    const int value = readRegister(kMotorLength);
    endAccess();
    return mask & value;
}

void KvzDriver_v1::writeMotorTableLength(int count)
{
    beginAccess();
    writeRegister(kMotorLength, count);
    endAccess();
}

// The result is true whatever the arguments, so a caller cannot learn from it that its limit was
// not used.
bool KvzDriver_v1::setTeeTemperatureLimit(bool, double)
{
    beginAccess();
    selectDevice(2, 4);
    writeRegister(1, 128);
    selectDevice(2, 8);
    writeRegister(1, 0);
    for (int reg : {7, 8, 9})
        writeRegister(reg, 0);
    writeRegister(1, 16);
    writeRegister(1, 15);
    endAccess();
    return true;
}
