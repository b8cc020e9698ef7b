/*
 * Runs the card's numbered self tests and reports failures through error(). testComponent maps a
 * number to one test. The register and memory tests write known values and compare what comes
 * back, while the power tests only ask setPower for a list of levels. Memory tests end in
 * testMemory, reached through testRaylineBanks or testMemoryBlocks, which select a memory first
 * and kSelNothing afterwards. hasDeviceBus() picks the registers, addresses and sizes. The memory
 * tests overwrite what they check, so tables loaded earlier must be loaded again.
 */
#include "hwdriver/KvzDriver.h"

#include <vector>

namespace {
constexpr wchar_t kPrefix[] = L"KvzDriver::testComponent - ";
constexpr uint32_t kAllBits = 0xFFFFFFFF;
constexpr int kFifoCheckWords = 1024;
constexpr int kFifoCheckWordsFirstPci = 4095;
} // namespace

// Writes three patterns over count words and reads each back before the next overwrites it: the
// word index, then two alternating bit patterns, all cut to mask. The alternating pair drives each
// masked bit both high and low, and the index exposes words that land at a wrong address. With
// mask 255, word 300 holds 44 in the index pattern. The caller must already have selected the
// memory. A count of zero or less passes without touching the card.
bool KvzDriver::testMemory(uint32_t address, int count, uint32_t mask)
{
    if (count <= 0)
        return true;
    const auto n = static_cast<size_t>(count);
    std::vector<uint32_t> patterns[3] = {std::vector<uint32_t>(n), std::vector<uint32_t>(n, mask & 0xAAAAAAAA),
                                         std::vector<uint32_t>(n, mask & 0x55555555)};
    for (size_t i = 0; i < n; ++i)
        patterns[0][i] = mask & static_cast<uint32_t>(i);
    std::vector<uint32_t> readBack[3];
    for (size_t p = 0; p < 3; ++p) {
        readBack[p].resize(n);
        blockWrite(address, patterns[p].data(), n);
        blockRead(address, readBack[p].data(), n);
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t p = 0; p < 3; ++p) {
            const uint32_t written = patterns[p][i];
            if ((readBack[p][i] & mask) == written)
                continue;
            // One retry of the single word before calling it broken.
            const uint32_t word = address + static_cast<uint32_t>(i);
            // By now the memory holds the last pattern, so the retry must write its own word
            // first; reading again would not be enough. If the word then matches, the test goes
            // on.
            wordWrite(word, written);
            const uint32_t again = wordRead(word) & mask;
            if (again != written) {
                error(ErrTests, L"testMemory (%d/%d at %d)", static_cast<int>(again), static_cast<int>(written),
                      static_cast<int>(i));
                return false;
            }
        }
    }
    return true;
}

bool KvzDriver::Test3D()
{
    // Fills all 256 registers before reading any, so a write that disturbs another address shows
    // up. value runs once for the write and again for the comparison, so it must depend on the
    // index alone.
    const auto check = [this](int (*value)(int)) {
        for (int i = 0; i < 256; ++i)
            writeMotorRegister(i, value(i));
        for (int i = 0; i < 256; ++i) {
            const int read = readMotorRegister(i, 255);
            if (read != value(i)) {
                error(ErrTests, L"Test3D (%d/%d at %d)", value(i), read, i);
                return false;
            }
        }
        return true;
    };
    // The first pass stores each register's own index; the second stores 85 at even and 170 at odd
    // addresses, which are opposite bit patterns. A failed first pass skips the second.
    return check([](int i) { return i; }) && check([](int i) { return i % 2 ? 170 : 85; });
}

// Numbers without a case, such as 9, return true, so a pass does not prove that a test ran.
bool KvzDriver::testComponent(int component)
{
    switch (component) {
    case 0: return testPciRegisters();
    case 1: return testPciMemoryBlocks();
    case 2: return testPciFifo();
    case 3: return testTransmitMaster();
    case 4: return testBoardMemory(kSelTransmit, {0}, L"Transmit Mems failed");
    case 5: return testPreprocessing();
    case 6: return hasDeviceBus() ? testDelayBanks() : testBoardMemory(kSelDelay, {0, 0x20000}, L"DL Mems failed");
    case 7: return testBoardMemory(kSelCoefficient, {0}, L"Coefs Mems failed");
    case 8:
        // With a device bus this memory is only selected and deselected; no data is compared.
        if (hasDeviceBus()) {
            beginAccess();
            selectMemory(kSelL2L);
            selectMemory(kSelNothing);
            endAccess();
            return true;
        }
        return testBoardMemory(kSelL2L, {0}, L"L2L Mems failed");
    case 10: return testPreprocessingMemories();
    case 11: return testPowerLevels();
    case 12: return testMinimalPower();
    case 13:
        if (Test3D())
            return true;
        error(ErrTests, L"Test motor failed");
        return false;
    case 14: return hasDeviceBus() ? phaseAlign(m_rxConfiguration) : true;
    default: return true;
    }
}

bool KvzDriver::testPciRegisters()
{
    const bool third = hasDeviceBus();
    const int reg = third ? 2 : 1;
    if (third)
        beginAccess();
    setControl(0, 0);
    if (third)
        endAccess();
    for (int pass = 0; pass < 5; ++pass) {
        for (int value : {170, 85}) {
            writeRegister(reg, value);
            // In KvzDriver_v1::loadRaylineInfoTable this register takes two values in a row. Here
            // both carry the same pattern, so the comparison holds whichever of them is read back.
            if (!third)
                writeRegister(reg, value);
            if (readRegister(reg) != value) {
                error(ErrTests, L"%sPCI Regs failed", kPrefix);
                return false;
            }
        }
    }
    return true;
}

bool KvzDriver::testRaylineBanks(std::initializer_list<int> banks, int mask)
{
    bool passed = true;
    for (int bank : banks) {
        // The mask covers all the bank bits in use, so bits left from the previous bank are
        // cleared: with mask 132, bank 128 sets bit 128 and clears bit 4.
        setControl(bank, mask);
        selectMemory(kSelRayline);
        // testMemory stands left of && so that the remaining banks are still tested after one has
        // failed.
        passed = testMemory(0, kRaylineBankWords - 1, 255) && passed;
        selectMemory(kSelNothing);
    }
    return passed;
}

// PCI version 3 tests nothing, versions 1 and 2 test the first pair of banks, and other versions
// test both pairs. A failure in the first pair is reported but does not keep the second from being
// tested.
bool KvzDriver::testPciMemoryBlocks()
{
    if (m_pciVersion == 3)
        return true;
    const bool low = testRaylineBanks({0, 4}, 4);
    if (!low)
        error(ErrTests, L"%sPCI Memory Blocks 0 and 1 failed", kPrefix);
    if (m_pciVersion == 1 || m_pciVersion == 2)
        return low;
    if (!testRaylineBanks({128, 132}, 132)) {
        error(ErrTests, L"%sPCI Memory Block 2 and 3 failed", kPrefix);
        return false;
    }
    return low;
}

// Pushes 4 * n bytes in, then reads n words. A mismatch ends the loop rather than returning, so
// the memory is still deselected and control bit 0x10 cleared.
bool KvzDriver::testPciFifo()
{
    const bool third = hasDeviceBus();
    endAccess();
    setControl(0x10, 0x10);
    const int n = m_pciVersion == 1 ? kFifoCheckWordsFirstPci : kFifoCheckWords;
    int reg = 3;
    if (third) {
        setControl(0, 0x20);
        setControl(0x20, 0x20);
        // This must follow the control writes, because setControl on the third generation selects
        // device (0, 0).
        selectDevice(0, 1);
        pause(std::chrono::milliseconds(1));
        reg = 6;
    }
    for (int value = 0; value < 4 * n; ++value)
        writeRegister(reg, value);
    selectMemory(kSelFifo);
    if (!third)
        pause(std::chrono::milliseconds(1));
    bool passed = true;
    for (int k = 0; k < n && passed; ++k) {
        // Four byte writes make one word: 4k, 4k + 1, 4k + 2, 4k + 3.
        const uint32_t expected = static_cast<uint32_t>(k % 64) * 0x04040404u + 0x03020100u;
        const uint32_t read = wordRead(0);
        if (read != expected) {
            error(ErrTests, L"%sPCI FIFO failed (%d:%d)", kPrefix, static_cast<int>(expected), static_cast<int>(read));
            passed = false;
        }
    }
    selectMemory(kSelNothing);
    setControl(0, 0x10);
    return passed;
}

// Stops at the first wrong value and keeps it in read for the message. Access is closed on return,
// so a caller that had it open must open it again.
bool KvzDriver::testTransmitMaster()
{
    beginAccess();
    int read = 0;
    bool passed = true;
    if (hasDeviceBus()) {
        selectDevice(1, 0);
        for (int i = 0; i < 10 && passed; ++i) {
            writeRegister(2, i);
            read = readRegister(2);
            passed = read == i;
        }
        writeRegister(2, 2);
    } else {
        for (int i = 0; i < 10 && passed; ++i) {
            // This is no plain readback: 186 is expected to return as 93, which is 186 shifted
            // right by one bit.
            writeRegister(5, 186);
            writeRegister(4, 204);
            read = readRegister(5);
            passed = read == 93;
        }
    }
    endAccess();
    if (!passed)
        error(ErrTests,
              hasDeviceBus() ? L"%sTransmit Master Sequencer Failed (read ADDRTXREG_RPOWERCTRLA %d)"
                             : L"%sTransmit Master Sequencer Failed (read ADDRXREG_POWERCTRL value %d)",
              kPrefix, read);
    return passed;
}

bool KvzDriver::testPreprocessing()
{
    const bool third = hasDeviceBus();
    beginAccess();
    int read = 0;
    bool passed = true;
    for (int pass = 0; pass < 10 && passed; ++pass) {
        const int value = pass % 2 ? 170 : 85;
        if (third) {
            selectDevice(2, 1);
            writeRegister(1, value);
            selectDevice(2, 0);
            // These zeros go out between the write and its readback, so a mere echo of the last
            // bus write would give 0 and fail. They go to another device, hence the selection
            // before and after.
            for (int reg : {1, 2, 5})
                writeRegister(reg, 0);
            selectDevice(2, 1);
            read = readRegister(1);
        } else {
            writeRegister(10, value);
            writeRegister(8, 0);
            writeRegister(9, 0);
            writeRegister(9, 0);
            read = readRegister(10);
        }
        passed = read == value;
    }
    endAccess();
    if (!passed)
        error(ErrTests,
              third ? L"%sPrepro FPGA failed (%d)" : L"%sPrepro FPGA failed (read ADDRXREG_DSPCONFIG value %d)",
              kPrefix, read);
    return passed;
}

// Appends one result per address and carries on after a failure, so the caller can tell which
// block failed.
bool KvzDriver::testMemoryBlocks(uint32_t select, std::initializer_list<uint32_t> addresses, int count,
                                 std::vector<bool>& results)
{
    beginAccess();
    selectMemory(select);
    bool passed = true;
    for (uint32_t address : addresses) {
        results.push_back(testMemory(address, count, kAllBits));
        passed = passed && results.back();
    }
    selectMemory(kSelNothing);
    endAccess();
    return passed;
}

bool KvzDriver::testBoardMemory(uint32_t select, std::initializer_list<uint32_t> addresses, const wchar_t* message)
{
    std::vector<bool> results;
    const int words = hasDeviceBus() ? 0x3FFFF : 0x1FFFF;
    if (testMemoryBlocks(select, addresses, words, results))
        return true;
    error(ErrTests, L"%s%s", kPrefix, message);
    return false;
}

// Configuration 15 tests banks A and B, 240 tests C and D, and 0 tests all four. With any other
// value no bank is tested and the result is true.
bool KvzDriver::testDelayBanks()
{
    // The receive configuration tells which banks the board carries.
    const bool low = m_rxConfiguration == 15 || m_rxConfiguration == 0;
    const bool high = m_rxConfiguration == 240 || m_rxConfiguration == 0;
    std::vector<bool> results;
    std::wstring failed;
    if (low) {
        testMemoryBlocks(kSelDelay, {0, 0x40000}, 0x3FFFF, results);
        failed += results[0] ? L"" : L" A";
        failed += results[1] ? L"" : L" B";
    }
    if (high) {
        // testMemoryBlocks appends, so without this results[0] would still be the answer for bank
        // A.
        results.clear();
        testMemoryBlocks(kSelDelay, {0x80000, 0xC0000}, 0x3FFFF, results);
        failed += results[0] ? L"" : L" C";
        failed += results[1] ? L"" : L" D";
    }
    if (failed.empty())
        return true;
    error(ErrTests, L"%sFailed DL Mems%s", kPrefix, failed.c_str());
    return false;
}

bool KvzDriver::testPreprocessingMemories()
{
    beginAccess();
    if (hasDeviceBus()) {
        selectDevice(2, 1);
        writeRegister(2, 96);
    } else {
        writeRegister(11, 32);
    }
    // writeBoardMemory opens and closes access itself, so the setup write above has its own
    // bracket.
    endAccess();
    const auto pattern = [](int address) { return address % 2 ? 170 : 85; };
    for (int address = 0; address < 256; ++address)
        for (int memory : {1, 2, 64})
            writeBoardMemory(memory, address, pattern(address));
    bool passed = true;
    for (int address = 0; address < 256 && passed; ++address)
        for (int memory : {1, 2, 64})
            passed = passed && readBoardMemory(memory, address, 255) == pattern(address);

    // The values are wider than a byte, but only the low 8 bits are compared: address 3 gives 3 +
    // 8 = 11, while address 8 gives 8 + 256 = 264 and is checked as 8. The shift is unsigned
    // because address 31 reaches the top bit.
    const auto value = [](int address) { return static_cast<int>((address & 255) + (1u << (address & 31))); };
    for (int address = 0; address <= 0x3FFF; ++address)
        writeBoardMemory(16, address, value(address));
    // This loop does not stop at a mismatch; each wrong address reports its own error.
    for (int address = 0; address <= 0x3FFF; ++address) {
        if (readBoardMemory(16, address, 255) != (value(address) & 255)) {
            error(ErrTests, L"Test PREPRO FPFA Internal memories failed");
            passed = false;
        }
    }
    return passed;
}

// Tolerates up to three refused levels out of 16; the fourth ends the test. Module 3 counts in
// steps of two, so k = 15 asks for level 30.
bool KvzDriver::testPowerLevels()
{
    const int step = m_moduleVersion == 3 ? 2 : 1;
    int failures = 0;
    for (int k = 0; k < 16; ++k) {
        if (setPower(k * step, k * step, true, false, false))
            continue;
        if (++failures == 4) {
            error(ErrTests, L"Test power voltage failed failcount %d", failures);
            return false;
        }
    }
    return true;
}

// Unlike testPowerLevels, one refused level fails the test. A count of 0 passes.
bool KvzDriver::testMinimalPower()
{
    const int step = m_moduleVersion == 3 ? 2 : 1;
    for (int i = 0; i < m_powerTestCount; ++i) {
        const int level = m_powerTestLevels[static_cast<size_t>(i)];
        if (!setPower(level * step, level * step, true, false, false)) {
            error(ErrTests, L"Test minial power voltage failed");
            return false;
        }
    }
    return true;
}
