/*
 * Declares the first-generation driver, which supplies the register, access and memory primitives
 * that the shared KvzDriver code calls through virtual functions. Its own run, stop and table
 * loading are built on the same primitives. KvzDriver_v2 inherits this register bus and replaces
 * only what differs, so a change here also reaches the second generation.
 */
#pragma once

#include "hwdriver/KvzDriver.h"

// First-generation boards: the register file addressed by index, register 0
// being the control register, register 15 the second control register.
class KvzDriver_v1 : public KvzDriver {
public:
    int getDriverVersion() override { return 1; }

    bool run(uint32_t descriptorAddress, bool keepMotor) override;
    bool stop() override;
    bool loadRaylineInfoTable(const uint32_t* table, int parameterCount, int words) override;
    // Only t0 and t1 are loaded, with w0 and w1 as their lengths.
    bool loadFocusTables(const uint32_t* t0, const uint32_t* t1, const uint32_t* t2, const uint32_t* t3, int w0,
                         int w1, int w2, int w3) override;
    bool loadShootTable(const uint32_t* table, int words) override;
    // Only gain reaches the board. Returns false if the hardware is not open.
    bool loadVCA(int gain, int v1, int v2, int v3, int v4, int v5, int v6, int v7) override;
    void armBnc() override;
    void enableBoardInterrupt() override;
    void ackBnc() override;

    // Calls do not nest; one endAccess closes access for every caller.
    void beginAccess() override;
    void endAccess() override;
    void setControl(int value, int mask) override;
    void setControl2(int value, int mask) override;
    void writeRegister(int reg, int value) override;
    int readBoardMemory(int memory, int address, int mask) override;
    void writePowerSerial(int value) override;

    bool enableMotor(bool on) override;
    bool setMotorConfig(const MotorConfig& config) override;
    bool stepMotor(bool forward, bool secondFlag, int steps) override;
    void readMotorStatus(int* status1, int* status2) override;
    bool resetMotorCounter() override;
    void writeMotorRegister(int address, int value) override;
    int readMotorRegister(int address, int mask) override;
    // Ignores both arguments: these boards have one fixed limit.
    bool setTeeTemperatureLimit(bool enable, double degrees) override;
    int readAdc(int channel) override;
    void writeBoardMemory(int memory, int address, int value) override;

protected:
    int connectorPort() override { return 4; }
    // lastWaitMs is the pause after the final command, before the counter is read.
    void latchMotorStatus(int lastWaitMs) override;
    int readMotorCounterRegister() override;
    void writeMotorTableLength(int count) override;

    // The motor controller's registers.
    static constexpr int kMotorCommand = 0x40008;
    // Written, it takes direction and step count; read, it gives the motor counter.
    static constexpr int kMotorStep = 0x40009;
    static constexpr int kMotorControl = 0x4000A;
    static constexpr int kMotorData = 0x4000B;
    static constexpr int kMotorAddress = 0x4000C;
    // Takes the table length on writes, but readMotorRegister reads register data from it.
    static constexpr int kMotorLength = 0x4000D;
    static constexpr int kMotorConfig = 0x4000E;
};
