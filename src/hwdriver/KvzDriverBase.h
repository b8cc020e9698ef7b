/*
 * Declares the abstract interface through which callers work the hardware without knowing its
 * generation. KvzDriver answers many of the operations from stored state or shared code and leaves
 * others, such as run, stop and the BNC arming, to classes derived from it. Loads, power changes
 * and tests report success through their return value, and the reasons for failures are collected
 * as text by category in the lists behind getErrors.
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>

// A forward declaration is enough because setProbe takes only a reference; code that uses the
// probe's members needs its full header.
class KvzProbe;

// The failures of one category, oldest first.
using KvzErrorList = std::list<std::wstring>;

// The one interface through which the sequencer, the strategies and the SDKs
// drive the beamforming hardware. The order of the operations is fixed: it is
// shared between separately built libraries.
class KvzDriverBase {
public:
    virtual void release() = 0;
    virtual bool isPciVersionAbove1() = 0;
    virtual bool checkPciVersionA() = 0;
    virtual bool checkPciVersionB() = 0;
    virtual bool isMlaSupported() = 0;
    virtual int getMinLineDuration() = 0;
    virtual int getDriverVersion() = 0;
    virtual void clearErrors() = 0;
    virtual int getPciVersion() = 0;
    virtual int getModuleVersion() = 0;
    virtual bool setAcquisitionDisabled(bool disabled) = 0;
    // KvzDriver starts with this flag true.
    virtual bool isAcquisitionDisabled() = 0;
    virtual int getRevisionCode() = 0;
    virtual int getMuxVersion() = 0;
    virtual int getCardHandle() = 0;
    virtual bool setCWTransmit(int group, int mask, int value) = 0;
    virtual bool InitHW(bool programOutputs) = 0;
    virtual bool closeHW() = 0;
    virtual bool isHWOpened() = 0;
    // Kept apart from isHWOpened: KvzDriver holds a separate flag for each, and both start false.
    virtual bool isCardOpen() = 0;
    virtual void* getWinDriverHandle() = 0;
    // Until this is called KvzDriver assumes PCI version 3, module version 5 and 64 channels. The
    // PCI version also decides the answers of the version checks above: 3 and 4 pass
    // checkPciVersionA, checkPciVersionB and isMlaSupported, while 2 passes only
    // isPciVersionAbove1.
    virtual void setHardwareConfig(int pciVersion, int moduleVersion, int channelCount) = 0;
    virtual int getRxFirmwareId() = 0;
    virtual int getChannelCount() = 0;
    virtual bool run(uint32_t descriptorAddress, bool keepMotor) = 0;
    virtual bool stop() = 0;
    virtual bool isRunning() = 0;
    virtual bool LoadPCI(bool loadPci, bool txVariant, bool rxVariant, bool continueOnError) = 0;
    virtual bool loadRaylineInfoTable(const uint32_t* table, int parameterCount, int words) = 0;
    virtual bool loadGainTable(const uint32_t* table, int words) = 0;
    virtual bool loadFocusTables(const uint32_t* t0, const uint32_t* t1, const uint32_t* t2, const uint32_t* t3,
                                 int w0, int w1, int w2, int w3) = 0;
    virtual bool loadShootTable(const uint32_t* table, int words) = 0;
    virtual bool loadMotorTable(const int* values, int count) = 0;
    virtual bool loadVCA(int gain, int v1, int v2, int v3, int v4, int v5, int v6, int v7) = 0;
    virtual bool loadVCA4CW(const double* delays, double step, const int* maxAssigned, int i1, int i2, int i3,
                            int i4, double modulus, int j1, int j2) = 0;
    virtual void setCWClock(double frequency, uint32_t a, uint32_t b, uint32_t c, int frequencyHz, int word,
                            int muxMode, bool retune) = 0;
    virtual bool setTeeTemperatureLimit(bool enable, double degrees) = 0;
    virtual bool clearTeeTemperatureLimit() = 0;
    // The one operation with a default body: an implementation without a detection step inherits
    // this and does nothing, whereas leaving out any of the others keeps the class abstract.
    virtual void detectMux() {}
    virtual bool loadMuxTable(const uint32_t* const* tables, int count, int repeat) = 0;
    virtual void startMux() = 0;
    virtual int readUserEEPROM(uint8_t* data, int offset, int count) = 0;
    virtual int writeUserEEPROM(const uint8_t* data, int offset, int count) = 0;
    virtual int readEEPROM(uint8_t* data, int offset, int count) = 0;
    virtual int writeEEPROM(const uint8_t* data, int offset, int count) = 0;
    virtual bool enableMotor(bool on) = 0;
    virtual bool isMotorProbe() = 0;
    virtual bool setMotorHomed(bool homed) = 0;
    virtual int setMotorParams(int speed, int period, int value3, int value4) = 0;
    // The array bound is not enforced, since the parameter is really a pointer; the caller must
    // provide room for 14 flags. The same holds for the three codes of readProbeCodes and the 16
    // bytes of writeAfeBlock.
    virtual bool readStatusBits(bool flags[14]) = 0;
    virtual bool stepMotor(bool forward, bool secondFlag, int steps) = 0;
    virtual bool homeMotor(int ignored) = 0;
    virtual int readMotorFlags(bool* a, bool* b, bool* c) = 0;
    virtual bool readMotorCounter(int* value) = 0;
    virtual int setMotorSweep(int direction, int framesPerSweep, int endOffset) = 0;
    virtual int setMotorOffset(int offset) = 0;
    virtual bool setMotorActive(bool active) = 0;
    virtual void setOutputLine(bool on) = 0;
    virtual void setProbe(const KvzProbe& probe) = 0;
    virtual bool activateConnector(int connector) = 0;
    // KvzDriver starts at -1, so a caller must not use the answer as an index before a connector
    // has been chosen.
    virtual int getActiveConnector() = 0;
    virtual int getProbeId() = 0;
    virtual int getProbeCode(int connector) = 0;
    virtual int* readProbeCodes(int codes[3]) = 0;
    virtual int setConnectorMode(int mode) = 0;
    virtual void selectConnector(int connector) = 0;
    // The levels are indices, not volts. KvzDriver keeps 16 entries per supply in its voltage
    // tables, so the indices run from 0 to 15.
    virtual bool setPower(int plusLevel, int minusLevel, bool test, bool strict, bool fastRelay) = 0;
    // KvzDriver starts with a settling time of 200 ms and the two levels 15 and 8, and has room
    // for 16 levels.
    virtual int setPowerTestParams(int settleMs, int count, const int* levels) = 0;
    // A percentage, not a fraction: KvzDriver's initial 5.0 stands for 5 %.
    virtual void setPowerTolerance(double percent) = 0;
    virtual double getPowerTolerance() = 0;
    virtual void readPowerValues(double* measuredPlus, double* measuredMinus, double* expectedPlus,
                                 double* expectedMinus, int* settleMs, double* tolerance) = 0;
    virtual void readHighVoltage(double* plus, double* minus) = 0;
    virtual int setSyncSignals(int input, int output1, int output2) = 0;
    virtual void armBnc() = 0;
    virtual void enableBoardInterrupt() = 0;
    virtual void enableLocalInterrupt() = 0;
    virtual void disableLocalInterrupt() = 0;
    virtual bool pollBnc() = 0;
    virtual void ackBnc() = 0;
    virtual bool testComponent(int component) = 0;
    // Returns a reference, so changes the caller makes reach the list itself. KvzDriver numbers
    // the categories 0 for the card, 1 for firmware, 2 for tests and 3 for alignment.
    virtual KvzErrorList& getErrors(int category) = 0;
    virtual int writeAfeBlock(int afe, const uint8_t data[16]) = 0;
    // In KvzDriver the low 7 bits of address and the low 12 bits of value count. Each call waits 1
    // ms, so a block of 16 entries takes at least 16 ms.
    virtual int afeAccess(int address, int value, bool readBack) = 0;
    // KvzDriver accepts the masks 0, 15 and 240; any other one returns false.
    virtual bool phaseAlign(int afeMask) = 0;
    virtual bool getPhaseAlignResult(int afe) = 0;
    virtual void getPhaseAlignStatus(uint64_t* status) = 0;
    virtual void setCWMode(bool on) = 0;
    virtual bool isCWMode() = 0;
    virtual bool setCWTransmitOn(bool on) = 0;
    virtual bool loadTimerValue(int value) = 0;
    virtual bool getEnableFlag() = 0;
    // Virtual, so deleting an implementation through a pointer to this interface runs its own
    // destructor too.
    virtual ~KvzDriverBase() = default;
};
