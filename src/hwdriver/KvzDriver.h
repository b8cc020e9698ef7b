#pragma once

#include "hwdriver/KvzDriverBase.h"
#include "hwdriver/MotorConfig.h"
#include "platform/PciKit.h"
#include "platform/WideFormat.h"
#include "sysutil/KvzProbe.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

// The common body of every hardware generation: card access, the stored
// configuration, the error lists, the serial EEPROM and the register bus
// primitives the generations build on. Operations whose hardware function is
// not built yet answer false (or 0) and touch nothing.
class KvzDriver : public KvzDriverBase {
public:
    // Error categories.
    enum { ErrCard = 0, ErrFirmware = 1, ErrTests = 2, ErrAlignment = 3 };

    static constexpr uint16_t kVendorId = 0x10B5;
    static constexpr uint16_t kDeviceId = 0x9054;

    KvzDriver();
    ~KvzDriver() override;
    KvzDriver(const KvzDriver&) = delete;
    KvzDriver& operator=(const KvzDriver&) = delete;

    void release() override;
    bool isPciVersionAbove1() override { return m_pciVersion > 1; }
    bool checkPciVersionA() override { return m_pciVersion == 3 || m_pciVersion == 4; }
    bool checkPciVersionB() override { return m_pciVersion == 3 || m_pciVersion == 4; }
    bool isMlaSupported() override { return m_pciVersion == 3 || m_pciVersion == 4; }
    int getMinLineDuration() override { return 978; }
    void clearErrors() override;
    int getPciVersion() override { return m_pciVersion; }
    int getModuleVersion() override { return m_moduleVersion; }
    bool setAcquisitionDisabled(bool disabled) override;
    bool isAcquisitionDisabled() override { return m_acquisitionDisabled; }
    int getRevisionCode() override { return 2; }
    int getMuxVersion() override { return m_muxVersion; }
    int getCardHandle() override;
    bool setCWTransmit(int group, int mask, int value) override;
    bool InitHW(bool programOutputs) override;
    bool closeHW() override;
    bool isHWOpened() override { return m_hwOpened; }
    bool isCardOpen() override { return m_cardOpen; }
    void* getWinDriverHandle() override;
    void setHardwareConfig(int pciVersion, int moduleVersion, int channelCount) override;
    int getRxFirmwareId() override { return m_rxFirmwareId; }
    int getChannelCount() override { return m_channelCount; }
    bool isRunning() override { return m_running; }
    bool LoadPCI(bool loadPci, bool txVariant, bool rxVariant, bool continueOnError) override;
    bool loadGainTable(const uint32_t* table, int words) override;
    bool loadMotorTable(const int* values, int count) override;
    bool loadVCA4CW(const double* delays, double step, const int* maxAssigned, int i1, int i2, int i3, int i4,
                    double modulus, int j1, int j2) override;
    void setCWClock(double frequency, uint32_t a, uint32_t b, uint32_t c, int frequencyHz, int word, int muxMode,
                    bool retune) override;
    bool clearTeeTemperatureLimit() override;
    bool loadMuxTable(const uint32_t* const* tables, int count, int repeat) override;
    void startMux() override;
    int readUserEEPROM(uint8_t* data, int offset, int count) override;
    int writeUserEEPROM(const uint8_t* data, int offset, int count) override;
    int readEEPROM(uint8_t* data, int offset, int count) override;
    int writeEEPROM(const uint8_t* data, int offset, int count) override;
    bool isMotorProbe() override { return m_motorProbe; }
    bool setMotorHomed(bool homed) override;
    int setMotorParams(int speed, int period, int value3, int value4) override;
    bool readStatusBits(bool flags[14]) override;
    bool homeMotor(int ignored) override;
    int readMotorFlags(bool* a, bool* b, bool* c) override;
    bool readMotorCounter(int* value) override;
    int setMotorSweep(int direction, int framesPerSweep, int endOffset) override;
    int setMotorOffset(int offset) override;
    bool setMotorActive(bool active) override;
    void setOutputLine(bool on) override;
    void setProbe(const KvzProbe& probe) override;
    bool activateConnector(int connector) override;
    int getActiveConnector() override { return m_activeConnector; }
    int getProbeId() override { return m_probe.getId(); }
    int getProbeCode(int connector) override;
    int* readProbeCodes(int codes[3]) override;
    int setConnectorMode(int mode) override;
    void selectConnector(int connector) override;
    bool setPower(int plusLevel, int minusLevel, bool test, bool strict, bool fastRelay) override;
    int setPowerTestParams(int settleMs, int count, const int* levels) override;
    void setPowerTolerance(double percent) override { m_powerTolerance = percent; }
    double getPowerTolerance() override { return m_powerTolerance; }
    void readPowerValues(double* measuredPlus, double* measuredMinus, double* expectedPlus, double* expectedMinus,
                         int* settleMs, double* tolerance) override;
    void readHighVoltage(double* plus, double* minus) override;
    int setSyncSignals(int input, int output1, int output2) override;
    void enableLocalInterrupt() override;
    void disableLocalInterrupt() override;
    bool pollBnc() override;
    bool testComponent(int component) override;
    KvzErrorList& getErrors(int category) override;
    int writeAfeBlock(int afe, const uint8_t data[16]) override;
    int afeAccess(int address, int value, bool readBack) override;
    bool phaseAlign(int afeMask) override;
    bool getPhaseAlignResult(int afe) override;
    void getPhaseAlignStatus(uint64_t* status) override;
    void setCWMode(bool on) override;
    bool isCWMode() override { return m_cwMode; }
    bool setCWTransmitOn(bool on) override;
    bool loadTimerValue(int value) override;
    bool getEnableFlag() override { return m_enableFlag; }

    virtual void resetBoards();
    // Loads and tests the PCI bridge FPGA; with PCI versions above 1 enables
    // the local interrupt input and the second control's bit 2048.
    virtual bool loadPciFirmware();
    virtual bool loadBoardFirmware(bool txVariant, bool continueOnError, bool rxVariant) = 0;
    virtual bool loadFirmwareProgram(int deviceBit, const std::wstring& folder, const std::wstring& file);
    virtual bool resetMotorCounter() = 0;
    virtual bool setMotorConfig(const MotorConfig& config) = 0;
    virtual void readMotorStatus(int* status1, int* status2) = 0;
    virtual void setRelay(int relay, bool on);
    // Shifts a word into the supplies' serial interface.
    virtual void writePowerSerial(int value) = 0;
    // The raw 8-bit reading of a monitoring ADC channel (taken modulo 8).
    virtual int readAdc(int channel) = 0;
    virtual void beginAccess() = 0;
    virtual void endAccess() = 0;
    virtual void setControl(int value, int mask) = 0;
    virtual void setControl2(int value, int mask) = 0;
    virtual void writeRegister(int reg, int value) = 0;
    virtual int readBoardMemory(int memory, int address, int mask) = 0;
    virtual void writeBoardMemory(int memory, int address, int value) = 0;
    virtual int readMotorRegister(int address, int mask) = 0;
    virtual void writeMotorRegister(int address, int value) = 0;
    virtual bool ddrPhaseAlign(int mode);

    // Whether the supplies reach the expected voltages of the current level
    // indices; records the failure in category 2.
    bool testPower(bool strict);
    // Writes and reads back three patterns over count words of the selected
    // memory, retrying a failing word once; records the first broken word.
    bool testMemory(uint32_t address, int count, uint32_t mask);
    // The motor controller's table memory over 256 words.
    bool Test3D();
    // Ten samples of both supplies 200 ms apart at scale 39 / scaleDivisor,
    // printed with their averages and standard deviations.
    void printVoltageStatistics(double scaleDivisor);

    // Clear the system area (words 0 to 49) or the user area (50 to 127) of
    // the EEPROM; nothing without an open card.
    void eraseEEPROM();
    void eraseUserEEPROM();

protected:
    // Local window of address space 2.
    static constexpr uint32_t kProgramRegister = 0x0000000;
    static constexpr uint32_t kSelectRegister = 0x0800000;
    static constexpr uint32_t kConfigPort = 0x1000000;
    static constexpr uint32_t kWordArea = 0x2000000;

    // Select register values; a cleared bit selects.
    static constexpr uint32_t kSelNothing = 0xFFFFFFFF;
    static constexpr uint32_t kSelRegisters = 0xFFFFFF7F;
    static constexpr uint32_t kSelRayline = 0xFFFFFFFE;
    static constexpr uint32_t kSelFifo = 0xFFFFFFFD;
    static constexpr uint32_t kSelTransmit = 0xFFFFFFFB;
    static constexpr uint32_t kSelCoefficient = 0xFFFFFFEF;
    static constexpr uint32_t kSelDelay = 0xFFFFFFDF;
    static constexpr uint32_t kSelL2L = 0xFFFFFFBF;

    // Bridge registers.
    static constexpr uint32_t kIntcsr = 0x68;
    static constexpr uint32_t kCntrl = 0x6C;
    static constexpr uint32_t kDmaMode0 = 0x80;
    static constexpr uint32_t kDmaDpr0 = 0x90;
    static constexpr uint32_t kDmaCsr0 = 0xA8;

    static constexpr int kCwBit = 128;
    static constexpr int kRaylineBankWords = 0x20000;

    // The firmware folder, ending in its separator.
    static std::wstring firmwareFolder();
    // The PCI bridge's bitstream for this generation and PCI version; empty
    // when there is none, which fails to open.
    virtual std::wstring pciFirmwareFile() { return L""; }
    // Points register access at the bridge's control device, where there are devices.
    virtual void selectBridgeDevice() {}
    // The generation's part of resetBoards, with register access on.
    virtual void resetBoardRegisters() {}
    // Records message in category 1 unless loaded; whether loading goes on.
    bool firmwareStep(bool loaded, const wchar_t* message, bool continueOnError);
    // The AFEs' alignment status (bus 2, device 3), with register access on.
    int afeStatus();
    // Shifts a byte into the AFE clock control, bit 7 first.
    void shiftAfeClock(int value);
    // ---- DDR clock phase alignment; the default is the register bus of
    // the first two generations ----
    // Whether the DDR clock manager of the mode locked; records the failure.
    virtual bool ddrClockLocked(int mode);
    // One reading of the test pattern, compared with expected.
    virtual bool ddrPatternMatches(int mode, int expected);
    // count phase steps; false at the first step not done.
    virtual bool ddrMovePhase(bool up, int count, int mode);
    // Sets the data path's test mode (4 and 5 the pattern, 6 and 7 a count);
    // whether the managers reached the threshold.
    virtual bool ddrDcmMode(int number, int threshold, int value, int alignmentMode);
    // A DCM mode and 32 good readings of the pattern (or of the count).
    bool ddrPatternBlock(int dcmMode, int alignmentMode, bool counting);
    // One write to the FPGA configuration port.
    void configWrite(uint32_t value);

    // Records a failure in its category and logs it.
    template <typename... Args>
    void error(int category, const wchar_t* format, Args... args)
    {
        static_assert(platform::kFormatArguments<Args...>);
        errorList(category, format, args...);
    }
    void errorList(int category, const wchar_t* format, ...);
    void removeLastError(int category);

    // Every wait for the hardware; zero only yields.
    void pause(std::chrono::microseconds duration);

    uint32_t readConfig(uint32_t offset);
    void writeConfig(uint32_t offset, uint32_t value);
    void bridgeReset();
    bool dmaStart(uint32_t descriptorAddress);
    bool dmaAbort();
    // The end of every run: the DMA start, the engine on, the FIFO selected;
    // false, with nothing of that done, for a zero descriptor address.
    bool startAcquisition(uint32_t descriptorAddress);
    // The start of every stop: the DMA abort, register access off, nothing
    // selected, control bit 2 set; gives the abort's result.
    bool haltAcquisition();

    // which 0 the program register, 1 the select register, else nothing.
    void selectWrite(int which, uint32_t value);
    void selectMemory(uint32_t value) { selectWrite(1, value); }
    void wordWrite(uint32_t address, uint32_t value);
    uint32_t wordRead(uint32_t address);
    void blockWrite(uint32_t address, const uint32_t* words, size_t count);
    void blockRead(uint32_t address, uint32_t* words, size_t count);
    // One register write without the CW bit.
    void writeRegisterPlain(int reg, int value);
    int readRegister(int reg);
    void selectDevice(int bus, int device);
    void updateControl(int& shadow, int value, int mask) { shadow = (value & mask) | (shadow & ~mask); }

    // Writes a table into the selected memory at word 0 (and the next ones at
    // the given words); false, with nothing written, when a table passes its
    // limit.
    struct TableLoad {
        const uint32_t* table;
        int words;
        uint32_t at;
    };
    bool loadTables(uint32_t select, std::initializer_list<TableLoad> tables, int limit);

    // ---- Transmit power ----
    // Points the level tables (and module 5's codes) at those of the module;
    // module 3 always uses its own integer tables.
    void selectPowerTables(int moduleVersion);
    const std::array<double, 16>& plusLevels() const;
    const std::array<double, 16>& minusLevels() const;
    double powerThreshold() const;
    // One command to the supplies of the module; unknown ones send nothing.
    void supplyCommand(int command, int value);
    void supplyRelayCommand(int command, int value);
    // One supply to a level: slowRelay is 7 (positive) or 9 (negative), the
    // fast relay the command after it; levelCommand 2 or 4, its low-range
    // form the command after it.
    void switchSupply(bool aboveThreshold, bool fastRelay, int slowRelay, int levelCommand, int index);
    void supplyClock();
    void supplyPulse();
    void supplyStep(int reg, int value);
    // The ADC sequence of the second and later generations; the reading.
    int adcConversion(int channel, int writeReg, int readReg, bool onSupplyDevice);
    void measureVoltages(double scale, double* plus, double* minus);

    // Whether registers sit on devices chosen by bus and device.
    virtual bool hasDeviceBus() const { return false; }

    // ---- Self tests, by component ----
    bool testPciRegisters();
    bool testRaylineBanks(std::initializer_list<int> banks, int mask);
    bool testPciMemoryBlocks();
    bool testPciFifo();
    bool testTransmitMaster();
    bool testPreprocessing();
    // Tests count words at each address of the selected memory, a result
    // per address; true when all passed.
    bool testMemoryBlocks(uint32_t select, std::initializer_list<uint32_t> addresses, int count,
                          std::vector<bool>& results);
    bool testBoardMemory(uint32_t select, std::initializer_list<uint32_t> addresses, const wchar_t* message);
    bool testDelayBanks();
    bool testPreprocessingMemories();
    bool testPowerLevels();
    bool testMinimalPower();

    // ---- Connectors ----
    // Selects the device of the connector port when the board has devices;
    // the port's register.
    virtual int connectorPort() = 0;
    // v, v OR 0x80, v on the connector port.
    void strobeConnectorPort(int value);

    // ---- Motor ----
    // The status command sequence, with the given wait after its last write;
    // register access is on.
    virtual void latchMotorStatus(int lastWaitMs) = 0;
    virtual int readMotorCounterRegister() = 0;
    virtual void writeMotorTableLength(int count) = 0;
    enum class Seek { Found, Missed, Stuck };
    // Polls the status until the busy flag clears; false, with an error in
    // category 0, for a controller that stays busy.
    bool waitMotorIdle(bool flags[14]);
    // count moves of steps each, every one once the controller is idle; with
    // untilSensor, stops as soon as the home sensor shows.
    Seek stepMotorIdle(bool forward, int steps, int count, bool untilSensor);
    Seek seekHomeSensor();

    static constexpr int kRegTimerData = 0x40004;
    static constexpr int kRegTimerControl = 0x40005;

    bool probeHasMotor() const { return m_probe.hasMotor(); }
    bool probeHasSensor() const { return m_probe.supportsTempAngleSensor(); }
    // Wait 50 ms and switch the motor off, for a motor probe started without
    // keeping its motor and without a temperature/angle sensor.
    void stopMotorUnlessKept(bool keepMotor);
    // The BNC arm pulse of PCI version 1 boards, then the FIFO selected.
    void armBncFirstPci();

    // ---- State ----
    bool m_acquisitionDisabled = true;
    struct CardHolder {
        std::shared_ptr<platform::PciKit> kit;
        platform::PciCardHandle card = 0;
        platform::PciSlot slot;
    };
    std::unique_ptr<CardHolder> m_card;
    bool m_hwOpened = false;
    bool m_cardOpen = false;
    bool m_running = false;
    int m_powerSettleMs = 200;
    int m_powerTestCount = 2;
    std::array<int, 16> m_powerTestLevels{15, 8};
    double m_powerTolerance = 5.0;
    int m_rxFirmwareId = 1;
    int m_control2 = 0;
    int m_programShadow = 0;
    int m_cwBit = 0;
    int m_register11Base = 64;
    int m_powerRelayWord = 0xF0;
    std::array<double, 16> m_plusVolts{};
    std::array<double, 16> m_minusVolts{};
    std::array<int, 16> m_plusCodes{};
    std::array<int, 16> m_minusCodes{};
    int m_plusLevelIndex = 0;
    int m_minusLevelIndex = 0;
    int m_connectorMode = 0;
    int m_activeConnector = -1;
    std::array<int, 3> m_relays{-1, -1, -1};
    int m_rxConfiguration = 0;
    uint8_t m_sweepDirection = 1;
    int m_framesPerSweep = 0;
    bool m_motorProbe = false;
    MotorConfig m_motorConfig;
    bool m_motorHomed = false;
    bool m_motorActive = false;
    int m_homeOffset = 0;
    int m_endOffset = 0;
    KvzProbe m_probe;
    int m_syncCode = 0;
    std::map<int, KvzErrorList> m_errors;
    int m_timerValue = 0;
    int m_control = 0;
    int m_lastBus = 0;
    int m_lastDevice = 0;
    bool m_enableFlag = true;
    int m_muxVersion = 0;
    int m_cwTransmit = 1;
    int m_channelCount = 64;
    int m_pciVersion = 3;
    int m_moduleVersion = 5;
    bool m_cwMode = false;

private:
    void eepromLines(uint32_t set, uint32_t clear);
    void eepromSelect(bool on);
    void eepromSend(bool bit);
    void eepromSendBits(uint32_t bits, int count);
    bool eepromReceive();
    uint16_t eepromReadWord(int address);
    void eepromWriteWord(int address, uint16_t value);
    void eepromWriteEnable(bool enable);
    void eepromErase(int first, int last);
};
