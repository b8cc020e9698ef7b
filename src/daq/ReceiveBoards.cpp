#include "daq/ReceiveBoards.h"

#include "daq/DaqLibrary.h"

#include <chrono>

namespace daq {

namespace {

using std::chrono::milliseconds;

constexpr uint32_t kSynthWord = 6;
constexpr uint32_t kSynthStrobe = 10;
constexpr uint32_t kSynthReadBack = 3;
constexpr uint32_t kLockStatus = 16;
constexpr uint32_t kLockBit = 0x80;
constexpr uint32_t kSelect = 4;
constexpr uint8_t kDeselect = 0x0F;
constexpr uint32_t kMemoryStatus = 7;
constexpr uint32_t kMemoryTestCommand = 15;
constexpr uint32_t kAlignment = 0x700;
constexpr int kSynthRegisters = 9;
constexpr int kMemoryTestReadLimit = 18000;

constexpr std::array<uint32_t, 10> kClock80 = {0xEB020320, 0xEB020301, 0xEB020302, 0xEB020303, 0xEB020314,
                                               0x101C0E75, 0x848F0B46, 0xBD1877F7, 0x20009D68, 0x0000001F};
constexpr std::array<uint32_t, 10> kClock = {0x83400020, 0x83400001, 0x83400002, 0x83400003, 0xEB820314,
                                             0x101C0E75, 0x008F0B46, 0xBD1877F7, 0x20009D78, 0x0000001F};
constexpr std::array<uint8_t, 5> kChipSelect = {0x0E, 0x0D, 0x0B, 0x07, 0x00};

} // namespace

ReceiveBoards::ReceiveBoards(DaqDevice& device, const DaqLibrary& library) : device_(device), library_(library) {}

uint8_t ReceiveBoards::target(int board)
{
    return board == kAll ? uint8_t{kTargetAllBoards} : static_cast<uint8_t>(kTargetBoard0 + 3 * board);
}

const std::array<uint32_t, 10>& ReceiveBoards::clockProgram(bool use80)
{
    return use80 ? kClock80 : kClock;
}

bool ReceiveBoards::resetClockManagers()
{
    return device_.registerWrite(kTargetAllBoards, 17, 1) && device_.registerWrite(kTargetAllBoards, 17, 0) &&
           device_.control(5) && device_.control(6);
}

// ---------------------------------------------------------------- clock synthesizers

bool ReceiveBoards::clockWord(int board, uint32_t word)
{
    const uint8_t t = target(board);
    if (!device_.registerWrite(t, kSynthWord, word, true) || !device_.registerWrite(t, kSynthStrobe, 46) ||
        !device_.registerWrite(t, kSynthStrobe, 47))
        return false;
    library_.pause(milliseconds(1));
    return true;
}

bool ReceiveBoards::clockReadsBack(int board, const std::array<uint32_t, 10>& program, bool& same)
{
    same = true;
    for (uint32_t i = 0; i < kSynthRegisters; ++i) {
        uint32_t value = 0;
        if (!clockWord(board, i * 16 + 14) || !device_.registerRead(target(board), kSynthReadBack, value))
            return false;
        same = same && ((value << 4) | i) == program[i];
    }
    return true;
}

bool ReceiveBoards::programClock(int board, bool use80)
{
    const std::array<uint32_t, 10>& program = clockProgram(use80);
    uint32_t status = 0;
    if (!device_.registerRead(target(board), kLockStatus, status))
        return false;
    bool same = false;
    if ((status & kLockBit) != 0 && !clockReadsBack(board, program, same))
        return false;
    if (same)
        return true;
    for (const uint32_t word : program) {
        if (!clockWord(board, word))
            return false;
    }
    library_.pause(milliseconds(600));
    return device_.registerRead(target(board), kLockStatus, status) && (status & kLockBit) != 0;
}

bool ReceiveBoards::programClocks(const BoardMask& boards, bool use80)
{
    if (!device_.registerWriteByte(kTargetAllBoards, kSynthStrobe, 47))
        return false;
    for (int b = 0; b < 4; ++b) {
        if (boards[static_cast<size_t>(b)] && !programClock(b, use80))
            return false;
    }
    library_.pause(milliseconds(2000));
    return true;
}

// ---------------------------------------------------------------- front ends

bool ReceiveBoards::serialSend(int board, int chip, uint32_t word)
{
    const uint8_t t = target(board);
    return device_.registerWrite(t, 0, word, true) &&
           device_.registerWrite(t, kSelect, kChipSelect[static_cast<size_t>(chip)]) &&
           device_.registerWrite(t, kSelect, kDeselect);
}

bool ReceiveBoards::serialWrite(int board, int chip, uint16_t reg, uint8_t data)
{
    return serialSend(board, chip, (uint32_t{reg} << 16) | (uint32_t{data} << 8));
}

bool ReceiveBoards::serialRead(int board, int chip, uint16_t reg, uint8_t& data)
{
    uint32_t value = 0;
    if (!serialSend(board, chip, (0x8000u | reg) << 16) || !device_.registerRead(target(board), 0, value))
        return false;
    data = static_cast<uint8_t>(value);
    return true;
}

bool ReceiveBoards::byteWrites(int board, std::initializer_list<std::pair<uint32_t, uint8_t>> writes)
{
    for (const auto& [address, value] : writes) {
        if (!device_.registerWriteByte(target(board), address, value))
            return false;
    }
    return true;
}

bool ReceiveBoards::initBoardFrontEnds(int board, bool use80)
{
    for (int chip = 0; chip < 4; ++chip) {
        uint8_t id = 0;
        if (!serialRead(board, chip, 0x01, id) || id != kFrontEndId)
            return false;
    }
    if (!serialWrite(board, kAll, 0x08, 0x03))
        return false;
    library_.pause(milliseconds(10));
    const std::initializer_list<std::pair<uint16_t, uint8_t>> setup = {
        {0x00, 0x3C}, {0x2C, 0x10}, {0x0F, 0x30}, {0x2B, 0x40}, {0x11, 0x00}, {0x18, 0x03},
        {0xFF, 0x01}, {0x21, use80 ? 0x82 : 0x80}, {0x19, 0x56}, {0x1A, use80 ? 0x02 : 0x0A},
        {0x1B, use80 ? 0xE0 : 0xC0}, {0x1C, use80 ? 0x03 : 0x0F}, {0x09, 0x07}, {0x0D, 0x48}, {0xFF, 0x01}};
    for (const auto& [reg, value] : setup) {
        if (!serialWrite(board, kAll, reg, value))
            return false;
    }
    if (!byteWrites(board, {{11, 0x00}, {11, 0x80}, {0x602, 1}, {0x602, 0}, {13, 0x00}, {0x106, 0}, {0x106, 1},
                            {0x701, 0x30}}))
        return false;
    library_.pause(milliseconds(20));
    if (!byteWrites(board, {{0x701, 0x20}}))
        return false;
    library_.pause(milliseconds(10));
    if (!byteWrites(board, {{11, 0x80}, {11, 0xC0}, {11, 0x80}, {0x701, 0x21}, {0x701, 0x20}}))
        return false;
    library_.pause(milliseconds(200));
    // Bit 7: alignment ran; bits 0 to 3: which chips aligned. The bring-up
    // goes on either way.
    uint32_t alignment = 0;
    return device_.registerRead(target(board), kAlignment, alignment);
}

bool ReceiveBoards::initFrontEnds(const BoardMask& boards, bool use80)
{
    if (!device_.registerWriteByte(kTargetAllBoards, kSelect, kDeselect))
        return false;
    for (int b = 0; b < 4; ++b) {
        if (boards[static_cast<size_t>(b)] && !initBoardFrontEnds(b, use80))
            return false;
    }
    return serialWrite(kAll, kAll, 0x0D, 0x00) && serialWrite(kAll, kAll, 0xFF, 0x01);
}

// ---------------------------------------------------------------- memory test

bool ReceiveBoards::memoryTest(int mode)
{
    struct Test {
        uint32_t first, second, expected;
    };
    const Test test = mode == 1 ? Test{0xA0, 0x20, 0x45} : mode == 2 ? Test{0xC0, 0x40, 0x49} : Test{0x80, 0x00, 0x43};
    if (!device_.control(5) || !device_.control(6) ||
        !device_.registerWrite(kTargetAllBoards, kMemoryTestCommand, test.first) ||
        !device_.registerWrite(kTargetAllBoards, kMemoryTestCommand, test.second))
        return false;
    int reads = 0;
    bool passed = true;
    for (int b = 0; b < 4; ++b) {
        uint32_t value = 0;
        bool ok = true;
        do {
            library_.pause(milliseconds(20));
            ok = device_.registerRead(target(b), kMemoryStatus, value);
            ++reads;
        } while (ok && reads <= kMemoryTestReadLimit && (value & 0x40) == 0);
        passed = passed && ok && (value & test.expected) == test.expected;
    }
    return passed;
}

} // namespace daq
