#pragma once

#include "hwdriver/KvzDriver_v2.h"

// Third-generation boards: every register sits on a device chosen through
// register 0 (bus and device); the control registers are on bus 0, device 0.
class KvzDriver_v3 : public KvzDriver_v2 {
public:
    int getDriverVersion() override { return 3; }

    bool run(uint32_t descriptorAddress, bool keepMotor) override;
    bool stop() override;
    bool loadRaylineInfoTable(const uint32_t* table, int parameterCount, int words) override;
    bool loadFocusTables(const uint32_t* t0, const uint32_t* t1, const uint32_t* t2, const uint32_t* t3, int w0,
                         int w1, int w2, int w3) override;
    bool loadShootTable(const uint32_t* table, int words) override;
    // The third generation's receive amplifiers are not built yet: false.
    bool loadVCA(int gain, int v1, int v2, int v3, int v4, int v5, int v6, int v7) override;
    void armBnc() override;
    // Points the power tables at module 4's or 5's.
    void setHardwareConfig(int pciVersion, int moduleVersion, int channelCount) override;
    void writePowerSerial(int value) override;

    bool enableMotor(bool on) override;
    bool setMotorConfig(const MotorConfig& config) override;
    bool stepMotor(bool forward, bool secondFlag, int steps) override;
    void readMotorStatus(int* status1, int* status2) override;
    bool resetMotorCounter() override;
    void writeMotorRegister(int address, int value) override;
    int readMotorRegister(int address, int mask) override;
    // The third generation's limit comes with its TEE supervisor: false.
    bool setTeeTemperatureLimit(bool, double) override { return false; }
    int readAdc(int channel) override { return adcConversion(channel, 4, 3, true); }
    void enableBoardInterrupt() override;
    void ackBnc() override;

    void beginAccess() override;
    void endAccess() override;
    void setControl(int value, int mask) override;
    void setControl2(int value, int mask) override;
    void writeRegister(int reg, int value) override;
    int readBoardMemory(int memory, int address, int mask) override;
    void writeBoardMemory(int memory, int address, int value) override;

    bool loadBoardFirmware(bool txVariant, bool continueOnError, bool rxVariant) override;
    // Every load starts from a program shadow of 255.
    bool loadFirmwareProgram(int fpgaBit, const std::wstring& folder, const std::wstring& file) override;
    // Polls the multiplexer board for its version (0: none answered).
    void detectMux();

    // Multiplexer; not built yet.
    virtual bool loadCWDelayProgrammer();
    virtual void setMuxControl(int, int) {}
    virtual void setMuxAddress(int, int) {}
    virtual void setMuxData(int, int) {}
    virtual void setMuxCount(int, int) {}
    virtual void setMuxRepeat(int, int) {}
    virtual int readRxStatus() { return 0; }

protected:
    bool hasDeviceBus() const override { return true; }
    std::wstring pciFirmwareFile() override;
    void selectBridgeDevice() override;
    void resetBoardRegisters() override;
    // Whether the clock manager (bus 0, device 1) reports its lock.
    bool waitDcmLock();
    bool ddrClockLocked(int mode) override;
    bool ddrPatternMatches(int mode, int expected) override;
    bool ddrMovePhase(bool up, int count, int mode) override;
    bool ddrDcmMode(int number, int threshold, int value, int alignmentMode) override;
    // A 9-bit reading: bit 0 of highReg above the byte of lowReg.
    int readNineBits(int highReg, int lowReg);
    int connectorPort() override;
    void latchMotorStatus(int lastWaitMs) override;
    int readMotorCounterRegister() override;
    void writeMotorTableLength(int count) override;
};
