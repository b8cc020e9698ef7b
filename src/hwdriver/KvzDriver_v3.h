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
    // Sends the gain's code to every amplifier chip; false while the hardware is closed.
    bool loadVCA(int gain, int v1, int v2, int v3, int v4, int v5, int v6, int v7) override;
    // Assigns each of the 32 CW channels a delay tap, prints the assignment
    // and programs the taps; switches CW mode on.
    bool loadVCA4CW(const double* delays, double step, const int* maxAssigned, int i1, int i2, int i3, int i4,
                    double modulus, int j1, int j2) override;
    // frequency in MHz of the 80 MHz reference, below 40.
    void setCWClock(double frequency, uint32_t a, uint32_t b, uint32_t c, int frequencyHz, int word, int muxMode,
                    bool retune) override;
    bool setCWTransmitOn(bool on) override;
    bool loadMuxTable(const uint32_t* const* tables, int count, int repeat) override;
    void startMux() override;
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
    // degrees converted for the connected TEE probe; disabled, the limit is 0.
    bool setTeeTemperatureLimit(bool enable, double degrees) override;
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
    void detectMux() override;

    virtual bool loadCWDelayProgrammer();
    // The multiplexer's registers: each (value AND mask) OR (shadow AND NOT
    // mask), written after selecting bus 0, device 3.
    virtual void setMuxControl(int value, int mask);
    virtual void setMuxAddress(int value, int mask);
    virtual void setMuxData(int value, int mask);
    virtual void setMuxCount(int value, int mask);
    virtual void setMuxRepeat(int value, int mask);
    virtual int readRxStatus();

protected:
    bool hasDeviceBus() const override { return true; }
    std::wstring pciFirmwareFile() override;
    void selectBridgeDevice() override;
    void resetBoardRegisters() override;
    // The 20 MHz DDR alignment and, when it succeeds, the transmit side told
    // so; whether it succeeded.
    bool alignSlowDdrClock();
    // Whether the clock manager (bus 0, device 1) reports its lock.
    bool waitDcmLock();
    bool ddrClockLocked(int mode) override;
    bool ddrPatternMatches(int mode, int expected) override;
    bool ddrMovePhase(bool up, int count, int mode) override;
    bool ddrDcmMode(int number, int threshold, int value, int alignmentMode) override;
    // Writes the shadow's bytes (register, shift) after its masked update.
    void writeMux(int& shadow, int value, int mask, std::initializer_list<std::pair<int, int>> bytes);
    // Both passes of a ten-byte record to the chips the select byte picks.
    void programVca(const uint8_t record[10], uint8_t chip);
    // Steps of a run: the sequence reset and the control's 0x20 pulse; the
    // sequence start with the multiplexer control (register access on); the
    // acquisition controls; the motor probe homed with its counter reset.
    void resetSequence();
    void startSequence(int muxControl);
    void pulseAcquisitionControls();
    void runMotorSteps(bool keepMotor);
    // The CW path's start within a CW-mode run and its stop.
    void startCw();
    void stopCw();
    // A 9-bit reading: bit 0 of highReg above the byte of lowReg.
    int readNineBits(int highReg, int lowReg);
    int connectorPort() override;
    void latchMotorStatus(int lastWaitMs) override;
    int readMotorCounterRegister() override;
    void writeMotorTableLength(int count) override;

private:
    struct MuxShadows {
        int control = 0;
        int address = 0;
        int data = 0;
        int count = 0;
        int repeat = 0;
    };
    MuxShadows m_mux;
};
