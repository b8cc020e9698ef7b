/*
 * Homes and steps the probe motor, decodes its status and loads the motor table and the timer. The
 * setters store values that homeMotor later combines with the data of the probe loaded by
 * activateConnector. Movement goes through stepMotorIdle, which waits for the controller to become
 * idle before each step and reports whether home was found, missed or the controller is stuck.
 * homeMotor works on a copy of the motor settings and puts the stored ones back at the end.
 */
#include "hwdriver/KvzDriver.h"

namespace {
constexpr int kBusyFlag = 0;
constexpr int kHomeFlag = 3;
constexpr int kHomeWithoutSensor = 2;
constexpr int kCoarseSteps = 32;
// A controller still busy after this many polls, 1 ms apart, is stuck.
constexpr int kBusyPolls = 1000;
} // namespace

bool KvzDriver::setMotorHomed(bool homed)
{
    m_motorHomed = homed;
    return homed;
}

bool KvzDriver::setMotorActive(bool active)
{
    m_motorActive = active;
    return active;
}

int KvzDriver::setMotorOffset(int offset)
{
    m_homeOffset = offset;
    return offset;
}

int KvzDriver::setMotorSweep(int direction, int framesPerSweep, int endOffset)
{
    m_sweepDirection = static_cast<uint8_t>(direction);
    m_framesPerSweep = framesPerSweep;
    m_endOffset = endOffset;
    // This replaces the home offset with the probe's own correction, so setMotorOffset has to come
    // after setMotorSweep to have an effect.
    m_homeOffset = m_probe.m_motorHomeCorrection;
    return endOffset;
}

int KvzDriver::setMotorParams(int speed, int period, int value3, int value4)
{
    m_motorConfig = {speed, period, value3, value4, 0};
    return 0;
}

bool KvzDriver::readStatusBits(bool flags[14])
{
    int status1 = 0;
    int status2 = 0;
    // The status is read even when the caller passes null and wants no flags.
    readMotorStatus(&status1, &status2);
    if (!flags)
        return true;
    for (int i = 0; i <= 6; ++i)
        flags[i] = (status1 >> i) & 1;
    for (int i = 0; i <= 4; ++i)
        flags[7 + i] = (status2 >> i) & 1;
    // Bit 5 of the second status is skipped, so bits 6 and 7 land in flags 12 and 13: a second
    // status of 0x41 sets flags 7 and 12.
    flags[12] = (status2 >> 6) & 1;
    flags[13] = (status2 >> 7) & 1;
    return true;
}

int KvzDriver::readMotorFlags(bool* a, bool* b, bool* c)
{
    beginAccess();
    latchMotorStatus(1);
    endAccess();
    bool flags[14] = {};
    readStatusBits(flags);
    if (a)
        *a = flags[4];
    if (b)
        *b = flags[5];
    if (c)
        *c = flags[6];
    return 1;
}

bool KvzDriver::readMotorCounter(int* value)
{
    beginAccess();
    latchMotorStatus(20);
    // The counter is read in the same access bracket as its latch, before another latch can
    // replace it.
    const int counter = readMotorCounterRegister();
    endAccess();
    if (value)
        *value = counter;
    return true;
}

bool KvzDriver::loadMotorTable(const int* values, int count)
{
    // A null table counts as empty: no entry is written and the length becomes 0.
    if (!values)
        count = 0;
    for (int i = 0; i < count; ++i)
        writeMotorRegister(i, values[i]);
    writeMotorTableLength(count);
    return true;
}

bool KvzDriver::waitMotorIdle(bool flags[14])
{
    for (int poll = 0; poll < kBusyPolls; ++poll) {
        // The flags must not be null here. They keep the last poll, so callers can test the home
        // flag without reading again.
        readStatusBits(flags);
        if (!flags[kBusyFlag])
            return true;
        pause(std::chrono::milliseconds(1));
    }
    error(ErrCard, L"KvzDriver::homeMotor - the motor controller stays busy");
    return false;
}

KvzDriver::Seek KvzDriver::stepMotorIdle(bool forward, int steps, int count, bool untilSensor)
{
    bool flags[14] = {};
    for (int i = 0; i < count; ++i) {
        if (!waitMotorIdle(flags))
            return Seek::Stuck;
        // The sensor is first consulted after one step has been made and has finished.
        if (untilSensor && i > 0 && flags[kHomeFlag])
            return Seek::Found;
        stepMotor(forward, false, steps);
    }
    // Without a sensor search, success means that the steps were issued; the last one may still be
    // running.
    if (!untilSensor)
        return Seek::Found;
    if (!waitMotorIdle(flags))
        return Seek::Stuck;
    return flags[kHomeFlag] ? Seek::Found : Seek::Missed;
}

KvzDriver::Seek KvzDriver::seekHomeSensor()
{
    bool flags[14] = {};
    readStatusBits(flags);
    if (flags[kHomeFlag])
        return Seek::Found;
    // Up to three passes of twice the motor's step count are made: forward, back, and forward
    // again. With 200 steps that is at most 400 per pass. Finding the sensor or a stuck controller
    // ends them early.
    const int range = 2 * m_probe.m_motorSteps;
    Seek seek = stepMotorIdle(true, 1, range, true);
    for (bool forward : {false, true}) {
        if (seek != Seek::Missed)
            break;
        pause(std::chrono::milliseconds(50));
        seek = stepMotorIdle(forward, 1, range, true);
    }
    if (seek != Seek::Found || m_endOffset == 0)
        return seek;
    // The end offset counts in pairs of single steps, and a negative one moves forward: -3 gives
    // six steps forward.
    for (int i = 0; i < 2 * std::abs(m_endOffset); ++i) {
        pause(std::chrono::milliseconds(2));
        bool idle[14] = {};
        if (!waitMotorIdle(idle))
            return Seek::Stuck;
        stepMotor(m_endOffset < 0, false, 1);
    }
    return Seek::Found;
}

bool KvzDriver::homeMotor(int)
{
    if (m_motorHomed && !m_motorActive)
        return m_motorHomed;
    enableMotor(true);
    MotorConfig config = m_motorConfig;
    config.flags = 1;
    Seek seek = Seek::Found;
    if (m_probe.m_motorHomeMethod == kHomeWithoutSensor) {
        config.period = 60000;
        config.value4 = 80;
        setMotorConfig(config);
        const int steps = m_probe.m_motorSteps;
        // Rounding up makes the forward run at least twice the step count: 200 steps give 13 moves
        // of 32, or 416. The way back is 6 such moves plus both offsets, which here count in moves
        // of 32 steps.
        seek = stepMotorIdle(true, kCoarseSteps, (steps + 15) / 16, false);
        if (seek == Seek::Found)
            seek = stepMotorIdle(false, kCoarseSteps, m_homeOffset + m_endOffset + steps / kCoarseSteps, false);
    } else {
        config.period = 40000;
        setMotorConfig(config);
        seek = seekHomeSensor();
    }
    m_motorHomed = seek == Seek::Found;
    if (seek != Seek::Stuck && m_motorActive) {
        seek = stepMotorIdle(false, 1, m_framesPerSweep, false);
        // The sweep has taken the motor away from home, so an active motor is homed anew on the
        // next call and the result here is false.
        m_motorHomed = false;
    }
    setMotorConfig(m_motorConfig);
    return m_motorHomed;
}

bool KvzDriver::loadTimerValue(int value)
{
    m_timerValue = value;
    // Zero is stored but leaves the timer registers untouched.
    if (value == 0)
        return true;
    beginAccess();
    writeRegister(kRegTimerControl, 0);
    for (int shift : {24, 16, 8, 0})
        writeRegister(kRegTimerData, (value >> shift) & 0xFF);
    pause(std::chrono::milliseconds(1));
    writeRegister(kRegTimerControl, 1);
    pause(std::chrono::milliseconds(1));
    writeRegister(kRegTimerControl, 0);
    uint32_t readBack = 0;
    for (int byte = 0; byte < 4; ++byte) {
        // The byte number goes in from bit 1 upwards, which keeps the load bit 0 low while
        // reading. Bytes return lowest first, though they were written highest first.
        writeRegister(kRegTimerControl, 2 * byte);
        readBack |= static_cast<uint32_t>(readRegister(kRegTimerData) & 0xFF) << (8 * byte);
    }
    endAccess();
    // The timer counts down from the loaded value, so it must already lag by 1 to 99: loading 1000
    // and reading 990 passes, reading 1000 fails. The 64-bit difference cannot overflow.
    const int64_t lag = int64_t{value} - static_cast<int32_t>(readBack);
    return lag >= 1 && lag <= 99;
}
