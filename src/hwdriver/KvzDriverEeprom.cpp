/*
 * Reads and writes a serial EEPROM by toggling single bits of the bridge's CNTRL register. The
 * layers build on each other: line changes form clocked bits, bits form commands, and commands
 * move 16-bit words that the public calls split into bytes. Writing and erasing must be framed by
 * the write enable and disable commands. Public offsets count bytes, while the word routines and
 * eepromErase count words.
 */
#include "hwdriver/KvzDriver.h"

// The bridge's serial EEPROM, spoken to over the Microwire lines of CNTRL.

namespace {
constexpr uint32_t kClock = 1u << 24;
constexpr uint32_t kChipSelect = 1u << 25;
// In and out are seen from the EEPROM: the driver sets this line and samples kDataOut.
constexpr uint32_t kDataIn = 1u << 26;
constexpr uint32_t kDataOut = 1u << 27;
constexpr int kAddressBits = 8;
constexpr int kDataBits = 16;
// Byte offset of the user area.
constexpr int kUserArea = 100;
constexpr auto kWordProgramTime = std::chrono::milliseconds(15);

bool validRange(int offset, int count, int minimumCount, int end)
{
    // Offset and count must both be even because the device is addressed in whole words. The
    // largest end accepted with a limit of 255 is therefore 254.
    return offset >= 0 && count >= minimumCount && offset % 2 == 0 && count % 2 == 0 && offset + count <= end;
}
} // namespace

void KvzDriver::eepromLines(uint32_t set, uint32_t clear)
{
    // The read-modify-write keeps the other CNTRL bits; a bit named in both masks ends up cleared.
    writeConfig(kCntrl, (readConfig(kCntrl) | set) & ~clear);
    pause(std::chrono::microseconds(0));
}

void KvzDriver::eepromSelect(bool on)
{
    if (on)
        eepromLines(kChipSelect, kClock);
    else
        eepromLines(0, kChipSelect | kClock);
}

void KvzDriver::eepromSend(bool bit)
{
    if (bit)
        eepromLines(kDataIn, 0);
    else
        eepromLines(0, kDataIn);
    // The data line is already settled here, since the device takes the bit on the rising clock
    // edge.
    eepromLines(kClock, 0);
    eepromLines(0, kClock);
}

void KvzDriver::eepromSendBits(uint32_t bits, int count)
{
    for (int i = count - 1; i >= 0; --i)
        eepromSend(((bits >> i) & 1) != 0);
}

bool KvzDriver::eepromReceive()
{
    eepromLines(kDataIn, 0);
    eepromLines(kDataIn | kClock, 0);
    eepromLines(kDataIn, kClock);
    return (readConfig(kCntrl) & kDataOut) != 0;
}

uint16_t KvzDriver::eepromReadWord(int address)
{
    eepromSelect(true);
    // A start bit followed by the read opcode 10; writing uses 01.
    eepromSendBits(0b110, 3);
    eepromSendBits(static_cast<uint32_t>(address), kAddressBits);
    uint16_t value = 0;
    for (int i = 0; i < kDataBits; ++i)
        value = static_cast<uint16_t>((value << 1) | (eepromReceive() ? 1 : 0));
    eepromSelect(false);
    return value;
}

void KvzDriver::eepromWriteWord(int address, uint16_t value)
{
    eepromSelect(true);
    eepromSendBits(0b101, 3);
    eepromSendBits(static_cast<uint32_t>(address), kAddressBits);
    eepromSendBits(value, kDataBits);
    eepromSelect(false);
    // Programming begins once chip select drops, and the fixed wait replaces polling for its end.
    pause(kWordProgramTime);
}

void KvzDriver::eepromWriteEnable(bool enable)
{
    eepromSelect(true);
    eepromSendBits(0b100, 3);
    // Opcode 00 is told apart by the two top address bits, 11 for enable and 00 for disable. Six
    // filler bits complete the eight-bit address.
    eepromSendBits(enable ? 0b11 : 0b00, 2);
    eepromSendBits(0, 6);
    eepromSelect(false);
}

int KvzDriver::readEEPROM(uint8_t* data, int offset, int count)
{
    if (!m_cardOpen || !data || !validRange(offset, count, 2, 255))
        return 0;
    for (int i = 0; i < count / 2; ++i) {
        // The high byte comes first: offset 10 with count 4 reads words 5 and 6 into data[0] to
        // data[3].
        const uint16_t word = eepromReadWord(offset / 2 + i);
        data[2 * i] = static_cast<uint8_t>(word >> 8);
        data[2 * i + 1] = static_cast<uint8_t>(word & 0xFF);
    }
    return count;
}

int KvzDriver::writeEEPROM(const uint8_t* data, int offset, int count)
{
    if (!m_cardOpen || (!data && count > 0) || !validRange(offset, count, 0, 255))
        return 0;
    eepromWriteEnable(true);
    for (int i = 0; i < count / 2; ++i)
        eepromWriteWord(offset / 2 + i, static_cast<uint16_t>(data[2 * i] * 256 + data[2 * i + 1]));
    eepromWriteEnable(false);
    return count;
}

int KvzDriver::readUserEEPROM(uint8_t* data, int offset, int count)
{
    return readEEPROM(data, offset + kUserArea, count);
}

int KvzDriver::writeUserEEPROM(const uint8_t* data, int offset, int count)
{
    return writeEEPROM(data, offset + kUserArea, count);
}

void KvzDriver::eepromErase(int first, int last)
{
    if (!m_cardOpen)
        return;
    eepromWriteEnable(true);
    // Both ends are included, and erasing means writing zeros at 15 ms or more a word. Words 0 to
    // 49 are bytes 0 to 99, and words 50 to 127 are the user area from byte 100.
    for (int word = first; word <= last; ++word)
        eepromWriteWord(word, 0);
    eepromWriteEnable(false);
}

void KvzDriver::eraseEEPROM()
{
    eepromErase(0, 49);
}

void KvzDriver::eraseUserEEPROM()
{
    eepromErase(50, 127);
}
