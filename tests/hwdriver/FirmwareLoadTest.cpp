/*
 * Runs firmware loads against a simulated board and checks what reached it. Files are written to a
 * scratch folder that the firmware path points to, and most carry their own name as data, so a
 * stream found in a simulated FPGA tells which file was sent. A test opens a driver on a new
 * board, may make that board withhold a state, calls LoadPCI or a single loader, and then compares
 * streams, registers, error lists and the trace. The later tests fold the trace into a short
 * outline and compare it with the expected order of a whole load, generation by generation.
 */
#include "DriverFixture.h"
#include "../platform/ScratchFolder.h"

#include "sysutil/kvzPath.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using Steps = std::vector<std::string>;
using Fpga = simulators::PciSimulatedFpga;

// Copies the list into a plain vector, so it compares with the expected texts and stays as it was
// when the driver records or clears errors later.
std::vector<std::wstring> errors(KvzDriver& driver, int category)
{
    const auto& list = driver.getErrors(category);
    return {list.begin(), list.end()};
}

// A bit file: a header whose byte 15 says how far past byte 61 the data start.
std::string bitFile(uint8_t headerExtra, const std::string& data)
{
    // bitFile(9, data) makes a header of 70 bytes with 9 in byte 15, so the data start at offset
    // 61 + 9 = 70. The filler is not zero, so header bytes sent by mistake would show up in the
    // stream.
    std::string header(61 + headerExtra, '\xA5');
    header[15] = static_cast<char>(headerExtra);
    return header + data;
}

// The part must appear as one unbroken run of steps; the same steps with others in between do not
// count.
bool contains(const Steps& s, const Steps& part)
{
    return std::search(s.begin(), s.end(), part.begin(), part.end()) != s.end();
}

// The simulated FPGAs keep their streams as uint8_t, so the text is converted byte by byte for the
// comparison.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A name missing from these lists is not stored, and the driver then fails to open it. A new
// firmware file therefore needs its entry here before a test can load it.
const char* const kThirdGenerationFiles[] = {
    "pci-3-1.bit",      "pci-3-2.bit",      "pci-4-1.bit",     "txmaster-3-1.bit", "txmaster-3-2.bit",
    "txmaster-3-3.bit", "txslave-3-1.bit",  "txslave-3-2.bit", "dl-3-1.bit",       "dl-3-2.bit",
    "dl-3-4.bit",       "dl-3-5-fd.bit",    "dl-3-6-fd.bit",   "prepro-3-1.bit",   "prepro-3-2.bit",
    "prepro-3-3-fd.bit"};
const char* const kFourthGenerationFiles[] = {"txmaster-4-1.bit", "txslave-4-1.bit", "prepro-4-1-fd.bit",
                                              "dl-4-1-fd.bit"};
const char* const kSecondGenerationFiles[] = {"pci-2-2.bit",      "pci-2-3.bit",     "txmaster-2-2.bit",
                                              "txmaster-2-3.bit", "txslave-2-2.bit", "txslave-2-3.bit",
                                              "dl-2-1.bit",       "dl-2-3.bit",      "prepro-2-2.bit",
                                              "prepro-2-3.bit"};

class FirmwareLoadTest : public DriverTest {
protected:
    // The fixture's own SetUp runs first to install the new kit. The folder is a member, so it
    // already exists when its path is handed over.
    void SetUp() override
    {
        DriverTest::SetUp();
        kvzPath::setPath(kvzPath::Firmware, folder.path().wstring());
    }
    void TearDown() override
    {
        // The firmware path is set through a static call and would outlive the test, so it is
        // emptied before the next test runs.
        kvzPath::setPath(kvzPath::Firmware, L"");
        DriverTest::TearDown();
    }

    // Every file of both generations, each carrying its own name as data.
    void storeAllFiles()
    {
        for (const char* name : kThirdGenerationFiles)
            folder.store(name, bitFile(3, name));
        for (const char* name : kSecondGenerationFiles)
            folder.store(name, bitFile(3, name));
        for (const char* name : kFourthGenerationFiles)
            folder.store(name, bitFile(3, name));
    }

    // Widens the name character by character, which is enough for the ASCII names used here. An
    // empty name gives the folder's path itself.
    std::wstring path(const std::string& name) const { return kvzPath::getPath(kvzPath::Firmware, L"") + std::wstring(name.begin(), name.end()); }

    ScratchFolder folder;
};

TEST_F(FirmwareLoadTest, StreamCarriesTheDataPastTheHeaderBitSevenFirst)
{
    KvzDriver& driver = open(2);
    // The two bytes are not symmetric as a pair, so a wrong bit order or a shifted start would
    // change the stream: 0x81 goes out as 1 0 0 0 0 0 0 1 and 0x02 as 0 0 0 0 0 0 1 0.
    folder.store("x.bit", bitFile(9, "\x81\x02"));
    ASSERT_TRUE(driver.loadFirmwareProgram(16, kvzPath::getPath(kvzPath::Firmware, L""), L"x.bit"));
    EXPECT_EQ(board->fpga().stream(Fpga::kReceive), (std::vector<uint8_t>{0x81, 0x02}));
    // The program bit goes low for 25 ms and high for 25 ms before the first data bit. Then come
    // 16 port writes, one per bit, with nothing between them.
    const Steps expected = {"prog=0",   "wait 25000", "prog=10", "wait 25000", "port=1", "port=0",
                            "port=0",   "port=0",     "port=0",  "port=0",     "port=0", "port=1",
                            "port=0",   "port=0",     "port=0",  "port=0",     "port=0", "port=0",
                            "port=1",   "port=0"};
    EXPECT_EQ(steps(board->trace()), expected);
    // The mask passed in, 16, is still set after the load; the bit is not dropped once the data
    // are sent.
    EXPECT_EQ(board->programRegister(), 0x10u);
}

TEST_F(FirmwareLoadTest, ShortFilesSendNothingAndMissingOnesFail)
{
    KvzDriver& driver = open(2);
    const std::wstring at = kvzPath::getPath(kvzPath::Firmware, L"");
    // Byte 15 points past the end: no configuration data at all.
    std::string shortFile(40, '\0');
    // The data would start at 61 + 100 = 161, far beyond the 40 bytes there are.
    shortFile[15] = 100;
    folder.store("short.bit", shortFile);
    // Three bytes do not even reach byte 15, so there is no header length to read.
    folder.store("tiny.bit", "abc");
    // A file that opens but holds no data counts as loaded: the result is true and both program
    // edges still happen, but no port write follows.
    for (const wchar_t* name : {L"short.bit", L"tiny.bit"}) {
        board->clearTrace();
        EXPECT_TRUE(driver.loadFirmwareProgram(4, at, name));
        EXPECT_EQ(steps(board->trace()), (Steps{"prog=0", "wait 25000", "prog=4", "wait 25000"}));
    }
    EXPECT_TRUE(board->fpga().stream(Fpga::kTransmitMaster).empty());

    board->clearTrace();
    // A file that cannot be opened is refused before the program register is touched, so the FPGA
    // keeps what it had.
    EXPECT_FALSE(driver.loadFirmwareProgram(4, at, L"missing.bit"));
    EXPECT_TRUE(board->trace().empty());
    EXPECT_EQ(errors(driver, 1),
              std::vector<std::wstring>{L"KvzDriver::loadFirmwareProgram- Could not open bitstream file " + at
                                        + L"missing.bit"});
}

// With no files at all and continueOnError, every open fails and records
// its path: the messages name the files in the order they were tried.
std::vector<std::wstring> triedFiles(KvzDriver& driver)
{
    // Category 1 also holds messages such as "PCI firmware load failed", so the prefix picks out
    // the failed opens. What follows the last slash is the file name.
    const std::wstring prefix = L"KvzDriver::loadFirmwareProgram- Could not open bitstream file ";
    std::vector<std::wstring> names;
    for (const std::wstring& e : errors(driver, 1))
        if (e.starts_with(prefix))
            names.push_back(e.substr(e.find_last_of(L'/') + 1));
    return names;
}

TEST_F(FirmwareLoadTest, FileNamesFollowGenerationVariantAndPciVersion)
{
    struct Case {
        int generation;
        int pciVersion;
        bool txVariant;
        bool rxVariant;
        std::vector<std::wstring> files;
    };
    // The third generation lists three transmit masters because each missing one moves the load on
    // to the next set. The slave, receive and pre-processing names then come from the last set.
    // The bridge file follows the PCI version: 2, 3 and 4 give pci-3-1, pci-3-2 and pci-4-1.
    const Case cases[] = {
        {2, 3, true, true, {L"pci-2-3.bit", L"txmaster-2-2.bit", L"txslave-2-2.bit", L"dl-2-3.bit", L"prepro-2-3.bit"}},
        {2, 2, false, false, {L"pci-2-2.bit", L"txmaster-2-3.bit", L"txslave-2-3.bit", L"dl-2-1.bit", L"prepro-2-2.bit"}},
        {3, 2, false, false, {L"pci-3-1.bit", L"txmaster-3-1.bit", L"txmaster-3-2.bit", L"txmaster-3-3.bit",
                              L"txslave-3-2.bit", L"dl-3-5-fd.bit", L"prepro-3-3-fd.bit"}},
        {3, 3, true, true, {L"pci-3-2.bit", L"txmaster-3-1.bit", L"txmaster-3-2.bit", L"txmaster-3-3.bit",
                            L"txslave-3-2.bit", L"dl-3-6-fd.bit", L"prepro-3-3-fd.bit"}},
        {3, 4, false, false, {L"pci-4-1.bit", L"txmaster-3-1.bit", L"txmaster-3-2.bit", L"txmaster-3-3.bit",
                              L"txslave-3-2.bit", L"dl-3-5-fd.bit", L"prepro-3-3-fd.bit"}},
    };
    for (const Case& c : cases) {
        // Generation and PCI version share one number in the failure output: 32 is generation 3
        // with PCI version 2.
        SCOPED_TRACE(c.generation * 10 + c.pciVersion);
        KvzDriver& driver = open({.generation = c.generation, .pciVersion = c.pciVersion});
        // A failed bridge load stops LoadPCI even with continueOnError, so a second call without
        // the bridge is needed to reach the other files. The errors of both calls add up, which is
        // why the bridge file heads the expected list.
        EXPECT_FALSE(driver.LoadPCI(true, c.txVariant, c.rxVariant, true));
        EXPECT_EQ(errors(driver, 1).back(), L"PCI firmware load failed");
        EXPECT_TRUE(driver.LoadPCI(false, c.txVariant, c.rxVariant, true));
        EXPECT_EQ(triedFiles(driver), c.files);
        // The next case plugs its own board, so this one has to leave the kit first.
        unplug(driver);
    }
}

TEST_F(FirmwareLoadTest, UnknownPciVersionGivesNoBridgeFile)
{
    // No bridge file belongs to version 5, so the name stays empty and the open is tried on the
    // folder path alone, which fails like a missing file.
    KvzDriver& driver = open({.generation = 3, .pciVersion = 5});
    EXPECT_FALSE(driver.loadPciFirmware());
    EXPECT_EQ(errors(driver, 1),
              std::vector<std::wstring>{L"KvzDriver::loadFirmwareProgram- Could not open bitstream file " + path("")});
    // No test ran: nothing beyond the open reached the board.
    EXPECT_TRUE(board->trace().empty());
}

TEST_F(FirmwareLoadTest, ClosedHardwareLoadsNothing)
{
    // make creates the driver without InitHW, so the hardware is still closed when the load is
    // asked for.
    KvzDriver& driver = make(3);
    EXPECT_FALSE(driver.LoadPCI(true, false, false, false));
    EXPECT_EQ(errors(driver, 0), std::vector<std::wstring>{L"KvzDriver::LoadPCI - Hardware not open"});
}

TEST_F(FirmwareLoadTest, PciBridgeIsLoadedTestedAndItsInterruptEnabled)
{
    storeAllFiles();
    for (int generation : {2, 3}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open({.generation = generation, .pciVersion = 3});
        ASSERT_TRUE(driver.loadPciFirmware());
        // Both generations run with PCI version 3, so the difference in the file name comes from
        // the generation alone.
        EXPECT_EQ(board->fpga().stream(Fpga::kPci), bytesOf(generation == 2 ? "pci-2-3.bit" : "pci-3-2.bit"));
        // Bit 0x800 of bridge register 0x68 is the interrupt enable checked here, set after the
        // bridge has passed its test.
        EXPECT_TRUE(board->bridgeRegister(0x68) & 0x800);
        unplug(driver);
    }
    // A bridge failing its test leaves the interrupt alone.
    open({.generation = 3, .pciVersion = 3});
    // Set after open, because open plugs the board that this call changes.
    board->setEchoFailing(simulators::PciSimulatedBoard::Echo::PciRegister, true);
    // open's result was not kept, so the driver is taken from the fixture's list, where the newest
    // one is last.
    KvzDriver& failing = *dynamic_cast<KvzDriver*>(drivers.back().get());
    EXPECT_FALSE(failing.loadPciFirmware());
    EXPECT_FALSE(board->bridgeRegister(0x68) & 0x800);
}

TEST_F(FirmwareLoadTest, SecondGenerationLoadsEveryBoardAndResetsThem)
{
    storeAllFiles();
    // The PCI version selects pci-2-3.bit, so this run follows the 2-3 files throughout.
    KvzDriver& driver = open({.generation = 2, .pciVersion = 3, .rxFirmwareId = 0x3A});
    ASSERT_TRUE(driver.LoadPCI(true, false, true, false));
    const auto& fpga = board->fpga();
    EXPECT_EQ(fpga.stream(Fpga::kPci), bytesOf("pci-2-3.bit"));
    EXPECT_EQ(fpga.stream(Fpga::kTransmitMaster), bytesOf("txmaster-2-3.bit"));
    EXPECT_EQ(fpga.stream(Fpga::kTransmitSlave), bytesOf("txslave-2-3.bit"));
    EXPECT_EQ(fpga.stream(Fpga::kReceive), bytesOf("dl-2-3.bit"));
    EXPECT_EQ(fpga.stream(Fpga::kPreprocessing), bytesOf("prepro-2-3.bit"));
    // Each load adds its own bit and leaves the earlier ones high: 1 + 4 + 8 + 0x10 + 0x20 = 0x3D.
    // A bit missing here would mean that a later load pulled an earlier FPGA's program line low.
    EXPECT_EQ(board->programRegister(), 0x3Du);
    for (int category = 0; category < 4; ++category)
        EXPECT_TRUE(errors(driver, category).empty()) << category;

    // The board reset after the streams: 20 ms on each edge of control bit 0.
    const Steps s = steps(board->trace());
    // These three writes must follow each other directly. Register 5 goes from 2 to 6, so bit 1
    // stays set while bit 2 is added.
    EXPECT_TRUE(contains(s, {"r11=0", "r5=2", "r5=6"}));
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 20000"), 2);
    // Five FPGAs with two program edges each give ten waits of 25 ms.
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 25000"), 10);
}

TEST_F(FirmwareLoadTest, FailedTransmitMasterCheckMovesToTheNextSet)
{
    storeAllFiles();
    KvzDriver& driver = open({.generation = 3, .pciVersion = 2, .rxFirmwareId = 5, .rxConfiguration = 15});
    // The first transmit master load is made to fail its check, and the second one passes.
    board->fpga().failTransmitMasterLoads(1);
    ASSERT_TRUE(driver.LoadPCI(false, false, false, false));
    const auto& fpga = board->fpga();
    // Two loads are one failed and one good try; the third set's file is not sent.
    EXPECT_EQ(fpga.loads(Fpga::kTransmitMaster), 2u);
    EXPECT_EQ(fpga.stream(Fpga::kTransmitMaster), bytesOf("txmaster-3-2.bit"));
    // The slave, receive and pre-processing files must match the set whose master passed, not the
    // first set tried.
    EXPECT_EQ(fpga.stream(Fpga::kTransmitSlave), bytesOf("txslave-3-1.bit"));
    EXPECT_EQ(fpga.stream(Fpga::kReceive), bytesOf("dl-3-4.bit"));
    EXPECT_EQ(fpga.stream(Fpga::kPreprocessing), bytesOf("prepro-3-2.bit"));
    // The master is checked before the slave is sent, so the abandoned set costs no slave load.
    EXPECT_EQ(fpga.loads(Fpga::kTransmitSlave), 1u);
    // A set that failed must leave no error behind once a later set passes, otherwise a good load
    // would look like a bad one.
    for (int category = 0; category < 4; ++category)
        EXPECT_TRUE(errors(driver, category).empty()) << category;
    // A new driver reports 1 and open does not tell it this number, so 5 has come from the board.
    EXPECT_EQ(driver.getRxFirmwareId(), 5);
    // The third generation keeps every FPGA's program bit high.
    EXPECT_EQ(board->programRegister(), 255u);
}

TEST_F(FirmwareLoadTest, ThirdGenerationAlignsBothDdrClocksAndTheAfes)
{
    storeAllFiles();
    // Of the transmit master sets, the first passes here, so the receive file is that set's; the
    // rxVariant argument is true.
    KvzDriver& driver = open({.generation = 3, .pciVersion = 3, .rxConfiguration = 240});
    ASSERT_TRUE(driver.LoadPCI(true, false, true, false));
    EXPECT_EQ(board->fpga().stream(Fpga::kReceive), bytesOf("dl-3-2.bit"));
    for (int category = 0; category < 4; ++category)
        EXPECT_TRUE(errors(driver, category).empty()) << category;
    // Both clocks sit in the middle of the everywhere-passing sweep.
    EXPECT_EQ(board->clocks().phase(0), 50);
    // The sweep goes 101 steps up and 51 back down, which leaves the phase at 50.
    EXPECT_EQ(board->clocks().phase(1), 50);
    // The 20 MHz alignment's success sets the transmit side's register 6 to 2.
    EXPECT_EQ(board->boardRegister(6, 2, 6), 2u);
    EXPECT_EQ(board->afe().accesses(), 64u);
    unplug(driver);

    // The 20 MHz sweep takes 101 steps up and 51 down; step 153 is the
    // 80 MHz sweep's first.
    for (int failingStep : {1, 153}) {
        // A board plugged anew for each pass starts its step count at zero, which the numbers 1
        // and 153 rely on: 101 + 51 = 152 steps belong to the first sweep.
        KvzDriver& failing = open({.generation = 3, .pciVersion = 3, .rxConfiguration = 240});
        board->clocks().failStep(failingStep);
        EXPECT_FALSE(failing.LoadPCI(false, false, false, false));
        const auto messages = errors(failing, 3);
        // The failed clock move records one message and the load step that called it a second. The
        // second one names the sweep, so index 1 tells which of the two broke off.
        ASSERT_EQ(messages.size(), 2u);
        // The texts are compared exactly, so the space at the end of the 80 MHz message is part of
        // it.
        EXPECT_EQ(messages[1], failingStep == 1 ? L"DDR Phase alignment failed" : L"Phase alignment failed in PCI DDR ");
        unplug(failing);
    }
}

TEST_F(FirmwareLoadTest, EverySetFailingStopsAfterTheLastSet)
{
    storeAllFiles();
    for (bool continueOnError : {false, true}) {
        SCOPED_TRACE(continueOnError);
        KvzDriver& driver = open({.generation = 3, .pciVersion = 2});
        // There are three sets, so three failing loads leave none that passes.
        board->fpga().failTransmitMasterLoads(3);
        // The result is true when going on, in spite of the recorded error, so callers must read
        // the error lists to learn of a failed step.
        EXPECT_EQ(driver.LoadPCI(false, false, false, continueOnError), continueOnError);
        EXPECT_EQ(board->fpga().loads(Fpga::kTransmitMaster), 3u);
        // One message stands for the three failed tries; the sets are not reported one by one in
        // this category.
        EXPECT_EQ(errors(driver, 1), std::vector<std::wstring>{L"Tx Master firmware load failed"});
        // The last set's test failure is the one that stays.
        EXPECT_EQ(errors(driver, 2).size(), 1u);
        // Going on, the last set's files follow; stopping, none.
        EXPECT_EQ(board->fpga().stream(Fpga::kTransmitSlave),
                  continueOnError ? bytesOf("txslave-3-2.bit") : std::vector<uint8_t>{});
        unplug(driver);
    }
}

// A board state withheld and the failure it records last in its category.
struct WithheldState {
    // Called on the board after the driver has opened it and before the load, so opening does not
    // meet the withheld state.
    std::function<void(simulators::PciSimulatedBoard&)> inject;
    // The index passed to getErrors for the list in which the message is expected.
    int category;
    std::wstring message;
};

TEST_F(FirmwareLoadTest, WithheldBoardStatesStopTheLoadOrAreRecorded)
{
    // The files stay complete for the whole test, so a failure recorded below comes from the
    // board's state and not from a missing file.
    storeAllFiles();
    const WithheldState cases[] = {
        {[](auto& b) { b.clocks().setLocked(false, true); }, 0, L"Could not lock DCM"},
        {[](auto& b) { b.fpga().withholdReceiveLoaded(true); }, 1, L"Receive not loaded"},
        {[](auto& b) { b.afe().failAlignment(true); }, 3, L"Phase alignment failed in RX modulo"},
    };
    for (const WithheldState& c : cases) {
        SCOPED_TRACE(std::string(c.message.begin(), c.message.end()));
        for (bool continueOnError : {false, true}) {
            // Each run gets its own board, so a state withheld in one run does not reach the next.
            KvzDriver& driver = open({.generation = 3, .pciVersion = 2});
            c.inject(*board);
            EXPECT_EQ(driver.LoadPCI(false, false, false, continueOnError), continueOnError);
            // The list must hold this message alone: when the load goes on, the later steps add
            // nothing to the category.
            EXPECT_EQ(errors(driver, c.category), std::vector<std::wstring>{c.message});
            // Only going on reaches the CW delay programmer at the end.
            EXPECT_EQ(board->cwClock().delay(8), continueOnError ? 255u : 0u);
            unplug(driver);
        }
    }
}

} // namespace

namespace {

// Runs of a block of up to eight lines are written once with their count,
// "(a; b) xN", over and over until nothing repeats: the sweeps of the
// alignments nest their reads a hundred times.
Steps countRuns(Steps lines)
{
    // Starting at 0 gives a list with lines in it at least one pass, while an empty list is
    // returned as it is. A pass either shortens the list or leaves its size unchanged, which ends
    // the loop.
    for (size_t before = 0; before != lines.size();) {
        before = lines.size();
        Steps counted;
        // Goes greedily from the left: a b a b c becomes "(a; b) x2" and c. The expected outlines
        // are therefore cut where this scan cuts them, and another rule here would change their
        // texts.
        for (size_t i = 0; i < lines.size();) {
            size_t best = 1;
            size_t bestRuns = 1;
            // A block needs room for a second copy of itself, hence twice the width. Blocks longer
            // than eight lines are found once an earlier pass has shortened them.
            for (size_t width = 1; width <= 8 && i + 2 * width <= lines.size(); ++width) {
                const auto block = lines.begin() + static_cast<long>(i);
                size_t runs = 1;
                while (i + (runs + 1) * width <= lines.size()
                       && std::equal(block, block + static_cast<long>(width), block + static_cast<long>(runs * width)))
                    ++runs;
                // The block covering the most lines wins. In a sweep step, three lines repeated
                // twice cover 6, but the whole seven-line step repeated 101 times covers 707. On a
                // tie the narrower block stays, so four equal lines give "a x4" and not "(a; a)
                // x2".
                if (runs > 1 && runs * width > bestRuns * best) {
                    best = width;
                    bestRuns = runs;
                }
            }
            std::string text = lines[i];
            for (size_t k = 1; k < best; ++k)
                text += "; " + lines[i + k];
            // The brackets show how far the count reaches; a single line needs none. Later passes
            // compare the finished text as one line, which is how the nested counts arise.
            if (best > 1)
                text = "(" + text + ")";
            counted.push_back(bestRuns == 1 ? text : text + " x" + std::to_string(bestRuns));
            // Skips past the copies just counted, so no line is written twice.
            i += best * bestRuns;
        }
        lines = std::move(counted);
    }
    return lines;
}

// A load as its files, checks and waits: each run of configuration bits as
// the file it carried (every test file holds its own name), each register or
// bridge read with the device it reached, each program write and wait; a
// line repeated in a row is counted ("line xN").
Steps loadOutline(const simulators::PciTrace& trace)
{
    using Kind = simulators::PciTraceEntry::Kind;
    Steps lines;
    std::string file;
    uint8_t byte = 0;
    int bits = 0;
    // Writes the bytes gathered so far as one line and starts afresh. With nothing gathered it
    // adds no line, so it can be called before every other entry.
    const auto flushFile = [&] {
        if (!file.empty())
            lines.push_back("file " + file);
        file.clear();
    };
    for (const auto& e : trace) {
        if (e.kind == Kind::ConfigPort) {
            // The first bit ends up as bit 7, the order in which the driver sends. Eight shifts
            // push out the old value, so byte needs no reset between bytes.
            byte = static_cast<uint8_t>(byte << 1 | (e.value & 1));
            if (++bits == 8) {
                file.push_back(static_cast<char>(byte));
                bits = 0;
            }
            // Port writes do not end the file; it grows until an entry of another kind arrives.
            continue;
        }
        // Even an entry that gets no line of its own, such as a select, ends the file here. A
        // stream interrupted by one would show up as two files.
        flushFile();
        char text[64];
        switch (e.kind) {
        case Kind::Program: std::snprintf(text, sizeof text, "prog=%X", e.value); break;
        case Kind::Wait: std::snprintf(text, sizeof text, "wait %u", e.value); break;
        case Kind::ConfigRead: std::snprintf(text, sizeof text, "rd %X", e.address); break;
        case Kind::RegisterRead: std::snprintf(text, sizeof text, "%u.%u r%u?", e.bus, e.device, e.address); break;
        // Register and bridge writes, selects and memory accesses are left out. The continue
        // belongs to the loop, so no stale text is added for them.
        default: continue;
        }
        lines.emplace_back(text);
    }
    // A trace that ends with port writes has no later entry to close its file.
    flushFile();
    return countRuns(lines);
}

// Bridge, transmit master and slave, receive and pre-processing, each
// between its two 25 ms program edges and followed by its check; then the
// board reset with its two 20 ms edges and the rest of the start-up.
const Steps kSecondGenerationLoad = {
    "prog=0", "wait 25000", "prog=1", "wait 25000", "file pci-2-3.bit", "0.0 r1? x10", "rd 68", "prog=1",
    "wait 25000", "prog=5", "wait 25000", "file txmaster-2-3.bit", "0.0 r5? x10", "prog=5", "wait 25000", "prog=D",
    "wait 25000", "file txslave-2-3.bit", "0.0 r7?", "prog=D", "wait 25000", "prog=1D", "wait 25000",
    "file dl-2-3.bit", "prog=1D", "wait 25000", "prog=3D", "wait 25000", "file prepro-2-3.bit", "wait 20000 x2",
    "wait 1000 x6", "rd 68"
};

// The same five loads with the third generation's checks; then the 20 MHz
// sweep (101 steps up, 51 down, four verifications), the multiplexer polls
// of a board without one, the AFE start-up and alignment, and the 80 MHz
// sweep.
const Steps kThirdGenerationLoad = {
    "prog=FE", "wait 25000", "prog=FF", "wait 25000", "file pci-3-2.bit", "0.0 r2? x10", "rd 68", "0.1 r11?",
    "prog=FB", "wait 25000", "prog=FF", "wait 25000", "file txmaster-3-1.bit", "1.0 r2? x10", "prog=F7",
    "wait 25000", "prog=FF", "wait 25000", "file txslave-3-1.bit", "prog=EF", "wait 25000", "prog=FF", "wait 25000",
    "file dl-3-2.bit", "prog=DF", "wait 25000", "prog=FF", "wait 25000", "file prepro-3-1.bit", "1.0 r4?",
    "0.1 r11?",
    "(2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32; 2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32; 0.1 r8?) x101",
    "(2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32) x2", "0.1 r8? x51",
    "(2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32) x4", "2.3 r13?", "2.3 r4?",
    "(wait 1000; 2.8 r6?) x1000", "wait 20000 x2", "wait 1000 x8", "wait 3000", "2.3 r3?", "wait 6000", "wait 1000",
    "(2.3 r3?; wait 7000) x2", "2.3 r3?", "(wait 1000; 2.3 r10?; 2.3 r9?) x64", "0.1 r8?",
    "(0.1 r9?; 0.1 r10? x32; 0.1 r9?; 0.1 r10? x32; 0.1 r11?) x101", "(0.1 r9?; 0.1 r10? x32) x2", "0.1 r11? x51",
    "(0.1 r9?; 0.1 r10? x32) x4", "rd 68"
};

TEST_F(FirmwareLoadTest, FullLoadOfEachGenerationFollowsItsOutline)
{
    storeAllFiles();
    // The pairs point to the outlines, which avoids copying the long lists.
    const std::pair<int, const Steps*> loads[] = {{2, &kSecondGenerationLoad}, {3, &kThirdGenerationLoad}};
    for (auto [generation, expected] : loads) {
        SCOPED_TRACE(generation);
        // The rest of the start-up depends on the arguments below and on this board set-up; the
        // expected outlines hold for this combination.
        KvzDriver& driver = open({.generation = generation, .pciVersion = 3, .rxConfiguration = 240});
        ASSERT_TRUE(driver.LoadPCI(true, false, true, false));
        EXPECT_EQ(loadOutline(board->trace()), *expected);
        if (generation == 3) {
            // The delay programmer set up and the TEE limit cleared on the way.
            const uint32_t delays[] = {10, 10, 60, 60, 200, 100, 80, 255};
            // The programmer's registers count from 1 and the array from 0.
            for (int reg = 1; reg <= 8; ++reg)
                EXPECT_EQ(board->cwClock().delay(reg), delays[reg - 1]) << reg;
            EXPECT_EQ(board->tee().limit(), 0u);
            EXPECT_FALSE(board->tee().armed());
        }
        unplug(driver);
    }
}

// The fourth generation: transmit master with its check, slave and
// pre-processing; both clock enables pulsed (two waits each); the 24
// start-up words, each 101 line reads between two 2 ms waits; 13 read-backs
// per synthesiser (request, 1 ms, 32 clocked data bits); the two closing
// words and 26 read-backs more; the PLL lock; the receive firmware and its
// identifier; the 20 MHz sweep; the receive status; the multiplexer polls;
// the board reset; the power off; 28 AFE writes (two 1 ms waits each); the
// AFE alignment (desync, deskew); the receive group set-up after one
// command read; the 80 MHz sweep.
const Steps kFourthGenerationLoad = {
    "0.1 r11?", "prog=FB", "wait 25000", "prog=FF", "wait 25000", "file txmaster-4-1.bit", "1.0 r2? x10",
    "prog=F7", "wait 25000", "prog=FF", "wait 25000", "file txslave-4-1.bit", "prog=DF", "wait 25000", "prog=FF",
    "wait 25000", "file prepro-4-1-fd.bit", "wait 2000 x5",
    "(2.13 r1? x101; wait 2000 x2) x12",
    "(2.13 r2? x101; wait 2000 x2) x12",
    "(2.13 r1? x101; wait 2000; wait 1000; wait 2000; (2.13 r1?; 2.13 r1?; 2.13 r3?) x32; 2.13 r1? x2; wait 2000 x2) x13",
    "(2.13 r2? x101; wait 2000; wait 1000; wait 2000; (2.13 r2?; 2.13 r2?; 2.13 r4?) x32; 2.13 r2? x2; wait 2000 x2) x13",
    "2.13 r1? x101", "wait 2000 x2", "2.13 r2? x101",
    "(wait 2000 x2; 2.13 r1? x101; wait 2000; wait 1000; wait 2000; (2.13 r1?; 2.13 r1?; 2.13 r3?) x32; 2.13 r1? x2) x13",
    "(wait 2000 x2; 2.13 r2? x101; wait 2000; wait 1000; wait 2000; (2.13 r2?; 2.13 r2?; 2.13 r4?) x32; 2.13 r2? x2) x13",
    "wait 2000", "2.13 r3?", "prog=EF", "wait 25000", "prog=FF", "wait 25000", "file dl-4-1-fd.bit", "1.0 r4?",
    "0.1 r11?",
    "(2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32; 2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32; 0.1 r8?) x101",
    "(2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32) x2", "0.1 r8? x51",
    "(2.6 r9?; 1.0 r8?; (2.6 r8?; 2.6 r7?; 1.0 r7?; 1.0 r6?) x32) x4", "2.3 r13?",
    "(wait 1000; 2.8 r6?) x1000", "wait 20000 x2", "wait 1000 x64", "wait 2000", "wait 1000 x15", "wait 7000",
    "2.3 r3?", "wait 1000 x2", "wait 2000", "wait 7000", "2.3 r3?", "wait 1000 x3", "2.3 r9?", "2.3 r10?",
    "0.1 r8?", "(0.1 r9?; 0.1 r10? x32; 0.1 r9?; 0.1 r10? x32; 0.1 r11?) x101", "(0.1 r9?; 0.1 r10? x32) x2",
    "0.1 r11? x51", "(0.1 r9?; 0.1 r10? x32) x4", "rd 68"};

// The first index is the synthesiser and the second the address within it, the way the start-up
// test reads them back.
constexpr uint32_t kStartupWords[2][12] = {
    {0x802C004, 0x6908005, 0x8118000, 0xE918600, 0xE918600, 0x119400, 0x118000, 0x6804018, 0x680C001, 0x6900004,
     0x13C04F, 0x8000188},
    {0x6800020, 0x8140000, 0x8118000, 0x6840000, 0x6800000, 0x6800000, 0x6800000, 0x2118032, 0x6800001, 0x6801004,
     0x13C04F, 0x8000184}};

TEST_F(FirmwareLoadTest, FourthGenerationStartsUpInItsOrder)
{
    storeAllFiles();
    // The variant is expected to change one value of the receive groups; the files and the other
    // states checked are the same in both runs.
    for (bool rxVariant : {true, false}) {
        SCOPED_TRACE(rxVariant);
        KvzDriver& driver = open({.generation = 4, .pciVersion = 3, .rxFirmwareId = 4});
        ASSERT_TRUE(driver.LoadPCI(false, false, rxVariant, false));
        if (rxVariant) {
            EXPECT_EQ(loadOutline(board->trace()), kFourthGenerationLoad);
        }
        for (int category = 0; category < 4; ++category)
            EXPECT_TRUE(errors(driver, category).empty()) << category;
        const auto& fpga = board->fpga();
        EXPECT_EQ(fpga.stream(Fpga::kTransmitMaster), bytesOf("txmaster-4-1.bit"));
        EXPECT_EQ(fpga.stream(Fpga::kReceive), bytesOf("dl-4-1-fd.bit"));
        // As in the third generation, this number comes from the board, since a new driver reports
        // 1.
        EXPECT_EQ(driver.getRxFirmwareId(), 4);
        const auto& synth = board->synthesisers();
        for (int s = 0; s < 2; ++s) {
            for (int address = 0; address < 12; ++address)
                EXPECT_EQ(synth.data(s, address), kStartupWords[s][address]) << s << "/" << address;
            // The closing word is the one held at address 15, outside the twelve start-up words.
            EXPECT_EQ(synth.data(s, 15), 1u);
            // 12 words, the closing word and 26 read requests.
            EXPECT_EQ(synth.words(s), 39u);
        }
        EXPECT_EQ(board->clocks().phase(0), 50);
        EXPECT_EQ(board->boardRegister(6, 2, 6), 2u);
        // The AFEs reset, aligned and left without a test pattern.
        for (int afe = 0; afe < 8; ++afe) {
            // The reset writes 0 to register 4, so 0x18 shows that a later step has set it again.
            EXPECT_EQ(board->afeBus().afeRegister(afe, 4), 0x18);
            EXPECT_EQ(board->afeBus().afeRegister(afe, 2), 0);
        }
        EXPECT_EQ(board->afeBus().brokenCycles(), 0u);
        const auto& rx = board->rxCommands();
        for (uint32_t group = 0; group < 4; ++group) {
            // Each group spans 32 registers, so group 2 has its register 27 at 2 * 32 + 27 = 91.
            // With the variant off, 0 is expected.
            EXPECT_EQ(rx.rxRegister(group * 32 + 27), rxVariant ? 30u : 0u);
            EXPECT_EQ(rx.rxRegister(group * 32 + 28), 16u);
            EXPECT_EQ(rx.rxRegister(group * 32 + 29), 8u);
        }
        // Register 8 of the delay programmer reads 0 after a load that stopped early, so 255 shows
        // that the load ran to its end.
        EXPECT_EQ(board->cwClock().delay(8), 255u);
        unplug(driver);
    }
}

TEST_F(FirmwareLoadTest, FourthGenerationResetsItsAfesRegisterByRegister)
{
    storeAllFiles();
    KvzDriver& driver = open({.generation = 4, .pciVersion = 3});
    ASSERT_TRUE(driver.LoadPCI(false, false, false, false));
    // Pairs of register and value in the order of writing. Register 0 is set to 1 first, register
    // 22 is pulsed while it is set, and register 0 returns to 0 before the others are cleared, so
    // sorting this list would break the check.
    const std::vector<std::pair<int, uint16_t>> reset = {
        {0, 1},  {22, 1}, {22, 0}, {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {13, 0},
        {15, 0}, {17, 0}, {19, 0}, {21, 0}, {25, 0}, {27, 0}, {29, 0}, {31, 0}, {33, 0}, {51, 0},
        {52, 0}, {53, 0}, {54, 0}, {55, 0}, {56, 0}, {57, 0}, {58, 0}, {59, 0}};
    for (int afe = 0; afe < 8; ++afe) {
        const auto& stores = board->afeBus().stores(afe);
        // Without enough stores the iterator below would run past the end, so the test has to stop
        // here.
        ASSERT_GE(stores.size(), reset.size());
        // The first 28 stores are compared. The AFE gets more writes later in the load, and those
        // are allowed to follow.
        EXPECT_EQ(decltype(reset)(stores.begin(), stores.begin() + static_cast<long>(reset.size())), reset) << afe;
    }
}

TEST_F(FirmwareLoadTest, FourthGenerationGoesOnWithoutItsReceiveFirmware)
{
    storeAllFiles();
    // The file is the one missing piece; the board itself behaves normally, so the later steps can
    // still pass.
    std::filesystem::remove(folder.path() / "dl-4-1-fd.bit");
    for (bool continueOnError : {false, true}) {
        SCOPED_TRACE(continueOnError);
        KvzDriver& driver = open({.generation = 4, .pciVersion = 3});
        // Going on, the last steps decide: they all pass.
        EXPECT_EQ(driver.LoadPCI(false, false, true, continueOnError), continueOnError);
        const auto firmware = errors(driver, 1);
        // Entry 0 is left by the failed open, and entry 1 by the load step that needed the file.
        ASSERT_GE(firmware.size(), 2u);
        EXPECT_EQ(firmware[1], L"Rx firmware load failed");
        // Steps 10 to 19: the receive status, AFE alignment, receive groups
        // and the delay programmer.
        EXPECT_EQ(firmware.size(), continueOnError ? 3u : 2u);
        if (continueOnError) {
            EXPECT_EQ(firmware[2], L"Receive not loaded");
        }
        // 30 is the value for the variant passed as true above. It is written by the receive group
        // set-up, which a stopped load does not reach.
        EXPECT_EQ(board->rxCommands().rxRegister(27), continueOnError ? 30u : 0u);
        // One try means that the alignment passed at once, although the receive firmware had not
        // been loaded.
        EXPECT_EQ(board->rxCommands().tries(), continueOnError ? 1u : 0u);
        EXPECT_EQ(board->cwClock().delay(8), continueOnError ? 255u : 0u);
        unplug(driver);
    }
}

TEST_F(FirmwareLoadTest, FourthGenerationStopsAtWithheldStates)
{
    storeAllFiles();
    // The first three cases concern locks and the loaded status, the last two the alignments,
    // whose lists hold more than the closing message.
    const WithheldState cases[] = {
        {[](auto& b) { b.clocks().setLocked(false, true); }, 0, L"Could not lock DCM"},
        {[](auto& b) { b.synthesisers().withholdLock(true); }, 1, L"PLL lock failed"},
        {[](auto& b) { b.fpga().withholdReceiveLoaded(true); }, 1, L"Receive not loaded"},
        {[](auto& b) { b.clocks().failStep(1); }, 3, L"Phase alignment failed in PCI DDR"},
        {[](auto& b) { b.rxCommands().failTries(100); }, 3, L"Phase alignment failed in RX modulo"},
    };
    for (const WithheldState& c : cases) {
        SCOPED_TRACE(std::string(c.message.begin(), c.message.end()));
        for (bool continueOnError : {false, true}) {
            KvzDriver& driver = open({.generation = 4, .pciVersion = 3});
            c.inject(*board);
            // Register 31 of each group starts at 7, so a 0 found there later has been written by
            // the load and is not just an untouched default.
            for (uint32_t group = 0; group < 4; ++group)
                board->rxCommands().setRxRegister(group * 32 + 31, 7);
            EXPECT_EQ(driver.LoadPCI(false, false, false, continueOnError), continueOnError);
            ASSERT_FALSE(errors(driver, c.category).empty());
            // The closing message is the last in its category even when steps or tries have
            // recorded others before it.
            EXPECT_EQ(errors(driver, c.category).back(), c.message);
            EXPECT_EQ(board->cwClock().delay(8), continueOnError ? 255u : 0u);
            if (c.message == L"Phase alignment failed in RX modulo") {
                // Ten tries, each failing at the desync check.
                EXPECT_EQ(errors(driver, 3).size(), 11u);
                // Going on costs one read more, the one made before the receive groups are set up.
                EXPECT_EQ(board->rxCommands().reads(), continueOnError ? 17u : 16u);
                // The registers are cleared whether or not the load goes on, so a failed alignment
                // does not leave the 7 behind.
                for (uint32_t group = 0; group < 4; ++group)
                    EXPECT_EQ(board->rxCommands().rxRegister(group * 32 + 31), 0u);
            }
            // The ending separates the clock sweep from the RX modulo case, which shares category
            // 3 but records different messages.
            if (c.category == 3 && c.message.ends_with(L"DDR")) {
                EXPECT_EQ(errors(driver, 3),
                          (std::vector<std::wstring>{L"Failed in DDR Clock Phase Align: movePhase Failed", c.message}));
            }
            unplug(driver);
        }
    }
}

} // namespace
