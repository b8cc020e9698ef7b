/*
 * Sets the positive and negative high voltage supplies, measures them and checks them against
 * level tables. setPower turns the requested levels into table indices, picks a range by voltage
 * and sends commands whose register sequence depends on the module version. The indices stay in
 * members because the command encoding and testPower both read them later. Measuring goes through
 * measureVoltages, which scales the ADC codes of channels 0 and 1 to volts. The negative tables
 * run from the strongest level at index 0 to the weakest at index 15, so negative levels are
 * mirrored on the way in and out.
 */
#include "hwdriver/KvzDriver.h"

#include "platform/WideFormat.h"

#include <algorithm>
#include <cmath>

namespace {

using Levels = std::array<double, 16>;
using Codes = std::array<int, 16>;

// Level tables in volts by level index.
constexpr Levels kPlusDouble = {6, 6, 7, 7, 7, 7, 7, 8, 16, 18, 22, 25, 25, 32, 42, 47};
constexpr Levels kMinusDouble = {-47, -42, -32, -26, -26, -22, -19, -16, -8, -7, -7, -7, -7, -7, -6, -6};
constexpr Levels kPlusInteger = {5, 9, 19, 25, 28, 32, 36, 39, 47, 52, 55, 68, 71, 76, 87, 95};
constexpr Levels kMinusInteger = {-95, -87, -76, -71, -68, -56, -52, -47, -38, -36, -31, -27, -25, -19, -10, -5};
constexpr Levels kPlusModule4 = {2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 16, 18, 22, 25, 25, 32, 42, 47};
constexpr Levels kMinusModule4 = {-47, -42, -32, -26, -26, -22, -19, -16, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5};
constexpr Levels kPlusModule5 = {2.24,  9.97,  10.91, 12.29, 14.22, 15.72, 17.59, 19.12,
                                 22.17, 24.73, 27.02, 30.94, 37.32, 40.02, 45.42, 48.68};
constexpr Levels kMinusModule5 = {-48.53, -45.73, -39.76, -36.96, -30.84, -26.57, -24.82, -22.12,
                                  -19.11, -17.04, -15.29, -13.25, -12.08, -10.8,  -9.53,  -2.51};
// Relay codes for module 5, looked up by the same index as the level tables.
constexpr Codes kPlusCodes = {122, 220, 225, 229, 235, 237, 240, 242, 244, 246, 249, 251, 252, 253, 254, 255};
constexpr Codes kMinusCodes = {0, 1, 2, 3, 4, 6, 9, 11, 13, 16, 19, 22, 27, 30, 36, 175};

constexpr int kPowerAttempts = 20;
constexpr int kStatisticsSamples = 10;
// Deviations up to this many volts pass whatever their share, below module 5.
constexpr double kPowerSlackVolts = 5.0;

// Supply registers: register 5 clocked by register 4 (module 1 and the
// module 3 serial interface), or bus 1, device 0 registers 2 and 3 pulsed
// by register 1 (modules 2, 4 and 5).
constexpr int kRegSupplyWord = 5;
constexpr int kRegSupplyClock = 4;
constexpr int kRegPulse = 1;
constexpr int kRegCommand = 2;
constexpr int kRegValue = 3;

} // namespace

void KvzDriver::selectPowerTables(int moduleVersion)
{
    const bool module4 = moduleVersion == 4;
    const bool module5 = moduleVersion == 5;
    // Module 3 gets the default tables here, but plusLevels and minusLevels bypass them and use
    // the integer tables for it.
    m_plusVolts = module4 ? kPlusModule4 : module5 ? kPlusModule5 : kPlusDouble;
    m_minusVolts = module4 ? kMinusModule4 : module5 ? kMinusModule5 : kMinusDouble;
    m_plusCodes = kPlusCodes;
    m_minusCodes = kMinusCodes;
}

const std::array<double, 16>& KvzDriver::plusLevels() const
{
    return m_moduleVersion == 3 ? kPlusInteger : m_plusVolts;
}

const std::array<double, 16>& KvzDriver::minusLevels() const
{
    return m_moduleVersion == 3 ? kMinusInteger : m_minusVolts;
}

double KvzDriver::powerThreshold() const
{
    // The boundary in volts between the low and high range. The lowest levels in the tables of
    // modules 4 and 5 already exceed 2.0, so with those the fastRelay argument alone picks the
    // relay.
    switch (m_moduleVersion) {
    case 3: return 8.0;
    case 4:
    case 5: return 2.0;
    default: return 9.0;
    }
}

bool KvzDriver::setPower(int plusLevel, int minusLevel, bool test, bool strict, bool fastRelay)
{
    if (!isHWOpened()) {
        error(ErrCard, L"setPower failed: HW is not opened");
        return false;
    }
    const int module = m_moduleVersion;
    if (module == 3) {
        // Module 3 takes levels 0 to 31, two for each table entry, so levels 14 and 15 both become
        // index 7.
        plusLevel /= 2;
        minusLevel /= 2;
    }
    m_plusLevelIndex = std::clamp(plusLevel, 0, 15);
    // The mirrored index makes level 0 the weakest negative voltage and level 15 the strongest.
    // Clamping keeps out-of-range requests inside the table.
    m_minusLevelIndex = std::clamp(15 - minusLevel, 0, 15);
    // Other modules get command 1 before new levels are sent.
    if (module != 3 && module != 4 && module != 5)
        supplyCommand(1, 0);

    const double plus = plusLevels()[static_cast<size_t>(m_plusLevelIndex)];
    const double minus = minusLevels()[static_cast<size_t>(m_minusLevelIndex)];
    const double threshold = powerThreshold();
    switchSupply(plus > threshold, fastRelay, 7, 2, m_plusLevelIndex);
    // The negative supply switches ranges on its magnitude, as the positive
    // one does.
    switchSupply(std::fabs(minus) > threshold, fastRelay, 9, 4, m_minusLevelIndex);
    // Without the test the result is true and says nothing about the voltage reached.
    return test ? testPower(strict) : true;
}

void KvzDriver::switchSupply(bool aboveThreshold, bool fastRelay, int slowRelay, int levelCommand, int index)
{
    // Modules with relays switch them first (the fast relay, or the slow
    // one above the threshold), then set the level; the older modules have
    // a level command for each range.
    if (m_moduleVersion > 2) {
        // For the positive supply this sends 7 for the slow relay or 8 for the fast one, followed
        // by command 2; for the negative supply it sends 9 or 10, then 4.
        supplyCommand(aboveThreshold && !fastRelay ? slowRelay : slowRelay + 1, 0);
        supplyCommand(levelCommand, index);
    } else {
        // The even command selects the high range and the next odd one the low range: 2 or 3 for
        // plus, 4 or 5 for minus.
        supplyCommand(aboveThreshold ? levelCommand : levelCommand + 1, index);
    }
}

void KvzDriver::supplyClock()
{
    for (int value : {0, 128, 0})
        writeRegister(kRegSupplyClock, value);
}

void KvzDriver::supplyPulse()
{
    // Bit 7 makes the pulse. Register 1 belongs to the selected device, so bus 1, device 0 must
    // have been selected before.
    for (int value : {0, 128, 0})
        writeRegister(kRegPulse, value);
}

void KvzDriver::supplyStep(int reg, int value)
{
    writeRegister(reg, value);
    supplyPulse();
}

void KvzDriver::supplyCommand(int command, int value)
{
    const int module = m_moduleVersion;
    // Commands that a module does not know are dropped before any register access; module 3 has
    // none here.
    const bool known = module == 1 ? command >= 0 && command <= 5
                       : module == 2 ? command >= 0 && command <= 5
                       : module == 4 || module == 5 ? command == 2 || command == 4 || (command >= 7 && command <= 10)
                                                    : false;
    if (!known)
        return;
    beginAccess();
    if (module == 1) {
        if (command == 0 || command == 1) {
            writeRegister(kRegSupplyWord, command == 0 ? 0 : 6);
            supplyClock();
        } else {
            // Module 1 ignores the value and sends both stored indices, so commands 2 to 5 all
            // refresh both supplies. Plus index 13 and minus index 2 give 5 * 8 + 6 = 46, then 3 |
            // 8 = 11.
            writeRegister(kRegSupplyWord, (m_plusLevelIndex & 7) * 8 + 6);
            supplyClock();
            // The low bit of this word is set for every plus index, and the next bit carries bit 3
            // of that index.
            writeRegister(kRegSupplyWord, ((m_plusLevelIndex | 4) / 4) | (m_minusLevelIndex * 4));
            supplyClock();
        }
    } else if (module == 2) {
        selectDevice(1, 0);
        supplyStep(kRegCommand, 0);
        if (command <= 1) {
            supplyStep(kRegCommand, 1);
            // Command 1 repeats this sequence 15 times, while command 0 stops after the step
            // above.
            for (int i = 0; command == 1 && i < 15; ++i) {
                writeRegister(kRegCommand, 2);
                writeRegister(kRegPulse, 0);
                writeRegister(kRegPulse, 128);
                writeRegister(4, 0);
                supplyStep(kRegCommand, 3);
            }
        } else {
            const bool low = command == 3 || command == 5;
            // Bit 4 marks the low range and the second step picks the supply. Command 5 with value
            // 12 sends 28, then 16.
            supplyStep(kRegValue, low ? value | 0x10 : value);
            supplyStep(kRegCommand, command <= 3 ? 8 : 16);
        }
    } else {
        supplyRelayCommand(command, value);
    }
    endAccess();
}

void KvzDriver::supplyRelayCommand(int command, int value)
{
    const bool module5 = m_moduleVersion == 5;
    const auto index = static_cast<size_t>(std::clamp(value, 0, 15));
    switch (command) {
    case 2:
        // The relay word is shared by both supplies, so just the part of this one is replaced.
        // Module 5 uses a byte of table code for each supply, module 4 a plain nibble: plus index
        // 9 and minus index 6 make 0x69.
        m_powerRelayWord = module5 ? (m_powerRelayWord & ~0xFF) | m_plusCodes[index]
                                   : (m_powerRelayWord & ~0x0F) | (value & 0x0F);
        writePowerSerial(m_powerRelayWord);
        return;
    case 4:
        m_powerRelayWord = module5 ? (m_powerRelayWord & ~0xFF00) | (m_minusCodes[index] << 8)
                                   : (m_powerRelayWord & ~0xF0) | ((value & 0x0F) << 4);
        writePowerSerial(m_powerRelayWord);
        return;
    default: break;
    }
    // Commands 7 and 8 switch the positive supply's relays on register 2,
    // 9 and 10 the negative one's on register 3; 7 and 9 step through all
    // fifteen taps.
    const bool positive = command == 7 || command == 8;
    const int reg = positive ? kRegCommand : kRegValue;
    const int base = positive ? 16 : 0;
    const int step = positive ? 1 : 2;
    selectDevice(1, 0);
    // Command 8 sends 16, 17, 18 to register 2, and command 10 sends 0, 2, 4 to register 3.
    // Commands 7 and 9 instead alternate the last two values, 18 and 19 or 4 and 6, fifteen times.
    supplyStep(reg, base);
    supplyStep(reg, base + step);
    if (command == 8 || command == 10) {
        supplyStep(reg, base + 2 * step);
        return;
    }
    for (int i = 0; i < 15; ++i) {
        supplyStep(reg, base + 2 * step);
        supplyStep(reg, base + 3 * step);
    }
}

int KvzDriver::adcConversion(int channel, int writeReg, int readReg, bool onSupplyDevice)
{
    // Three bits are kept for the channel because bits 3 and 4 of the same register serve as clock
    // and start lines.
    channel &= 7;
    beginAccess();
    if (onSupplyDevice)
        selectDevice(1, 0);
    const auto toggle = [&] {
        for (int i = 0; i < 8; ++i) {
            writeRegister(writeReg, channel);
            writeRegister(writeReg, channel + 8);
        }
    };
    writeRegister(writeReg, channel);
    pause(std::chrono::milliseconds(1));
    toggle();
    // Bit 4 is raised for at least 1 ms between the two runs of eight clocks, and the 10 ms wait
    // must pass before the second run and the read. One conversion thus takes at least 12 ms.
    writeRegister(writeReg, channel + 16);
    pause(std::chrono::milliseconds(1));
    writeRegister(writeReg, channel);
    pause(std::chrono::milliseconds(10));
    toggle();
    const int value = readRegister(readReg);
    endAccess();
    return value;
}

void KvzDriver::readHighVoltage(double* plus, double* minus)
{
    measureVoltages(m_moduleVersion == 3 ? 39.0 : 13.0, plus, minus);
}

void KvzDriver::measureVoltages(double scale, double* plus, double* minus)
{
    const double plusVolts = readAdc(0) * 5.0 / 255.0 * scale;
    // The ADC code 0 to 255 stands for 0 to 5 V, and the negative divider hangs from 5 V instead
    // of ground. At scale 13, code 51 is 1 V and means 13 V on the plus side but 5 - 4 * 13 = -47
    // V on the minus side.
    const double minusVolts = 5.0 - (5.0 - readAdc(1) * 5.0 / 255.0) * scale;
    if (plus)
        *plus = plusVolts;
    if (minus)
        *minus = minusVolts;
}

bool KvzDriver::testPower(bool strict)
{
    const bool module5 = m_moduleVersion >= 5;
    const double expectedPlus = plusLevels()[static_cast<size_t>(m_plusLevelIndex)];
    const double expectedMinus = minusLevels()[static_cast<size_t>(m_minusLevelIndex)];
    // Tolerances are percentages. Module 5 allows 15 at its weakest level, index 0 for plus and 15
    // for minus, and 5 elsewhere.
    const double plusTolerance = module5 ? (m_plusLevelIndex == 0 ? 15.0 : 5.0) : m_powerTolerance;
    const double minusTolerance = module5 ? (m_minusLevelIndex == 15 ? 15.0 : 5.0) : m_powerTolerance;
    const auto fails = [&](double measured, double expected, double tolerance, bool counts) {
        const double deviation = std::fabs(measured - expected);
        const bool tooFar = deviation / std::fabs(expected) * 100.0 > tolerance;
        // Below module 5 a deviation must exceed both the percentage and 5 V to fail: 10 V
        // measured for 6 V expected still passes. Module 5 goes by the percentage alone, so 10.6 V
        // for 9.97 V fails at 6.3 percent.
        return counts && tooFar && (module5 || deviation > kPowerSlackVolts);
    };
    double plus = 0.0;
    double minus = 0.0;
    for (int attempt = 0; attempt < kPowerAttempts; ++attempt) {
        // Older modules settle before each measurement. Module 5 measures at once and waits only
        // after a failed attempt.
        if (!module5)
            pause(std::chrono::milliseconds(m_powerSettleMs));
        readHighVoltage(&plus, &minus);
        // Strict mode forgives a supply that stays short of its level.
        const bool plusCounts = !strict || plus > expectedPlus;
        const bool minusCounts = !strict || (module5 ? minus < expectedMinus : minus <= expectedMinus);
        // Both supplies have to pass in the same attempt; the first such attempt ends the test.
        if (!fails(plus, expectedPlus, plusTolerance, plusCounts) && !fails(minus, expectedMinus, minusTolerance, minusCounts))
            return true;
        if (module5)
            pause(std::chrono::milliseconds(m_powerSettleMs));
    }
    error(ErrTests, L"v%d KvzDriver::testPower - failed (+:%2.2f/%2.2f -:%2.2f/%2.2f)", m_moduleVersion, plus,
          expectedPlus, minus, expectedMinus);
    return false;
}

int KvzDriver::setPowerTestParams(int settleMs, int count, const int* levels)
{
    m_powerSettleMs = settleMs;
    // The count is cut to the size of the stored array, and null levels make it 0. The result is
    // the number of levels kept.
    m_powerTestCount = levels ? std::clamp(count, 0, static_cast<int>(m_powerTestLevels.size())) : 0;
    // With null levels the array stands in as a valid source, and a count of 0 copies nothing.
    std::copy_n(levels ? levels : m_powerTestLevels.data(), m_powerTestCount, m_powerTestLevels.begin());
    return m_powerTestCount;
}

void KvzDriver::readPowerValues(double* measuredPlus, double* measuredMinus, double* expectedPlus,
                                double* expectedMinus, int* settleMs, double* tolerance)
{
    // Doubling the level for module 3 undoes the halving in setPower, so that i is the table index
    // in both cases.
    const int step = m_moduleVersion == 3 ? 2 : 1;
    for (int i = 0; i < 16; ++i) {
        // The supplies are really switched through all 16 levels and stay at the strongest one
        // afterwards. Each output array that is not null must hold 16 values.
        setPower(i * step, i * step, false, false, false);
        pause(std::chrono::milliseconds(m_powerSettleMs));
        double plus = 0.0;
        double minus = 0.0;
        readHighVoltage(&plus, &minus);
        const auto at = static_cast<size_t>(i);
        if (measuredPlus)
            measuredPlus[i] = plus;
        if (measuredMinus)
            measuredMinus[i] = minus;
        if (expectedPlus)
            expectedPlus[i] = plusLevels()[at];
        if (expectedMinus)
            expectedMinus[i] = minusLevels()[15 - at];
    }
    if (settleMs)
        *settleMs = m_powerSettleMs;
    if (tolerance)
        *tolerance = m_powerTolerance;
}

void KvzDriver::printVoltageStatistics(double scaleDivisor)
{
    // The divisor must not be zero. A divisor of 1 gives module 3's scale of 39 and a divisor of 3
    // gives 13, the scale of the others.
    const double scale = 39.0 / scaleDivisor;
    double plus[kStatisticsSamples];
    double minus[kStatisticsSamples];
    for (int i = 0; i < kStatisticsSamples; ++i) {
        // Pausing between samples but not before the first adds 1.8 seconds over the ten samples.
        if (i > 0)
            pause(std::chrono::milliseconds(200));
        measureVoltages(scale, &plus[i], &minus[i]);
        platform::wprint(L"pvoltagevalue %4.2lfV mvoltagevalue %4.2lfV\n", plus[i], minus[i]);
    }
    const auto mean = [](const double* v) {
        double sum = 0.0;
        for (int i = 0; i < kStatisticsSamples; ++i)
            sum += v[i];
        return sum / kStatisticsSamples;
    };
    const auto deviation = [](const double* v, double average) {
        double sum = 0.0;
        for (int i = 0; i < kStatisticsSamples; ++i)
            sum += (v[i] - average) * (v[i] - average);
        // Dividing by the full sample count gives the deviation of these ten values themselves,
        // not an estimate for a larger set.
        return std::sqrt(sum / kStatisticsSamples);
    };
    const double avePlus = mean(plus);
    const double aveMinus = mean(minus);
    platform::wprint(L"***ave: avePVolt %4.2lfV aveMVolt %4.2lfV\n", avePlus, aveMinus);
    platform::wprint(L"***sd:  SDPVolt %4.2lfV SDMVolt %4.2lfV\n\n", deviation(plus, avePlus), deviation(minus, aveMinus));
}
