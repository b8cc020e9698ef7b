/*
 * Drives first-generation boards through an indexed register file. Register traffic passes through
 * writeRegister, and the two control registers are written from m_control and m_control2, so
 * single bits can change while the rest stay. Board registers are reached between beginAccess and
 * endAccess, which raise and drop control bit 8. Tables are loaded first, then run resets the
 * sequencer, sets up the motor and timer and starts the acquisition last; stop halts it first and
 * then shuts the sequencer and motor down.
 */
#include "hwdriver/KvzDriver_v1.h"

#include <algorithm>

namespace {
constexpr int kRegControl = 0;
constexpr int kRegRayline = 1;
constexpr int kRegAdc = 6;
constexpr int kRegSupplyWordV1 = 5;
constexpr int kRegMemoryData = 8;
constexpr int kRegMemoryCommand = 9;
constexpr int kRegSequence = 11;
constexpr int kRegDcmV1 = 13;
constexpr int kRegVca = 14;
constexpr int kRegControl2 = 15;
constexpr int kMemoryWrite = 0x20;
constexpr int kTableLimit = 0x20000;
constexpr int kTimerFirmware = 3;
} // namespace

// The bracket is a single bit and does not count nesting: the first endAccess closes it, even when
// an outer caller still expects it open.
void KvzDriver_v1::beginAccess()
{
    setControl(8, 8);
}

void KvzDriver_v1::endAccess()
{
    setControl(0, 8);
}

void KvzDriver_v1::setControl(int value, int mask)
{
    updateControl(m_control, value, mask);
    writeRegister(kRegControl, m_control);
}

void KvzDriver_v1::setControl2(int value, int mask)
{
    updateControl(m_control2, value, mask);
    writeRegister(kRegControl2, m_control2);
}

// Adds m_cwBit to the sequence register alone, so callers pass plain sequence values and the CW
// state rides along.
void KvzDriver_v1::writeRegister(int reg, int value)
{
    writeRegisterPlain(reg, reg == kRegSequence ? value | m_cwBit : value);
}

// Sends the value high byte first, then a 14-bit address, then strobes the write bit. Memory 16,
// address 0x1234 and value 0xAB give data bytes 0x00, 0xAB, 0x12, 0x34 and commands 0x10, 0x30, 0.
void KvzDriver_v1::writeBoardMemory(int memory, int address, int value)
{
    beginAccess();
    for (int byte : {(value >> 8) & 0xFF, value & 0xFF, (address >> 8) & 0x3F, address & 0xFF})
        writeRegister(kRegMemoryData, byte);
    for (int command : {memory, memory | kMemoryWrite, 0})
        writeRegister(kRegMemoryCommand, command);
    endAccess();
}

int KvzDriver_v1::readBoardMemory(int memory, int address, int mask)
{
    beginAccess();
    for (int byte : {0, (address >> 8) & 0x0F, address & 0xFF})
        writeRegister(kRegMemoryData, byte);
    writeRegister(kRegMemoryCommand, memory);
    const int value = readRegister(kRegMemoryData);
    // The data is read while the memory is still named in the command register; only then is the
    // command released.
    writeRegister(kRegMemoryCommand, 0);
    endAccess();
    return mask & value;
}

bool KvzDriver_v1::loadShootTable(const uint32_t* table, int words)
{
    return loadTables(kSelTransmit, {{table, words, 0}}, kTableLimit);
}

bool KvzDriver_v1::loadFocusTables(const uint32_t* t0, const uint32_t* t1, const uint32_t*, const uint32_t*, int w0,
                                   int w1, int, int)
{
    // The second table starts exactly one table limit after the first. The third and fourth tables
    // are not used on these boards.
    return loadTables(kSelDelay, {{t0, w0, 0}, {t1, w1, kTableLimit}}, kTableLimit);
}

bool KvzDriver_v1::loadRaylineInfoTable(const uint32_t* table, int parameterCount, int words)
{
    // Both values go to the same register, so their order matters: the count first, then the sync
    // code.
    writeRegister(kRegRayline, parameterCount);
    writeRegister(kRegRayline, m_syncCode);
    setControl(0, 4);
    selectMemory(kSelRayline);
    // Control bit 4 picks the bank. Words beyond the first bank go to the second, so one bank plus
    // 10 words puts 10 there. A table larger than two banks returns false, but by then the first
    // bank has been overwritten.
    blockWrite(0, table, static_cast<size_t>(std::clamp(words, 0, kRaylineBankWords)));
    selectMemory(kSelNothing);
    if (words > 2 * kRaylineBankWords)
        return false;
    if (words > kRaylineBankWords) {
        setControl(4, 4);
        selectMemory(kSelRayline);
        blockWrite(0, table + kRaylineBankWords, static_cast<size_t>(words - kRaylineBankWords));
        selectMemory(kSelNothing);
    }
    return true;
}

bool KvzDriver_v1::loadVCA(int gain, int, int, int, int, int, int, int)
{
    if (!isHWOpened())
        return false;
    beginAccess();
    writeRegister(kRegVca, gain);
    endAccess();
    return true;
}

bool KvzDriver_v1::run(uint32_t descriptorAddress, bool keepMotor)
{
    if (isAcquisitionDisabled())
        return false;
    beginAccess();
    // This reset still carries m_cwBit; in CW mode the bit is dropped below, before the start
    // values are written.
    writeRegister(kRegSequence, 4);
    writeRegister(kRegSequence, 0);
    endAccess();
    setControl(0, 0x20);
    setControl(0x20, 0x20);

    beginAccess();
    if (m_cwMode)
        m_cwBit = 0;
    for (int value : {8, 0, m_register11Base | 0x21})
        writeRegister(kRegSequence, value);
    writeRegister(kRegDcmV1, 24);
    writeRegister(kRegAdc, 64);
    writeRegister(kRegAdc, 0);
    endAccess();

    // The mask replaces the low ten bits only, so the BNC bits 0x400, 0x800 and 0x1000 keep their
    // state. Bit 0x200 is pulsed twice, first with 0x120 and then with 0x10.
    for (int value : {0x120, 0x320, 0x10, 0x210, 0x10})
        setControl2(value, 0x3FF);
    if (isMotorProbe()) {
        homeMotor(m_sweepDirection);
        resetMotorCounter();
    }
    stopMotorUnlessKept(keepMotor);
    if (m_rxFirmwareId == kTimerFirmware) {
        beginAccess();
        // Writing 0 first stops a timer left from an earlier run; it is started again only if a
        // value is set.
        writeRegister(kRegTimerControl, 0);
        if (m_timerValue != 0)
            writeRegister(kRegTimerControl, 1);
        endAccess();
    }
    return startAcquisition(descriptorAddress);
}

bool KvzDriver_v1::stop()
{
    const bool aborted = haltAcquisition();
    if (m_cwMode) {
        m_cwBit = kCwBit;
        setCWMode(false);
    } else {
        m_cwBit = 0;
    }
    beginAccess();
    writeRegister(kRegSequence, 0);
    if (isMotorProbe()) {
        writeRegister(kMotorControl, 64);
        pause(std::chrono::milliseconds(1));
        writeRegister(kMotorControl, 0);
        // enableMotor closes the access bracket itself, so register writes that need access must
        // come before it.
        enableMotor(false);
    }
    endAccess();
    m_running = false;
    return aborted;
}

void KvzDriver_v1::armBnc()
{
    if (m_pciVersion == 1) {
        armBncFirstPci();
        return;
    }
    // Clearing the bit first guarantees a rising edge even if it was still set from the last
    // arming.
    setControl2(0, 0x400);
    setControl2(0x400, 0x400);
}

void KvzDriver_v1::enableBoardInterrupt()
{
    if (isPciVersionAbove1())
        setControl2(0x800, 0x800);
}

void KvzDriver_v1::ackBnc()
{
    setControl2(0x1000, 0x1000);
    setControl2(0, 0x1000);
}

void KvzDriver_v1::writePowerSerial(int value)
{
    // Only module 3 has a serial supply interface on these boards.
    if (m_moduleVersion != 3)
        return;
    const auto clocked = [this](int word) {
        writeRegister(kRegSupplyWordV1, word);
        supplyClock();
    };
    writeRegister(kRegSupplyWordV1, 9);
    clocked(36);
    // Shifts out 24 bits, highest first, with bit 8 of the word as data: 44 for a one, 36 for a
    // zero. The value 5 sends 36 twenty-one times, then 44, 36, 44, each followed by 11 and 9.
    for (int bit = 23; bit >= 0; --bit) {
        clocked((value >> bit) & 1 ? 44 : 36);
        clocked(11);
        clocked(9);
    }
    clocked(52);
    clocked(36);
}

// Channels wrap to 0 to 7, so 9 reads channel 1. The pauses add up to 256 ms, during which the
// caller is blocked with access open.
int KvzDriver_v1::readAdc(int channel)
{
    channel &= 7;
    beginAccess();
    writeRegister(kRegAdc, channel);
    pause(std::chrono::milliseconds(4));
    writeRegister(kRegAdc, channel + 16);
    pause(std::chrono::milliseconds(4));
    writeRegister(kRegAdc, channel);
    pause(std::chrono::milliseconds(200));
    for (int i = 0; i < 12; ++i) {
        writeRegister(kRegAdc, channel);
        writeRegister(kRegAdc, channel + 8);
        pause(std::chrono::milliseconds(4));
    }
    const int value = readRegister(kRegAdc);
    endAccess();
    return value;
}
