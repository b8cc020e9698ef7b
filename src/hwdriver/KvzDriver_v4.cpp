#include "hwdriver/KvzDriver_v4.h"

namespace {
using std::chrono::milliseconds;

constexpr int kClockBus = 2;
constexpr int kClockDevice = 13;
constexpr int kClockLine = 0x01;
constexpr int kDataLine = 0x02;
constexpr int kLatchEnable = 0x04;
constexpr int kReadRequest = 14;
constexpr int kClosingAddress = 15;
constexpr uint32_t kClosingData = 1;
constexpr int kRegisters = 13;

// Start-up words of synthesisers 0 and 1 at addresses 0 to 11.
constexpr uint32_t kStartupWords[2][12] = {
    {0x802C004, 0x6908005, 0x8118000, 0xE918600, 0xE918600, 0x119400, 0x118000, 0x6804018, 0x680C001,
     0x6900004, 0x13C04F, 0x8000188},
    {0x6800020, 0x8140000, 0x8118000, 0x6840000, 0x6800000, 0x6800000, 0x6800000, 0x2118032, 0x6800001,
     0x6801004, 0x13C04F, 0x8000184},
};

// Synthesiser 0's address-1 data for a CW frequency.
uint32_t cwReferenceWord(int frequencyHz)
{
    switch (frequencyHz) {
    case 1000000: return 0x6920005;
    case 1111111: return 0x6912005;
    case 1666666: return 0x6910005;
    case 2000000: return 0x6906005;
    case 2500000: return 0x6908005;
    case 3333333: return 0x6902005;
    case 4000000: return 0x6986005;
    case 5000000: return 0x6900005;
    case 6666666: return 0x6982005;
    default: return 0x6918005;
    }
}

int lineRegister(int synthesiser) { return synthesiser == 0 ? 1 : 2; }
} // namespace

KvzDriver_v4::KvzDriver_v4()
{
    m_timerValue = 0;
    selectPowerTables(m_moduleVersion);
    applyModuleFiveLevels();
}

void KvzDriver_v4::setHardwareConfig(int pciVersion, int moduleVersion, int channelCount)
{
    KvzDriver_v3::setHardwareConfig(pciVersion, moduleVersion, channelCount);
    applyModuleFiveLevels();
}

void KvzDriver_v4::applyModuleFiveLevels()
{
    if (m_moduleVersion != 5)
        return;
    m_plusVolts[1] = 5.0;
    m_plusCodes[1] = 143;
    m_minusVolts[14] = -5.0;
    m_minusCodes[14] = 112;
}

// ---- Clock synthesisers ----

void KvzDriver_v4::clockLines(int reg, int set, int clear)
{
    const int lines = readRegister(reg);
    writeRegister(reg, (lines & ~clear) | set);
}

void KvzDriver_v4::writeClockWord(int synthesiser, int address, uint32_t data)
{
    const int r = lineRegister(synthesiser);
    const uint32_t word = data << 4 | (static_cast<uint32_t>(address) & 0xF);
    beginAccess();
    pause(milliseconds(2));
    selectDevice(kClockBus, kClockDevice);
    clockLines(r, 0x80, 0);
    clockLines(r, 0x40, 0);
    clockLines(r, 0, kClockLine);
    clockLines(r, 0, kLatchEnable);
    for (int bit = 0; bit < 32; ++bit) {
        clockLines(r, (word >> bit & 1) ? kDataLine : 0, kDataLine);
        clockLines(r, kClockLine, 0);
        clockLines(r, 0, kClockLine);
    }
    clockLines(r, kLatchEnable, 0);
    pause(milliseconds(2));
    endAccess();
}

uint32_t KvzDriver_v4::readClockWord(int synthesiser, int reg)
{
    const int r = lineRegister(synthesiser);
    const int dataRegister = synthesiser == 0 ? 3 : 4;
    writeClockWord(synthesiser, kReadRequest, static_cast<uint32_t>(reg));
    pause(milliseconds(1));
    beginAccess();
    pause(milliseconds(2));
    selectDevice(kClockBus, kClockDevice);
    clockLines(r, 0, kLatchEnable);
    uint32_t word = 0;
    for (int bit = 0; bit < 32; ++bit) {
        clockLines(r, kClockLine, 0);
        word |= static_cast<uint32_t>(readRegister(dataRegister) & 1) << bit;
        clockLines(r, 0, kClockLine);
    }
    clockLines(r, kLatchEnable, 0);
    pause(milliseconds(2));
    endAccess();
    return word >> 4;
}

void KvzDriver_v4::pulseClockEnable(int synthesiser)
{
    const int r = lineRegister(synthesiser);
    beginAccess();
    pause(milliseconds(2));
    selectDevice(kClockBus, kClockDevice);
    writeRegister(r, 0x6C);
    pause(milliseconds(2));
    writeRegister(r, 0xEC);
    endAccess();
}

void KvzDriver_v4::closeClockWords(int synthesiser)
{
    // Sent with the normal word sequence: the data line follows every bit.
    writeClockWord(synthesiser, kClosingAddress, kClosingData);
}

void KvzDriver_v4::programClocks()
{
    for (int s = 0; s < 2; ++s)
        for (int address = 0; address < 12; ++address)
            writeClockWord(s, address, kStartupWords[s][address]);
    for (int s = 0; s < 2; ++s)
        for (int reg = 0; reg < kRegisters; ++reg)
            readClockWord(s, reg);
}

void KvzDriver_v4::setCWClock(double, uint32_t a, uint32_t b, uint32_t c, int frequencyHz, int word, int muxMode,
                              bool retune)
{
    m_cwMuxMode = muxMode;
    if (retune) {
        writeClockWord(0, 0, 0x802C004);
        writeClockWord(0, 1, cwReferenceWord(frequencyHz));
        for (auto [address, data] : {std::pair{1, 0x8180000u}, {2, 0x811C000u}, {7, 0x211C032u}, {6, 0x6800020u},
                                     {9, 0x6801404u}})
            writeClockWord(1, address, data);
        closeClockWords(0);
        closeClockWords(1);
        pulseClockEnable(1);
    }
    beginAccess();
    selectDevice(1, 5);
    writeRegister(1, word & 0xFF);
    writeRegister(2, (word >> 8) & 0xFF);
    selectDevice(2, 5);
    for (auto [reg, value] : {std::pair{7, a & 0xFF}, {8, (a >> 8) & 0xFF}, {9, b & 0xFF}, {10, (b >> 8) & 0x3},
                              {11, c & 0xFF}, {12, (c >> 8) & 0xF}})
        writeRegister(reg, static_cast<int>(value));
    endAccess();
}

// ---- Timer ----

bool KvzDriver_v4::loadTimerValue(int value)
{
    m_timerValue = value;
    if (value == 0)
        return true;
    const auto bits = static_cast<uint32_t>(value);
    beginAccess();
    selectDevice(1, 5);
    writeRegister(7, 0);
    for (int reg : {6, 5, 4, 3})
        writeRegister(reg, static_cast<int>(bits >> (8 * (reg - 3)) & 0xFF));
    pause(milliseconds(1));
    writeRegister(7, 0);
    pause(milliseconds(1));
    writeRegister(7, 2);
    uint32_t readBack = 0;
    for (int reg : {3, 4, 5, 6})
        readBack |= static_cast<uint32_t>(readRegister(reg) & 0xFF) << (8 * (reg - 3));
    endAccess();
    return readBack == bits;
}
