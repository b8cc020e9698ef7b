/*
 * Checks the lowest layer of the driver: single register writes, the shadowed control words, board
 * memory and the interrupt bit of the bridge. The tests compare the trace of a simulated board,
 * since the order of accesses matters as much as the values. Generations 1 and 2 address registers
 * directly, while the third selects a bus and device first, so the same calls have different
 * expected traces.
 */
#include "DriverFixture.h"

namespace {

using RegisterBusTest = DriverTest;
using Steps = std::vector<std::string>;

TEST_F(RegisterBusTest, RegisterWriteIsSelectWordDeselect)
{
    KvzDriver& driver = open(2);
    driver.writeRegister(6, 0x40);
    // Taken raw, because steps shows a register write as one entry and hides the select and
    // deselect words around it.
    const auto trace = board->trace();
    ASSERT_EQ(trace.size(), 3u);
    using Kind = simulators::PciTraceEntry::Kind;
    EXPECT_EQ(trace[0].kind, Kind::Select);
    // Selection is active low: bit 7 is cleared for the write, and all ones afterwards leave
    // nothing selected.
    EXPECT_EQ(trace[0].value, 0xFFFFFF7Fu);
    EXPECT_EQ(trace[1].kind, Kind::RegisterWrite);
    EXPECT_EQ(trace[1].address, 6u);
    EXPECT_EQ(trace[1].value, 0x40u);
    EXPECT_EQ(trace[2].kind, Kind::Select);
    EXPECT_EQ(trace[2].value, 0xFFFFFFFFu);
    EXPECT_EQ(board->selectRegister(), 0xFFFFFFFFu);
}

TEST_F(RegisterBusTest, CwBitGoesIntoTheSequenceRegisterOnly)
{
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open(generation);
        access(driver).setCwBit(128);
        driver.writeRegister(11, 5);
        driver.writeRegister(2, 5);
        driver.writeRegister(12, 5);
        EXPECT_EQ(steps(board->trace()), (Steps{"r11=85", "r2=5", "r12=5"}));
        driver.closeHW();
        kit->unplug(board);
    }

    KvzDriver& driver = open(3);
    auto& third = access(driver);
    // On the third generation the bit belongs to register 2 of device 2.1: 0x40 | 0x80 = 0xC0. The
    // same register of 2.2 and 1.1, and register 11 of 2.1, stay as written.
    third.setCwBit(128);
    third.selectBusDevice(2, 1);
    driver.writeRegister(2, 64);
    driver.writeRegister(11, 5);
    third.selectBusDevice(2, 2);
    driver.writeRegister(2, 64);
    third.selectBusDevice(1, 1);
    driver.writeRegister(2, 64);
    EXPECT_EQ(steps(board->trace()), (Steps{"dev 2.1", "r2=C0", "r11=5", "dev 2.2", "r2=40", "dev 1.1", "r2=40"}));
}

TEST_F(RegisterBusTest, ControlShadowsMergeByMask)
{
    // Generations 1 and 2 write register 0 and 15, the third bus 0, device 0
    // registers 1 and 5.
    struct Case {
        int generation;
        Steps expected;
    };
    const Case cases[] = {
        {2, {"r0=0", "r0=20", "r0=24", "r0=2C", "r0=24", "r15=300", "r15=340", "r15=240"}},
        {3, {"dev 0.0", "r1=0", "dev 0.0", "r1=20", "dev 0.0", "r1=24", "dev 0.0", "dev 0.0", "r1=2C", "dev 0.0",
             "dev 0.0", "r1=24", "dev 0.0", "r5=300", "dev 0.0", "r5=340", "dev 0.0", "r5=240"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation);
        KvzDriver& driver = open(c.generation);
        // Opening leaves bits in the shadow, so a full mask clears it first. After that a call
        // changes the bits in its mask and keeps the others: 0x340 with value 0 and mask 0x100
        // becomes 0x240. beginAccess adds 8 and endAccess takes it away.
        driver.setControl(0, ~0);
        driver.setControl(0x20, 0x20);
        driver.setControl(4, 4);
        driver.beginAccess();
        driver.endAccess();
        driver.setControl2(0x300, 0x300);
        driver.setControl2(0x40, 0x40);
        driver.setControl2(0, 0x100);
        EXPECT_EQ(steps(board->trace()), c.expected);
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(RegisterBusTest, BoardMemoryAccessPerGeneration)
{
    struct Case {
        int generation;
        Steps write;
        Steps read;
    };
    // Control shadow 2 after opening: beginAccess writes 0xA, endAccess 2.
    const Case cases[] = {
        {2,
         {"r0=A", "r8=AB", "r8=CD", "r8=1", "r8=23", "r9=3", "r9=23", "r9=0", "r0=2"},
         {"r0=A", "r8=0", "r8=1", "r8=23", "r9=3", "r8?", "r9=0", "r0=2"}},
        {3,
         {"dev 0.0", "dev 0.0", "r1=A", "dev 2.0", "r3=CD", "r2=1", "r1=23", "r5=3", "r5=23", "r5=0", "dev 0.0",
          "dev 0.0", "r1=2"},
         {"dev 0.0", "dev 0.0", "r1=A", "dev 2.0", "r2=1", "r1=23", "r5=3", "r4?", "r5=0", "dev 0.0", "dev 0.0",
          "r1=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation);
        KvzDriver& driver = open(c.generation);
        // Generation 2 sends 0xAB, 0xCD and the address bytes 1 and 0x23 through register 8. The
        // third has separate registers and sends the low data byte 0xCD alone. Both then pulse
        // 0x20 on top of the first argument, 3.
        driver.writeBoardMemory(3, 0x123, 0xABCD);
        EXPECT_EQ(steps(board->trace()), c.write);
        board->clearTrace();
        // The register read gives 8 bits; the mask keeps what the caller wants.
        EXPECT_EQ(driver.readBoardMemory(3, 0x123, 0xFF), 0xCD);
        EXPECT_EQ(driver.readBoardMemory(3, 0x123, 0x0F), 0x0D);
        // Nothing was written under number 4, so the cell reads as 0.
        EXPECT_EQ(driver.readBoardMemory(4, 0x123, 0xFF), 0);
        const auto trace = steps(board->trace());
        EXPECT_EQ(Steps(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(c.read.size())), c.read);
        driver.closeHW();
        kit->unplug(board);
    }
}

TEST_F(RegisterBusTest, LocalInterruptBitsOnlyAbovePciVersionOne)
{
    for (int pci : {1, 3}) {
        SCOPED_TRACE(pci);
        KvzDriver& driver = open(2, pci);
        driver.enableLocalInterrupt();
        EXPECT_EQ(board->bridgeRegister(0x68) & 0x800, pci > 1 ? 0x800u : 0u);
        driver.disableLocalInterrupt();
        EXPECT_EQ(board->bridgeRegister(0x68) & 0x800, 0u);
        EXPECT_FALSE(driver.pollBnc());
        board->setLocalInterrupt(true);
        // pollBnc sees the line although the interrupt was just disabled, with either PCI version.
        EXPECT_TRUE(driver.pollBnc());
        driver.closeHW();
        kit->unplug(board);
    }
}

} // namespace
