#include "hwdriver/KvzDriver_v4.h"

#include "sysutil/kvzLogger.h"

namespace {
// Multiplexer control of a CW-mode run by the CW multiplexer mode.
int cwMuxControl(int mode)
{
    switch (mode) {
    case 0: return 0;
    case 1: return 0x10;
    case 3: return 0x08;
    default: return 0x18;
    }
}
} // namespace

bool KvzDriver_v4::run(uint32_t descriptorAddress, bool keepMotor)
{
    // Without descriptors nothing starts: this generation starts the
    // acquisition engine before the DMA channel, which would then feed a
    // FIFO that nobody drains.
    if (isAcquisitionDisabled() || descriptorAddress == 0)
        return false;
    resetSequence();
    beginAccess();
    const int muxControl = m_cwMode ? cwMuxControl(m_cwMuxMode) : 0x18;
    startSequence(muxControl);
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_DEBUG, 0)(L"muxCtrl %0x ", muxControl);
    if (m_cwMode)
        startCWReceive();
    endAccess();

    if (m_rxFirmwareId == 4) {
        beginAccess();
        selectDevice(1, 5);
        writeRegister(7, 0);
        if (m_timerValue != 0) {
            writeRegister(7, 2);
            writeRegister(7, 3);
        }
        endAccess();
    }

    pulseAcquisitionControls();
    runMotorSteps(keepMotor);
    setControl(0, 0x10);
    setControl(1, 3);
    selectMemory(kSelFifo);
    if (!dmaStart(descriptorAddress))
        return false;
    m_running = true;
    return true;
}

void KvzDriver_v4::startCWReceive()
{
    m_cwBit = 0;
    beginAccess();
    selectDevice(1, 0);
    writeRegister(11, 0);
    writeRegister(9, m_cwTransmit);
    selectDevice(2, 5);
    writeRegister(5, 0);
    writeRxGroups(26, 1);
    endAccess();
}
