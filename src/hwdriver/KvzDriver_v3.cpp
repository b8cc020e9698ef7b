/*
 * Drives third-generation boards, where a register is reached by selecting a device with
 * selectDevice and then giving its index. The control helpers move that selection to device (0,
 * 0), so code must select its device after them. run works in stages: reset the sequencer, start
 * it, optionally start CW, pulse the controls, prepare the motor and start the acquisition. stop
 * halts the acquisition first and then undoes the rest.
 */
#include "hwdriver/KvzDriver_v3.h"

#include "sysutil/sysutil.h"

#include <algorithm>
#include <cwchar>

namespace {
constexpr int kV3Control = 1;
constexpr int kRegRaylineCount = 2;
constexpr int kV3Control2 = 5;
constexpr int kRegSync = 7;
constexpr int kV3Sequence = 2;
constexpr int kV3MemoryWrite = 0x20;
constexpr int kV3TableLimit = 0x40000;
// The low byte of each entry goes to the first control register and the high byte to the second.
// Entry 0x2084 therefore sets bits 0x84 there and bit 0x20 here.
constexpr int kRaylineBanks[] = {0, 0x4, 0x80, 0x84, 0x2000, 0x2004, 0x2080, 0x2084};
} // namespace

void KvzDriver_v3::beginAccess()
{
    selectDevice(0, 0);
    setControl(8, 8);
}

void KvzDriver_v3::endAccess()
{
    selectDevice(0, 0);
    setControl(0, 8);
}

// Leaves device (0, 0) selected, which silently replaces the caller's selection.
void KvzDriver_v3::setControl(int value, int mask)
{
    updateControl(m_control, value, mask);
    selectDevice(0, 0);
    writeRegister(kV3Control, m_control);
}

void KvzDriver_v3::setControl2(int value, int mask)
{
    updateControl(m_control2, value, mask);
    selectDevice(0, 0);
    writeRegister(kV3Control2, m_control2);
}

void KvzDriver_v3::writeRegister(int reg, int value)
{
    // Index 2 means something else on other devices, for example an address byte in
    // writeBoardMemory, so the CW bit is added only when the sequencer's device is selected.
    const bool sequence = reg == kV3Sequence && m_lastBus == 2 && m_lastDevice == 1;
    writeRegisterPlain(reg, sequence ? value | m_cwBit : value);
}

void KvzDriver_v3::writeBoardMemory(int memory, int address, int value)
{
    beginAccess();
    selectDevice(2, 0);
    writeRegister(3, value & 0xFF);
    writeRegister(2, (address >> 8) & 0x3F);
    writeRegister(1, address & 0xFF);
    for (int command : {memory, memory | kV3MemoryWrite, 0})
        writeRegister(5, command);
    endAccess();
}

int KvzDriver_v3::readBoardMemory(int memory, int address, int mask)
{
    beginAccess();
    selectDevice(2, 0);
    writeRegister(2, (address >> 8) & 0x0F);
    writeRegister(1, address & 0xFF);
    writeRegister(5, memory);
    const int value = readRegister(4);
    writeRegister(5, 0);
    endAccess();
    return mask & value;
}

bool KvzDriver_v3::loadShootTable(const uint32_t* table, int words)
{
    return loadTables(kSelTransmit, {{table, words, 0}}, kV3TableLimit);
}

bool KvzDriver_v3::loadFocusTables(const uint32_t* t0, const uint32_t* t1, const uint32_t* t2, const uint32_t* t3,
                                   int w0, int w1, int w2, int w3)
{
    // The four start addresses lie one table limit apart and match the banks that testDelayBanks
    // checks.
    return loadTables(kSelDelay, {{t0, w0, 0}, {t1, w1, 0x40000}, {t2, w2, 0x80000}, {t3, w3, 0xC0000}},
                      kV3TableLimit);
}

// Spreads the table over four banks, or eight from PCI version 4 on, filling each before moving to
// the next. A table that is too long has its excess dropped and returns false, though the banks
// are already written. With no words, nothing is written and the result is true.
bool KvzDriver_v3::loadRaylineInfoTable(const uint32_t* table, int parameterCount, int words)
{
    selectDevice(0, 1);
    writeRegister(kRegSync, m_syncCode);
    selectDevice(0, 0);
    writeRegister(kRegRaylineCount, parameterCount);
    const int banks = m_pciVersion < 4 ? 4 : 8;
    int written = 0;
    for (int bank = 0; bank < banks && written < words; ++bank) {
        const int value = kRaylineBanks[bank];
        // The bank is switched while no memory is selected; the mask clears bits left by the
        // previous bank.
        setControl(value & 0xFF, 0x84);
        if (m_pciVersion >= 4)
            setControl2((value >> 8) & 0xFF, 0x20);
        const int chunk = std::min(words - written, kRaylineBankWords);
        selectMemory(kSelRayline);
        blockWrite(0, table + written, static_cast<size_t>(chunk));
        selectMemory(kSelNothing);
        written += chunk;
    }
    return words <= banks * kRaylineBankWords;
}

bool KvzDriver_v3::run(uint32_t descriptorAddress, bool keepMotor)
{
    if (isAcquisitionDisabled())
        return false;
    resetSequence();
    beginAccess();
    startSequence(24);
    // startCw runs after startSequence, which clears m_cwBit, and inside the same access bracket.
    if (m_cwMode)
        startCw();
    endAccess();
    pulseAcquisitionControls();
    runMotorSteps(keepMotor);
    setControl(0, 0x10);
    return startAcquisition(descriptorAddress);
}

void KvzDriver_v3::resetSequence()
{
    beginAccess();
    selectDevice(2, 1);
    writeRegister(kV3Sequence, 68);
    writeRegister(kV3Sequence, 64);
    endAccess();
    setControl(0, 0x20);
    setControl(0x20, 0x20);
}

// Expects access to be open already. m_cwBit is cleared first so that the start values go out
// without it, unlike the reset values in resetSequence.
void KvzDriver_v3::startSequence(int muxControl)
{
    m_cwBit = 0;
    selectDevice(1, 0);
    writeRegister(9, 0);
    selectDevice(2, 1);
    for (int value : {72, 64, 116})
        writeRegister(kV3Sequence, value);
    selectDevice(2, 2);
    writeRegister(3, muxControl);
    selectDevice(1, 0);
    // The order counts: register 4 is pulsed with 64, registers 5 to 7 are cleared, then register
    // 4 is pulsed with 32.
    for (auto [reg, value] : {std::pair{4, 64}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {4, 32}, {4, 0}})
        writeRegister(reg, value);
}

void KvzDriver_v3::pulseAcquisitionControls()
{
    setControl(1, 1);
    setControl(0x20, 0x20);
    selectDevice(0, 0);
    writeRegister(3, 128);
    // Pulses bit 2 while bit 1 is held high; the later loop pulses it again with bit 1 low.
    // setControl2 leaves device (0, 0) selected, so the write to register 3 between the loops
    // needs no new selection.
    for (int value : {1, 3, 1})
        setControl2(value, 3);
    writeRegister(3, 8);
    for (int value : {0, 2, 0})
        setControl2(value, 3);
}

void KvzDriver_v3::runMotorSteps(bool keepMotor)
{
    if (isMotorProbe()) {
        homeMotor(m_sweepDirection);
        // The counter is reset only after homing, so that counts start from the home position.
        resetMotorCounter();
        if (m_probe.hasMotorSensor())
            setOutputLine(keepMotor);
    }
    stopMotorUnlessKept(keepMotor);
}

bool KvzDriver_v3::stop()
{
    const bool aborted = haltAcquisition();
    if (m_cwMode)
        stopCw();
    else
        m_cwBit = 0;
    if (probeHasSensor()) {
        const std::wstring limit = sysutil::GetProfileStringW(L"Settings", L"TeeTempThresh", L"41.0");
        // The limit comes from the settings, 41.0 by default. wcstod returns 0 for text that does
        // not start with a number.
        setTeeTemperatureLimit(true, std::wcstod(limit.c_str(), nullptr));
    }
    beginAccess();
    selectDevice(2, 1);
    writeRegister(kV3Sequence, 64);
    endAccess();
    if (isMotorProbe())
        enableMotor(false);
    m_running = false;
    return aborted;
}

void KvzDriver_v3::armBnc()
{
    if (m_pciVersion == 1) {
        armBncFirstPci();
        return;
    }
    setControl2(0, 4);
    setControl2(4, 4);
    // Selects the FIFO again after the control writes; ackBnc ends the same way.
    selectMemory(kSelFifo);
}

void KvzDriver_v3::enableBoardInterrupt()
{
    if (isPciVersionAbove1())
        setControl2(8, 8);
}

void KvzDriver_v3::ackBnc()
{
    setControl2(0x10, 0x10);
    setControl2(0, 0x10);
    selectMemory(kSelFifo);
}

void KvzDriver_v3::setHardwareConfig(int pciVersion, int moduleVersion, int channelCount)
{
    // The base class takes the new configuration first; the power tables then follow the module
    // version.
    KvzDriver_v2::setHardwareConfig(pciVersion, moduleVersion, channelCount);
    selectPowerTables(moduleVersion);
}

void KvzDriver_v3::writePowerSerial(int value)
{
    // Module 4 takes a byte of level indices, module 5 two bytes of codes.
    if (m_moduleVersion != 4 && m_moduleVersion != 5)
        return;
    // Bits above this width are ignored, so module 4 uses only the low byte.
    const int bits = m_moduleVersion == 4 ? 8 : 16;
    selectDevice(1, 0);
    writeRegister(3, 4);
    supplyStep(2, 18);
    // Sends the highest bit first, 22 for a one and 18 for a zero, each followed by 5 and 4. On
    // module 4, 0x81 sends 22, six times 18, then 22.
    for (int bit = bits - 1; bit >= 0; --bit) {
        supplyStep(2, (value >> bit) & 1 ? 22 : 18);
        supplyStep(3, 5);
        supplyStep(3, 4);
    }
    supplyStep(2, 26);
    supplyStep(2, 18);
}
