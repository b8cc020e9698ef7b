#include "hwdriver/KvzDriver_v3.h"

namespace {
constexpr int kV3Locked = 0x10;
constexpr int kLockPolls = 1000;
constexpr int kStepPolls = 20;
const wchar_t kV3AlignFailed[] = L"Failed in DDR Clock Phase Align";
} // namespace

bool KvzDriver_v3::ddrClockLocked(int mode)
{
    if (mode == 1) {
        selectDevice(0, 1);
        if (readRegister(11) & kV3Locked)
            return true;
        error(ErrAlignment, L"%s: 20MHz DCM is not locked", kV3AlignFailed);
        return false;
    }
    selectDevice(0, 2);
    writeRegister(1, 1);
    writeRegister(1, 0);
    beginAccess();
    endAccess();
    selectDevice(0, 1);
    for (int i = 0; i < kLockPolls; ++i)
        if (readRegister(8) & kV3Locked)
            return true;
    error(ErrAlignment, L"%s: 80MHz DCM is not locked", kV3AlignFailed);
    return false;
}

int KvzDriver_v3::readNineBits(int highReg, int lowReg)
{
    return (readRegister(highReg) & 1) << 8 | readRegister(lowReg);
}

bool KvzDriver_v3::ddrPatternMatches(int mode, int expected)
{
    if (mode == 0) {
        selectDevice(0, 2);
        for (int v : {0, 32, 0})
            writeRegister(1, v);
        selectDevice(0, 1);
        return readRegister(10) == expected;
    }
    beginAccess();
    selectDevice(2, 6);
    for (int v : {0, 1, 0})
        writeRegister(6, v);
    const int transmit = readNineBits(8, 7);
    selectDevice(1, 0);
    for (int v : {0, 1, 0})
        writeRegister(10, v);
    const int receive = readNineBits(7, 6);
    endAccess();
    return transmit == expected && receive == expected;
}

bool KvzDriver_v3::ddrMovePhase(bool up, int count, int mode)
{
    const int c = up ? 2 : 0;
    const int moveReg = mode == 0 ? 2 : 1;
    const int statusReg = mode == 0 ? 11 : 8;
    for (int i = 0; i < count; ++i) {
        selectDevice(0, 2);
        for (int v : {c, c + 4, c})
            writeRegister(moveReg, v);
        selectDevice(0, 1);
        bool done = false;
        for (int poll = 0; poll < kStepPolls && !done; ++poll)
            done = (readRegister(statusReg) & 7) == 1;
        if (!done)
            return false;
    }
    return true;
}

bool KvzDriver_v3::ddrDcmMode(int number, int threshold, int value, int alignmentMode)
{
    // (code, factor) of the 80 MHz mode's numbers 1, 2, 4, 5, 6, 7; the
    // 20 MHz mode writes the number itself with the same factors.
    int code = 0;
    int factor = 0;
    switch (number) {
    case 1: code = 4; factor = 1; break;
    case 2: code = 0; factor = 2; break;
    case 4: code = 24; factor = 1; break;
    case 5: code = 28; factor = 2; break;
    case 6: code = 16; factor = 1; break;
    case 7: code = 20; factor = 2; break;
    default: return false;
    }
    if (alignmentMode == 1) {
        selectDevice(0, 2);
        writeRegister(4, 2);
        writeRegister(4, 0);
        beginAccess();
        selectDevice(2, 6);
        writeRegister(6, 2);
        writeRegister(6, 0);
        selectDevice(1, 0);
        writeRegister(10, 2);
        writeRegister(10, 0);
        endAccess();
        selectDevice(0, 2);
        writeRegister(2, number * 8);
        const int v = value & 0xEF;
        for (int w : {v, v | 0x80, v})
            writeRegister(5, w);
        bool reached = false;
        const int checks = factor * (threshold + 1) / 5 + 1;
        for (int i = 0; i < checks && !reached; ++i) {
            beginAccess();
            selectDevice(2, 6);
            const int transmit = readRegister(9) & 0xF;
            selectDevice(1, 0);
            const int receive = readRegister(8) & 0xF;
            endAccess();
            reached = transmit >= threshold && receive >= threshold;
        }
        selectDevice(0, 2);
        for (int w : {0, 2, 0})
            writeRegister(4, w);
        return reached;
    }
    beginAccess();
    selectDevice(2, 6);
    writeRegister(1, code | 0x40);
    writeRegister(1, code);
    endAccess();
    selectDevice(0, 2);
    for (int w : {0, 64, 0})
        writeRegister(1, w);
    beginAccess();
    selectDevice(2, 6);
    writeRegister(1, code | 0x80);
    endAccess();
    selectDevice(0, 1);
    bool reached = false;
    const int reads = (threshold + 1) * factor * 52 / 500 + 1;
    for (int i = 0; i < reads && !reached; ++i)
        reached = (readRegister(9) & 0xF) >= threshold;
    beginAccess();
    selectDevice(2, 6);
    writeRegister(1, code);
    endAccess();
    return reached;
}
