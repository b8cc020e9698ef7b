#pragma once

#include "hwdriver/KvzDriver_v3.h"

#include <array>

// Fourth-generation boards: two serially programmed clock synthesisers,
// eight AFEs on a serial bus of their own and a receive board whose
// per-group registers sit behind a small command interface.
class KvzDriver_v4 : public KvzDriver_v3 {
public:
    static constexpr int kAllAfes = 0xFF;

    KvzDriver_v4();

    int getDriverVersion() override { return 4; }
    // group is an AFE mask; value 0 mutes their CW transmit path, 1 opens it.
    bool setCWTransmit(int group, int mask, int value) override;
    bool run(uint32_t descriptorAddress, bool keepMotor) override;
    bool loadVCA(int gain, int activeTermination, int inputClamp, int filterStatus, int lnaIntegrator,
                 int pgaIntegrator, int hpfEnable, int hpfValue) override;
    // Uses delays, modulus (the CW period), i1 to i4, j1 (termination) and
    // j2 (1: rounding to the nearest sixteenth); step and maxAssigned are
    // not used by this generation.
    bool loadVCA4CW(const double* delays, double step, const int* maxAssigned, int i1, int i2, int i3, int i4,
                    double modulus, int j1, int j2) override;
    // Re-tunes the synthesisers when asked and keeps muxMode for the next run.
    void setCWClock(double frequency, uint32_t a, uint32_t b, uint32_t c, int frequencyHz, int word, int muxMode,
                    bool retune) override;
    bool phaseAlign(int afeMask) override;
    // In this generation the argument is the test pattern the AFEs send.
    bool getPhaseAlignResult(int pattern) override;
    // Byte i of status is AFE i's alignment bit.
    void getPhaseAlignStatus(uint64_t* status) override;
    bool loadTimerValue(int value) override;
    ~KvzDriver_v4() override = default;
    bool loadBoardFirmware(bool txVariant, bool continueOnError, bool rxVariant) override;
    bool ddrPhaseAlign(int mode) override;
    void setHardwareConfig(int pciVersion, int moduleVersion, int channelCount) override;

    virtual void startCWReceive();

    // ---- Clock synthesisers (0 or 1) ----
    // Shifts the 32-bit word (data x 16) OR address in, least significant bit first.
    void writeClockWord(int synthesiser, int address, uint32_t data);
    // The 28-bit data of a register, as the synthesiser shifts it out.
    uint32_t readClockWord(int synthesiser, int reg);
    void pulseClockEnable(int synthesiser);
    // The start-up words of both synthesisers and their read-backs.
    void programClocks();

    // ---- AFE serial bus; the caller brackets with beginAccess and endAccess ----
    void writeAfeRegister(int mask, int reg, int value);
    void readAfeRegisters(int mask, int reg, std::array<int, 8>& out);

    // ---- Receive command interface ----
    // The value read; -1 for a write. Leaves register access on, as does
    // initRxGroups; configureRxGroups ends it.
    int accessRxRegister(int address, int value, bool write);
    void initRxGroups(bool write);
    void configureRxGroups();

    int cwMuxMode() const { return m_cwMuxMode; }

private:
    // Patches the module-5 level tables with this generation's two entries.
    void applyModuleFiveLevels();
    // One read, change and write of a synthesiser's line register.
    void clockLines(int lineRegister, int set, int clear);
    // The closing word after the start-up or re-tuning words.
    void closeClockWords(int synthesiser);
    void resetAfes();
    // address and value bits, most significant first, on the AFE bus.
    void shiftAfeBits(int bits, int count);
    // One strobe of the alignment start; the status that follows.
    int alignmentCheck();
    // The receive registers of the four groups at reg (g x 32 + reg).
    void writeRxGroups(int reg, int value);
    // CW phase codes of the 32 channels, in the order each group is written.
    static std::array<int, 32> cwPhaseCodes(const double* delays, double modulus, bool rounding);

    int m_cwMuxMode = 2;
};
