/*
 * Runs the driver's component self-test against simulated boards and checks three things: the
 * returned verdict, the error texts the driver stored and the bus traffic it caused. Each test
 * opens a driver for a generation and PCI version, plants faults in the simulated board, calls
 * testComponent and compares the category 2 error list with the expected texts. Faults must be
 * planted between open and testComponent, because the check reads the board only while it runs.
 * Loops unplug the driver at the end of a pass, so the next case starts with its own errors and
 * trace.
 */
#include "DriverFixture.h"

#include <algorithm>
#include <functional>

namespace {

using HardwareSelfTest = DriverTest;
using Steps = std::vector<std::string>;
using Memory = simulators::PciSimulatedBoard::Memory;
using Echo = simulators::PciSimulatedBoard::Echo;

// Copies the stored texts into a plain vector, so a test can compare the whole list with an
// expected one and keep it after the driver clears its errors.
std::vector<std::wstring> hardwareSelfTestErrors(KvzDriver& driver, int category)
{
    const auto& list = driver.getErrors(category);
    return {list.begin(), list.end()};
}

size_t countOf(const Steps& s, const std::string& step)
{
    return static_cast<size_t>(std::count(s.begin(), s.end(), step));
}

TEST_F(HardwareSelfTest, HealthyBoardsPassEveryComponent)
{
    for (int generation : {1, 2, 3}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open({.generation = generation, .pciVersion = 4, .moduleVersion = generation == 3 ? 5 : 1});
        for (int component = 0; component <= 15; ++component) {
            // The third generation's component 14 aligns the clock phases.
            if (generation == 3 && component == 14)
                continue;
            SCOPED_TRACE(component);
            EXPECT_TRUE(driver.testComponent(component));
        }
        EXPECT_TRUE(hardwareSelfTestErrors(driver, 2).empty());

        // The loop above has already passed component 9; with a cleared trace it now shows that
        // neither 9 nor 20, a number beyond the loop's range, touches the board.
        board->clearTrace();
        EXPECT_TRUE(driver.testComponent(9));
        EXPECT_TRUE(driver.testComponent(20));
        EXPECT_TRUE(board->trace().empty());
        unplug(driver);
    }
}

TEST_F(HardwareSelfTest, InjectedFaultsAreNamed)
{
    struct Case {
        int generation;
        int component;
        std::function<void(simulators::PciSimulatedBoard&)> inject;
        std::vector<std::wstring> messages;
    };
    // Both helpers return a closure that captures its arguments by value, since it runs in the
    // loop below, long after the helper has returned.
    const auto echo = [](Echo e) { return [e](simulators::PciSimulatedBoard& b) { b.setEchoFailing(e, true); }; };
    const auto word = [](Memory m, uint32_t w) { return [m, w](simulators::PciSimulatedBoard& b) { b.failMemoryWord(m, w); }; };
    const std::wstring p = L"KvzDriver::testComponent - ";
    // A broken memory word comes back with its lowest bit flipped, which gives the number pairs:
    // word 100 yields 101/100, word 5 yields 4/5. Positions count from the start of the tested
    // block, so delay word 0x20003 is reported at 3, while transmit word 0x3FFFE of the third
    // generation keeps its full offset 262142. The FIFO pair is 0x03020100 against 0x03020101,
    // again one bit apart.
    const Case cases[] = {
        {2, 0, echo(Echo::PciRegister), {p + L"PCI Regs failed"}},
        {3, 0, echo(Echo::PciRegister), {p + L"PCI Regs failed"}},
        {2, 2, echo(Echo::Fifo), {p + L"PCI FIFO failed (50462976:50462977)"}},
        {3, 2, echo(Echo::Fifo), {p + L"PCI FIFO failed (50462976:50462977)"}},
        {2, 3, echo(Echo::TransmitMaster), {p + L"Transmit Master Sequencer Failed (read ADDRXREG_POWERCTRL value 92)"}},
        {3, 3, echo(Echo::TransmitMaster), {p + L"Transmit Master Sequencer Failed (read ADDRTXREG_RPOWERCTRLA 1)"}},
        {2, 5, echo(Echo::Preprocessing), {p + L"Prepro FPGA failed (read ADDRXREG_DSPCONFIG value 84)"}},
        {3, 5, echo(Echo::Preprocessing), {p + L"Prepro FPGA failed (84)"}},
        {2, 4, word(Memory::Transmit, 100), {L"testMemory (101/100 at 100)", p + L"Transmit Mems failed"}},
        {3, 4, word(Memory::Transmit, 0x3FFFE), {L"testMemory (262143/262142 at 262142)", p + L"Transmit Mems failed"}},
        {2, 6, word(Memory::Delay, 0x20003), {L"testMemory (2/3 at 3)", p + L"DL Mems failed"}},
        {2, 7, word(Memory::Coefficient, 5), {L"testMemory (4/5 at 5)", p + L"Coefs Mems failed"}},
        {2, 8, word(Memory::L2L, 0), {L"testMemory (1/0 at 0)", p + L"L2L Mems failed"}},
        {3, 13, [](simulators::PciSimulatedBoard& b) { b.motor().failTableWord(9); },
         {L"Test3D (9/8 at 9)", L"Test motor failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.generation << " component " << c.component);
        KvzDriver& driver = open(c.generation);
        c.inject(*board);
        EXPECT_FALSE(driver.testComponent(c.component));
        // The complete list is compared, so a surplus message fails the case too. A memory fault
        // leaves two entries in fixed order: the failing word first, then the component's summary.
        EXPECT_EQ(hardwareSelfTestErrors(driver, 2), c.messages);
        unplug(driver);
    }
}

TEST_F(HardwareSelfTest, BrokenWordIsRetriedOnceBeforeItIsReported)
{
    KvzDriver& driver = open(2);
    board->failMemoryWord(Memory::Transmit, 100);
    EXPECT_FALSE(driver.testComponent(4));
    const Steps s = steps(board->trace());
    // Word 100 is 64 in hex, so the retry appears as one single-word write and one single-word
    // read at @64. The block itself is written three times, and its length 131071 is 0x20000 - 1.
    EXPECT_EQ(countOf(s, "mem FFFFFFFB@0 n=131071"), 3u);
    EXPECT_EQ(countOf(s, "mem FFFFFFFB@64 n=1"), 1u);
    EXPECT_EQ(countOf(s, "memrd FFFFFFFB@64 n=1"), 1u);
}

TEST_F(HardwareSelfTest, DelayBanksFollowTheReceiveConfiguration)
{
    struct Case {
        int configuration;
        std::vector<uint32_t> failing;
        bool passes;
        std::wstring message;
        size_t banksTested;
    };
    // A bank spans 0x40000 words, which turns a failing word into a letter: 0x7 lies in A, 0x80000
    // = 2 * 0x40000 in C, and 0xC0007 = 3 * 0x40000 + 7 in D. The same fault in D is reported
    // under configuration 240 but passes under 15, which leaves that bank out. Configuration 7
    // tests no bank, so even a fault in A passes.
    const Case cases[] = {
        {240, {0xC0007}, false, L" D", 2},
        {0, {0x7, 0x80000}, false, L" A C", 4},
        {15, {0xC0007}, true, L"", 2},
        {0, {}, true, L"", 4},
        {7, {0x7}, true, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        KvzDriver& driver = open(3);
        access(driver).setRxConfiguration(c.configuration);
        for (uint32_t w : c.failing)
            board->failMemoryWord(Memory::Delay, w);
        EXPECT_EQ(driver.testComponent(6), c.passes);
        const auto list = hardwareSelfTestErrors(driver, 2);
        if (!c.passes) {
            ASSERT_FALSE(list.empty());
            EXPECT_EQ(list.back(), L"KvzDriver::testComponent - Failed DL Mems" + c.message);
        } else {
            EXPECT_TRUE(list.empty());
        }
        const Steps s = steps(board->trace());
        // Searching with rfind from position 0 is a prefix test. The length 262143, 0x40000 - 1,
        // keeps single-word retries out of the count, leaving three block writes for each tested
        // bank.
        const size_t blockWrites = static_cast<size_t>(std::count_if(s.begin(), s.end(), [](const std::string& step) {
            return step.rfind("mem FFFFFFDF@", 0) == 0 && step.find("n=262143") != std::string::npos;
        }));
        EXPECT_EQ(blockWrites, 3 * c.banksTested);
        unplug(driver);
    }
}

TEST_F(HardwareSelfTest, RaylineBlocksPerPciVersion)
{
    // PCI version 3 has nothing to test.
    KvzDriver& third = open(3, 3);
    EXPECT_TRUE(third.testComponent(1));
    EXPECT_TRUE(board->trace().empty());
    unplug(third);

    // Version 4: a fault in bank 0 is reported, banks 2 and 3 are still
    // tested, and the test fails even though they pass.
    KvzDriver& fourth = open(3, 4);
    board->failMemoryWord(Memory::Rayline, 10);
    EXPECT_FALSE(fourth.testComponent(1));
    EXPECT_EQ(hardwareSelfTestErrors(fourth, 2), (std::vector<std::wstring>{
                                     L"testMemory (11/10 at 10)",
                                     L"KvzDriver::testComponent - PCI Memory Blocks 0 and 1 failed"}));
    // Word 1 of a tested bank is left holding 0x55, so this value shows that the check went on
    // through banks 1 to 3 after the fault in bank 0.
    for (uint32_t bank : {1u, 2u, 3u})
        EXPECT_EQ(board->memory(Memory::Rayline, bank * 0x20000 + 1, 1).front(), 0x55u) << bank;
    unplug(fourth);

    // Version 2 ends after banks 0 and 1; a fault in bank 3 goes unseen.
    KvzDriver& second = open(3, 2);
    board->failMemoryWord(Memory::Rayline, 3 * 0x20000 + 1);
    EXPECT_TRUE(second.testComponent(1));
    // Still zero, so bank 2 was never written.
    EXPECT_EQ(board->memory(Memory::Rayline, 2 * 0x20000 + 1, 1).front(), 0u);
    unplug(second);

    // Version 4 with banks 2 and 3 at fault.
    KvzDriver& upper = open(3, 4);
    board->failMemoryWord(Memory::Rayline, 2 * 0x20000 + 1);
    EXPECT_FALSE(upper.testComponent(1));
    EXPECT_EQ(hardwareSelfTestErrors(upper, 2).back(), L"KvzDriver::testComponent - PCI Memory Block 2 and 3 failed");
}

TEST_F(HardwareSelfTest, FifoCheckLengthPerPciVersion)
{
    struct Case {
        int generation, pci;
        size_t writes, reads;
        std::string fill;
    };
    // Four writes fill one 32-bit word, so the writes are four times the reads: 4 * 4095 = 16380
    // and 4 * 1024 = 4096. The prefix includes the equals sign so that reads of the same register
    // are not counted.
    const Case cases[] = {{2, 1, 16380, 4095, "r3="}, {2, 3, 4096, 1024, "r3="}, {3, 1, 16380, 4095, "r6="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.generation << " pci " << c.pci);
        KvzDriver& driver = open(c.generation, c.pci);
        EXPECT_TRUE(driver.testComponent(2));
        const Steps s = steps(board->trace());
        const size_t writes = static_cast<size_t>(std::count_if(
            s.begin(), s.end(), [&](const std::string& step) { return step.rfind(c.fill, 0) == 0; }));
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(countOf(s, "memrd FFFFFFFD@0 n=1"), c.reads);
        // An empty FIFO afterwards means the check read back everything it had put in.
        EXPECT_TRUE(board->memory(Memory::Fifo, 0, 1).empty());
        unplug(driver);
    }
}

TEST_F(HardwareSelfTest, PowerComponentsOverADeadSupply)
{
    KvzDriver& driver = open({.generation = 3, .moduleVersion = 5});
    board->supplies().setFactors(1.0, 0.0);
    EXPECT_FALSE(driver.testComponent(11));
    auto list = hardwareSelfTestErrors(driver, 2);
    // Four failed measurements and the closing summary make five entries, which matches the fail
    // count of 4 in the last text.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back(), L"Test power voltage failed failcount 4");
    EXPECT_TRUE(std::all_of(list.begin(), list.end() - 1,
                            [](const std::wstring& m) { return m.rfind(L"v5 KvzDriver::testPower - failed", 0) == 0; }));

    driver.clearErrors();
    EXPECT_FALSE(driver.testComponent(12));
    list = hardwareSelfTestErrors(driver, 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back(), L"Test minial power voltage failed");

    // Without minimal levels there is nothing to test.
    driver.clearErrors();
    const int none[1] = {0};
    // The supply still has its second factor at 0, so the pass below comes from the empty level
    // list and not from a recovered supply.
    driver.setPowerTestParams(0, 0, none);
    EXPECT_TRUE(driver.testComponent(12));
    EXPECT_TRUE(hardwareSelfTestErrors(driver, 2).empty());
}

} // namespace
