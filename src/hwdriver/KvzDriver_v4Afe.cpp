#include "hwdriver/KvzDriver_v4.h"

#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"

namespace {
using std::chrono::milliseconds;

constexpr int kAfeBus = 2;
constexpr int kAfeDevice = 12;
constexpr int kRegSelects = 2;
constexpr int kRegLines = 3;
constexpr int kRegReadBack = 4;
constexpr int kNoneSelected = 0xFF;
constexpr int kAfes = 8;
constexpr int kAlignTries = 10;
constexpr int kAligned = 0x78;
// The receive register holding each AFE's alignment bit (bit 3).
constexpr int kAfeStatusRegister[kAfes] = {84, 85, 20, 21, 52, 53, 116, 117};

int clampBits(int inputClamp)
{
    switch (inputClamp) {
    case 800: return 0x600;
    case 1200: return 0x200;
    default: return 0;
    }
}

int filterBits(int filterStatus)
{
    switch (filterStatus) {
    case 0: return 8;
    case 2: return 4;
    case 3: return 6;
    default: return 0;
    }
}

// The termination bits of register 52 by active termination.
int terminationBits(int activeTermination)
{
    switch (activeTermination) {
    case 5: return 0;
    case 6: return 33;
    case 7: return 34;
    case 8: return 36;
    case 9: return 40;
    case 10: return 48;
    case 14: return 37;
    case 15: return 38;
    case 16: return 39;
    case 17: return 42;
    case 18: return 46;
    case 19: return 60;
    default: return activeTermination >= 1 ? ((activeTermination - 1) & 3) * 64 : 0;
    }
}

int gainBitsIV(int i4)
{
    switch (i4) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 8;
    default: return 16;
    }
}

void logCode(const wchar_t* format, int channel, double delay, int code, int period)
{
    kvzLogger::kvzLogHelper(__FILE__, "loadVCA4CW", __LINE__, kvzLogger::LOG_DEBUG, 0)(format, channel, delay, code,
                                                                                      period);
}
} // namespace

// ---- AFE serial bus ----

void KvzDriver_v4::shiftAfeBits(int bits, int count)
{
    // Both data lines carry the bit and both clock lines rise on it.
    for (int bit = count - 1; bit >= 0; --bit) {
        const bool d = (bits >> bit) & 1;
        writeRegister(kRegLines, d ? 0x30 : 0);
        writeRegister(kRegLines, d ? 0x33 : 3);
    }
}

void KvzDriver_v4::writeAfeRegister(int mask, int reg, int value)
{
    selectDevice(kAfeBus, kAfeDevice);
    writeRegister(kRegSelects, kNoneSelected);
    writeRegister(kRegLines, 3);
    pause(milliseconds(1));
    writeRegister(kRegSelects, ~mask & 0xFF);
    shiftAfeBits(reg & 0xFF, 8);
    shiftAfeBits(value & 0xFFFF, 16);
    writeRegister(kRegSelects, kNoneSelected);
    pause(milliseconds(1));
}

void KvzDriver_v4::readAfeRegisters(int mask, int reg, std::array<int, 8>& out)
{
    out.fill(0);
    writeAfeRegister(mask, 0, 2);
    pause(milliseconds(1));
    writeRegister(kRegLines, 3);
    pause(milliseconds(1));
    writeRegister(kRegSelects, ~mask & 0xFF);
    shiftAfeBits(reg & 0xFF, 8);
    for (int bit = 0; bit < 16; ++bit) {
        writeRegister(kRegLines, 0);
        writeRegister(kRegLines, 3);
        const int data = readRegister(kRegReadBack);
        for (int afe = 0; afe < kAfes; ++afe)
            out[static_cast<size_t>(afe)] = out[static_cast<size_t>(afe)] << 1 | ((data >> afe) & 1);
    }
    writeRegister(kRegSelects, kNoneSelected);
    pause(milliseconds(1));
    writeAfeRegister(mask, 0, 0);
}

// ---- Receive command interface ----

int KvzDriver_v4::accessRxRegister(int address, int value, bool write)
{
    beginAccess();
    selectDevice(2, 3);
    writeRegister(8, 0x30);
    writeRegister(8, 0x70);
    writeRegister(6, address & 0x7F);
    writeRegister(7, value & 0xFF);
    writeRegister(15, (value >> 8) & 0x3F);
    int c = 0x70 | ((value >> 8) & 0xF);
    writeRegister(8, c);
    if (!write)
        c &= ~0x10;
    for (int v : {c | 0x20, c & ~0x20, c | 0x20})
        writeRegister(8, v);
    if (write)
        return -1;
    pause(milliseconds(1));
    const int e = readRegister(9);
    const int f = readRegister(10);
    return (e & 0xFF) | ((f * 256) & 0xFFF) | (((f >> 6) * 4096) & 0x3FFF);
}

void KvzDriver_v4::initRxGroups(bool write)
{
    for (int group = 0; group < 4; ++group) {
        accessRxRegister(group * 32 + 28, 16, write);
        accessRxRegister(group * 32 + 29, 8, write);
    }
}

void KvzDriver_v4::configureRxGroups()
{
    switch (accessRxRegister(24, 0, false)) {
    case 0: initRxGroups(true); break;
    case 1:
        initRxGroups(true);
        writeAfeRegister(kAllAfes, 50, 0x800);
        break;
    case 2:
    case 3: initRxGroups(false); break;
    default: break;
    }
    endAccess();
}

// ---- Front-end settings ----

bool KvzDriver_v4::loadVCA(int gain, int activeTermination, int inputClamp, int filterStatus, int lnaIntegrator,
                           int pgaIntegrator, int hpfEnable, int hpfValue)
{
    if (!m_hwOpened)
        return false;
    // Synthesiser 1 back to the imaging clocks.
    writeClockWord(1, 1, 0x6880045);
    writeClockWord(1, 2, 0x6838400);
    writeClockWord(1, 7, 0x6818000);
    beginAccess();
    selectDevice(kAfeBus, kAfeDevice);
    writeRegister(1, 0);
    writeAfeRegister(kAllAfes, 51,
                     0x1A0 | ((gain % 10) & 1) << 13 | (pgaIntegrator == 0 ? 0x10 : 0) | filterBits(filterStatus));
    if (activeTermination >= 11 && activeTermination <= 13)
        writeAfeRegister(kAllAfes, 59, (activeTermination - 10) * 4);
    writeAfeRegister(kAllAfes, 52,
                     terminationBits(activeTermination) | ((gain / 10) & 3) << 13 | (lnaIntegrator == 0 ? 0x1000 : 0)
                         | clampBits(inputClamp) | (activeTermination >= 1 ? 0x100 : 0));
    const int h = (hpfValue >= 2 && hpfValue <= 10 ? 2 * hpfValue : 0) | (hpfEnable != 0 ? 1 : 0);
    writeAfeRegister(kAllAfes, 21, h);
    writeAfeRegister(kAllAfes, 33, h);
    writeAfeRegister(kAllAfes, 54, 0);
    endAccess();
    return true;
}

std::array<int, 32> KvzDriver_v4::cwPhaseCodes(const double* delays, double modulus, bool rounding)
{
    std::array<int, 32> codes{};
    const int period = static_cast<int>(modulus);
    const double s = modulus / 16;
    const int step = period / 16;
    const int half = step / 2;
    for (int group = 0; group < 4; ++group) {
        platform::wprint(L"\n------------\n");
        for (int k = group * 8; k < group * 8 + 8; ++k) {
            const double delay = delays[k];
            int code = 0;
            if (rounding) {
                // The nearest sixteenth of the period left after the delay, halves up.
                const double d = modulus - delay;
                const auto q = static_cast<int>(d / s);
                const double r = d - q * s;
                code = ((q % 16) + 16) % 16;
                if (r < s / 2) {
                    logCode(L"L: %d\t%.2lf\t%d\n", k, delay, code, 0);
                } else {
                    code = (code + 1) % 16;
                    logCode(L"U: %d\t%.2lf\t%d\n", k, delay, code, 0);
                }
            } else {
                // The negated nearest sixteenth of the delay, halves down;
                // a delay before the period's start counts from its end.
                const int m = ((static_cast<int>(delay) % period) + period) % period;
                const int q = m / step;
                const int r = m % step;
                if (q >= 16) {
                    code = 0;
                } else if (r <= half) {
                    code = (16 - q) % 16;
                    logCode(L"L: %d\t%.2lf\t%d\t%d\n", k, delay, code, period);
                } else {
                    code = (15 - q) % 16;
                    logCode(L"U: %d\t%.2lf\t%d\t%d\n", k, delay, code, period);
                }
            }
            // Groups 1 and 3 take their channels in reverse order.
            const int slot = group % 2 == 0 ? k : group * 8 + 7 - (k - group * 8);
            codes[static_cast<size_t>(slot)] = code;
        }
    }
    return codes;
}

bool KvzDriver_v4::loadVCA4CW(const double* delays, double, const int*, int i1, int i2, int i3, int i4,
                              double modulus, int j1, int j2)
{
    if (!m_hwOpened)
        return false;
    // A period shorter than sixteen units has no sixteenths to code.
    if (!delays || !(modulus >= 16)) {
        error(ErrCard, L"loadVCA4CW: CW period %.2lf too short for phase codes", modulus);
        return false;
    }
    const std::array<int, 32> codes = cwPhaseCodes(delays, modulus, j2 == 1);
    beginAccess();
    selectDevice(kAfeBus, kAfeDevice);
    writeRegister(1, 0);
    pause(milliseconds(2));
    writeAfeRegister(kAllAfes, 0, 0);
    writeAfeRegister(kAllAfes, 51, 0x100);
    writeAfeRegister(kAllAfes, 52,
                     (i2 & 3) * 8192 | clampBits(i1) | (j1 >= 1 ? 0x100 | ((j1 - 1) & 3) * 64 : 0));
    writeAfeRegister(kAllAfes, 54, 0x140 | ((i3 & 0x80) ? 0 : 0x80) | gainBitsIV(i4));
    writeAfeRegister(kAllAfes, 50, 0x800);
    for (int group = 0; group < 4; ++group) {
        const int* c = codes.data() + group * 8;
        const int low = c[0] + 16 * c[1] + 256 * c[2] + 4096 * c[3];
        const int high = c[4] + 16 * c[5] + 256 * c[6] + 4096 * c[7];
        for (auto [reg, value] : {std::pair{55, low}, {56, high}}) {
            writeAfeRegister(1 << group, reg, value);
            writeAfeRegister(1 << (group + 4), reg, value);
        }
    }
    std::array<int, 8> readBack{};
    for (int reg : {51, 52, 54, 55, 56})
        readAfeRegisters(kAllAfes, reg, readBack);
    endAccess();
    setCWMode(true);
    return true;
}

bool KvzDriver_v4::setCWTransmit(int group, int, int value)
{
    beginAccess();
    if (value == 0 || value == 1)
        writeAfeRegister(group & 0xFF, 2, value == 0 ? 0xC000 : 0);
    endAccess();
    return true;
}

// ---- AFE alignment ----

bool KvzDriver_v4::getPhaseAlignResult(int pattern)
{
    beginAccess();
    writeRxGroups(27, pattern != 0 ? 32 : 0);
    writeAfeRegister(kAllAfes, 2, pattern);
    pause(milliseconds(2));
    endAccess();
    return true;
}

int KvzDriver_v4::alignmentCheck()
{
    selectDevice(2, 3);
    for (int v : {1, 5, 1})
        writeRegister(1, v);
    pause(milliseconds(7));
    selectDevice(2, 3);
    return readRegister(3);
}

bool KvzDriver_v4::phaseAlign(int)
{
    for (int attempt = 0; attempt < kAlignTries; ++attempt) {
        beginAccess();
        selectDevice(kAfeBus, kAfeDevice);
        writeRegister(1, 0);
        pause(milliseconds(2));
        for (int reg : {0, 1, 2, 3})
            writeAfeRegister(kAllAfes, reg, 0);
        writeAfeRegister(kAllAfes, 4, 0x18);
        writeAfeRegister(kAllAfes, 53, 0);
        selectDevice(2, 3);
        writeRegister(1, 0);
        writeRegister(1, 1);
        pause(milliseconds(1));

        writeAfeRegister(kAllAfes, 2, 0x2000);
        int v = alignmentCheck();
        if ((v & kAligned) != kAligned) {
            error(ErrAlignment, L"Phase alignment failed (desync): v = 0x%x numTries = %d", v, attempt);
            continue;
        }
        writeAfeRegister(kAllAfes, 2, 0x4000);
        pause(milliseconds(2));
        v = alignmentCheck();
        if ((v & kAligned) != kAligned) {
            error(ErrAlignment, L"Phase alignment failed (deskew): v = 0x%x numTries = %d", v, attempt);
            continue;
        }
        beginAccess();
        writeAfeRegister(kAllAfes, 2, 0);
        endAccess();
        return true;
    }
    // The status read also ends the register access every try opened.
    uint64_t status = 0;
    getPhaseAlignStatus(&status);
    for (int afe = 0; afe < kAfes; ++afe)
        if (((status >> (8 * afe)) & 0xFF) == 0)
            error(ErrAlignment, L"Phase Align: AFE %d (UA%d) failed", afe, afe + 1);
    return false;
}

void KvzDriver_v4::getPhaseAlignStatus(uint64_t* status)
{
    if (!status)
        return;
    *status = 0;
    for (int afe = 0; afe < kAfes; ++afe) {
        const int value = accessRxRegister(kAfeStatusRegister[afe], 0, false);
        *status |= static_cast<uint64_t>((value >> 3) & 1) << (8 * afe);
    }
    endAccess();
}
