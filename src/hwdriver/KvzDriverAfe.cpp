/*
 * Aligns the clock phase of the AFEs and sends them single words, over device 3 of bus 2.
 * phaseAlign pulses the alignment register, compares the status and shifts new clock words in
 * turn, then fills four blocks through writeAfeBlock and afeAccess. shiftAfeClock and afeAccess
 * switch register access on and off themselves, while afeStatus needs it on already.
 */
#include "hwdriver/KvzDriver.h"

namespace {
constexpr int kStatusRegister = 3;
constexpr int kStatusMask = 0x78;
constexpr int kAlignRegister = 1;
constexpr int kShiftRegister = 2;
} // namespace

int KvzDriver::afeStatus()
{
    selectDevice(2, 3);
    return readRegister(kStatusRegister) & kStatusMask;
}

void KvzDriver::shiftAfeClock(int value)
{
    beginAccess();
    selectDevice(2, 3);
    writeRegister(kShiftRegister, 60);
    writeRegister(kShiftRegister, 0);
    // Bit 1 carries the data and bit 0 pulses once while it holds. For the value 8, bit 3 goes out
    // as 2, 3, 2 and the other seven as 0, 1, 0.
    for (int bit = 7; bit >= 0; --bit) {
        const int d = (value >> bit) & 1 ? 2 : 0;
        for (int v : {d, d + 1, d})
            writeRegister(kShiftRegister, v);
    }
    writeRegister(kShiftRegister, 60);
    endAccess();
}

bool KvzDriver::phaseAlign(int afeMask)
{
    // Stays -1 for any other mask; the masked status is never negative, so the first check then
    // fails.
    int expected = -1;
    switch (afeMask) {
    case 0: expected = 0x78; break;
    case 15: expected = 0x18; break;
    case 240: expected = 0x60; break;
    default: break;
    }
    const auto write = [this](std::initializer_list<int> values) {
        for (int v : values)
            writeRegister(kAlignRegister, v);
    };
    const auto wait = [this](int ms) { pause(std::chrono::milliseconds(ms)); };
    // Each step ends with the AFEs' status; the first mismatch ends the alignment.
    const auto statusOk = [&] { return afeStatus() == expected; };

    beginAccess();
    selectDevice(2, 3);
    write({17, 19, 17});
    wait(3);
    if (!statusOk())
        return false;
    write({1, 17});
    wait(6);
    write({16, 17});
    wait(1);
    if (!statusOk())
        return false;
    endAccess();
    shiftAfeClock(8);
    beginAccess();
    selectDevice(2, 3);
    write({17, 21, 17});
    wait(7);
    if (!statusOk())
        return false;
    endAccess();
    shiftAfeClock(4);
    beginAccess();
    selectDevice(2, 3);
    write({21, 17});
    wait(7);
    if (!statusOk())
        return false;
    endAccess();
    shiftAfeClock(0);
    uint8_t neutral[16];
    std::fill(std::begin(neutral), std::end(neutral), 0x80);
    for (int afe = 0; afe < 4; ++afe)
        writeAfeBlock(afe, neutral);
    return true;
}

int KvzDriver::afeAccess(int address, int value, bool readBack)
{
    beginAccess();
    selectDevice(2, 3);
    writeRegister(8, 48);
    writeRegister(8, 112);
    writeRegister(6, address & 0x7F);
    writeRegister(7, value & 0xFF);
    int c = ((value >> 8) & 0xF) | 0x70;
    if (!readBack)
        c &= ~0x10;
    // Bit 5 is already set in c, so the third write drops it and the fourth raises it again. With
    // value 0x380 and readBack the writes are 0x73, 0x73, 0x53, 0x73.
    for (int v : {c, c | 0x20, c & ~0x20, c | 0x20})
        writeRegister(8, v);
    pause(std::chrono::milliseconds(1));
    const int result = ((readRegister(10) * 256) & 0xFFF) | readRegister(9);
    endAccess();
    return result;
}

int KvzDriver::writeAfeBlock(int afe, const uint8_t data[16])
{
    // AFE 2 gives 2 * 32 + 24 = 88. Entry i travels in bits 8 to 11 of the value, above its data
    // byte.
    const int address = (afe & 3) * 32 + 24 + (afe & ~0xFF);
    int result = 0;
    for (int i = 0; i < 16; ++i)
        result = afeAccess(address, i * 256 + data[i], true);
    return result;
}
