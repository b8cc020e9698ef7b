/*
 * Calls the CW receive functions of the driver on a simulated board and checks what the board
 * holds afterwards. Each test opens a card through the fixture, makes the call, then reads the
 * simulated chips, clock, mux or temperature unit through the board pointer. Where the order of
 * accesses matters, the recorded trace is turned into text steps and compared with a literal
 * sequence. The delay tests also search the tap table captured from the log. CW transmit needs a
 * CW delay load first, and the clock start is observed inside a run.
 */
#include "DriverFixture.h"
#include "../platform/ScratchFolder.h"

#include "platform/ProfileStore.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "TestData.h"

#include <algorithm>
#include <array>

namespace {

using Steps = std::vector<std::string>;
using CwReceivePathTest = DriverTest;

using Record = simulators::PciSimulatedVca::Record;

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The tap table a CW delay load writes to the log, as one text.
template <typename Load>
std::string tapTable(Load load)
{
    // The lines are joined without a separator, so the line ends that tests search for must come
    // from the logged text. The narrowing below keeps plain ASCII intact.
    std::wstring table;
    for (const std::wstring& line : LogLineCapture::during(load))
        table += line;
    return std::string(table.begin(), table.end());
}

TEST_F(CwReceivePathTest, GainCodeGoesToAllChipsInBothPasses)
{
    KvzDriver& closed = make(3);
    EXPECT_FALSE(closed.loadVCA(23, 0, 0, 0, 0, 0, 0, 0));

    KvzDriver& driver = open(3);
    ASSERT_TRUE(driver.loadVCA(23, 0, 0, 0, 0, 0, 0, 0));
    for (int chip = 0; chip < 4; ++chip) {
        EXPECT_EQ(board->vca().record(chip), (Record{0xBB, 255, 255, 255, 255, 0xBB, 255, 255, 255, 255})) << chip;
        EXPECT_EQ(board->vca().records(chip), 2u) << chip;
    }
    EXPECT_EQ(board->vca().badRecords(), 0u);
}

TEST_F(CwReceivePathTest, DelayTapsArePackedPerHalfAndPrinted)
{
    KvzDriver& driver = open(3);
    const double delays[32] = {};
    const int roomy[10] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    const std::string out = tapTable([&] { ASSERT_TRUE(driver.loadVCA4CW(delays, 4.0, roomy, 0, 0, 0, 0, 48.0, 0, 0)); });
    EXPECT_NE(out.find("maxAssignedChannels: 8 8 8 8 8 8 8 8 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("L: 0\t0.00\t1\t1\n"), std::string::npos);
    EXPECT_NE(out.find("L: 31\t0.00\t1\t8\n"), std::string::npos);
    // Within its maxima each group takes one pass: under its rule, a blank
    // line and its eight channels.
    EXPECT_EQ(occurrences(out, "------------\n\n"), 4u) << out;
    EXPECT_EQ(occurrences(out, "\nL: "), 32u) << out;
    EXPECT_TRUE(driver.isCWMode());

    // Every channel on tap 1, each chip programmed in two passes.
    const Record ones{67, 0x11, 0x11, 0x11, 0x11, 67, 0x11, 0x11, 0x11, 0x11};
    for (int chip = 0; chip < 4; ++chip) {
        EXPECT_EQ(board->vca().record(chip), ones) << chip;
        EXPECT_EQ(board->vca().records(chip), 2u) << chip;
    }
    EXPECT_EQ(board->vca().badRecords(), 0u);
}

TEST_F(CwReceivePathTest, CrowdedTapsMoveTheBoundsAndTheLastTapsStayInRange)
{
    KvzDriver& driver = open(3);
    // Group 0 over its maximum for tap 1: three passes.
    const double crowded[32] = {};
    const int tight[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::string out = tapTable([&] { ASSERT_TRUE(driver.loadVCA4CW(crowded, 4.0, tight, 0, 0, 0, 0, 48.0, 0, 0)); });
    // Channel 0 is listed once per pass of its group, so counting its lines counts the passes.
    EXPECT_EQ(occurrences(out, "L: 0\t"), 3u);

    // Step 10: channel 0 lands on tap 9, crowding it past its maximum 0;
    // channel 1 (t = 6) then sits between the moved bounds of tap 9 and 10
    // and takes the nearer tap, 10.
    double delays[32] = {84.0, 86.0};
    const int limits[10] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 0};
    // Entry 1 of the record packs two channels, the lower one in the low nibble: 0xA9 is tap 9 for
    // channel 0 and tap 10 for channel 1. The other half has zero delays, so both its nibbles hold
    // tap 1.
    ASSERT_TRUE(driver.loadVCA4CW(delays, 10.0, limits, 0, 0, 0, 0, 120.0, 0, 0));
    // Chips 0 and 2 hold the first half of the channels, 1 and 3 the second.
    for (int chip = 0; chip < 4; ++chip)
        EXPECT_EQ(board->vca().record(chip)[1], chip % 2 == 0 ? 0xA9 : 0x11) << chip;
}

TEST_F(CwReceivePathTest, ClockTuningWordAndDividers)
{
    KvzDriver& driver = open(3);
    const auto& clock = board->cwClock();
    driver.setCWClock(10.0, 0x1234, 0x3FF, 0xABC, 0, 0, 0, false);
    // The word is the frequency times 2^32 / 80, or 53687091.2 per MHz: 10 MHz gives 536870912,
    // which is 0x20000000.
    EXPECT_EQ(clock.tuningWord(), 0x20000000u);
    EXPECT_EQ(clock.a(), 0x1234u);
    EXPECT_EQ(clock.b(), 0x3FFu);
    EXPECT_EQ(clock.c(), 0xABCu);
    // 1 MHz truncates 53687091.2; b and c keep only the bits the board holds.
    driver.setCWClock(1.0, 0, 0x7FF, 0x1FFF, 0, 0, 0, false);
    EXPECT_EQ(clock.tuningWord(), 0x03333333u);
    EXPECT_EQ(clock.b(), 0x3FFu);
    EXPECT_EQ(clock.c(), 0xFFFu);

    // At or above half the reference the word would wrap: nothing is written.
    board->clearTrace();
    // 80 MHz would give exactly 2^32, one more than 32 bits can hold, so the call is refused with
    // an error and the trace, cleared just before, stays empty.
    driver.setCWClock(80.0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_TRUE(board->trace().empty());
    EXPECT_EQ(driver.getErrors(0).size(), 1u);
}

TEST_F(CwReceivePathTest, MuxTableWordsCountAndRepeat)
{
    KvzDriver& driver = open(3);
    std::array<uint32_t, 32> first{};
    std::array<uint32_t, 32> second{};
    for (uint32_t j = 0; j < 32; ++j) {
        first[j] = 0x1000 + j;
        second[j] = 0xBEEF;
    }
    const uint32_t* tables[] = {first.data(), second.data()};
    ASSERT_TRUE(driver.loadMuxTable(tables, 2, 0x1FF));
    const Steps s = steps(board->trace());
    // A word goes out byte by byte, shown in hex: for 0x1000 register 4 gets the low byte 00 and
    // register 5 the high byte 10. The 6 then written to register 1 stores the word, so it occurs
    // once for each of the 64 words.
    const Steps firstWord = {"dev 0.3", "r1=0", "dev 0.3", "r1=0", "dev 0.3", "r1=0", "dev 0.3", "r1=2",
                             "dev 0.3", "r2=0", "r3=0", "dev 0.3", "r4=0",  "r5=10", "dev 0.3", "r1=6",
                             "dev 0.3", "r1=2"};
    EXPECT_EQ(Steps(s.begin(), s.begin() + static_cast<long>(firstWord.size())), firstWord);
    // Count and repeat, then the start pulse.
    const Steps end = {"dev 0.3", "r1=0", "dev 0.3", "r1=1", "dev 0.3", "r1=3", "dev 0.3", "r6=2", "r13=0",
                       "dev 0.3", "r14=FF", "dev 0.3", "r1=13", "dev 0.3", "r1=3"};
    EXPECT_EQ(Steps(s.end() - static_cast<long>(end.size()), s.end()), end);
    EXPECT_EQ(std::count(s.begin(), s.end(), "r1=6"), 64);
    const auto& mux = board->mux();
    EXPECT_EQ(mux.tableStores(), 64u);
    for (uint32_t j = 0; j < 32; ++j) {
        // The tables lie one after the other in the mux, so word j of the second is found at 32 +
        // j.
        EXPECT_EQ(mux.tableWord(j), first[j]) << j;
        EXPECT_EQ(mux.tableWord(32 + j), 0xBEEFu) << j;
    }
    EXPECT_EQ(mux.count(), 2u);
    EXPECT_EQ(mux.repeat(), 0xFFu);
    // The status registers read back the last data word.
    EXPECT_EQ(dynamic_cast<KvzDriver_v3&>(driver).readRxStatus(), 0xBEEF);
}

TEST_F(CwReceivePathTest, MuxDetectionPollsUpToAThousandTimes)
{
    auto& silent = dynamic_cast<KvzDriver_v3&>(open(3));
    silent.detectMux();
    EXPECT_EQ(silent.getMuxVersion(), 0);
    EXPECT_EQ(board->mux().polls(), 1000u);
    const Steps s = steps(board->trace());
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 1000"), 1000);
    unplug(silent);

    auto& driver = dynamic_cast<KvzDriver_v3&>(open(3));
    // Plugged in to stay silent for five polls, so the sixth is the one that finds version 2.
    board->mux().plug(2, 5);
    driver.detectMux();
    EXPECT_EQ(driver.getMuxVersion(), 2);
    EXPECT_EQ(board->mux().polls(), 6u);
}

// The synthesiser's start as the board sees it: each command, then its
// status polls (with 1 ms waits for the first two) up to the one that shows
// the bit or the last try; a withheld step ends the start.
Steps clockStart(uint32_t withheldFrom)
{
    struct Step {
        uint32_t command;
        int tries;
        bool waits;
    };
    // In the step text "r13=" is a write and "r13?" a read. Withholding 7, for instance, gives one
    // poll after command 6, ten waited polls after 7 and no command 3. The value 0 matches no
    // command, so all three steps run.
    Steps s = {"dev 2.5"};
    for (Step step : {Step{6, 10, true}, Step{7, 10, true}, Step{3, 1000, false}}) {
        s.push_back("r13=" + std::to_string(step.command));
        const int polls = step.command == withheldFrom ? step.tries : 1;
        for (int i = 0; i < polls; ++i)
            s = s + (step.waits ? Steps{"wait 1000", "r13?"} : Steps{"r13?"});
        if (step.command == withheldFrom)
            break;
    }
    return s + Steps{"dev 0.0", "dev 0.0"};
}

TEST_F(CwReceivePathTest, CwStartAndStopWithinRunAndStop)
{
    for (uint32_t withheldFrom : {0u, 6u, 7u, 3u}) {
        SCOPED_TRACE(withheldFrom);
        KvzDriver& driver = open(3);
        // CW transmit is refused until a CW delay table has been loaded; the same call succeeds
        // after the load below.
        EXPECT_FALSE(driver.setCWTransmitOn(false));
        const double delays[32] = {};
        const int roomy[10] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
        ASSERT_TRUE(driver.loadVCA4CW(delays, 4.0, roomy, 0, 0, 0, 0, 48.0, 0, 0));
        EXPECT_TRUE(driver.setCWTransmitOn(false));
        board->cwClock().withholdFrom(withheldFrom);
        driver.setAcquisitionDisabled(false);
        board->clearTrace();
        // The run reports success even when the clock withholds a step, so a failed clock start
        // shows in the trace and not in the result.
        ASSERT_TRUE(driver.run(0x1000, false));
        const Steps s = steps(board->trace());
        const Steps start = {"dev 1.0", "r11=0", "r9=0"};
        EXPECT_NE(std::search(s.begin(), s.end(), start.begin(), start.end()), s.end());
        const Steps clock = clockStart(withheldFrom);
        // The match allows no gaps and the sequence ends with two device selections, so one poll
        // too many or too few makes the search fail.
        EXPECT_NE(std::search(s.begin(), s.end(), clock.begin(), clock.end()), s.end());
        EXPECT_EQ(board->afe().afeRegister(3 * 32 + 26), 1u);

        driver.stop();
        EXPECT_EQ(board->boardRegister(13, 2, 5), 7u);
        EXPECT_EQ(board->afe().afeRegister(26), 0u);
        unplug(driver);
    }
}

TEST_F(CwReceivePathTest, TeeLimitByProbeAndFromTheProfileOnStop)
{
    ScratchFolder profiles;
    platform::ProfileStore::setFolder(profiles.path());
    kvzPath::setPath(kvzPath::Settings, (kvztest::dataFolder() / "hwdriver").wstring());
    struct Case {
        int probe;
        int raw;
    };
    // The probe code decides which conversion applies, so the same 39.5 goes through a different
    // function for codes 4 and 6.
    const Case cases[] = {{4, sysutil::TemperatureToRawMiniTnTee(39.5)}, {6, sysutil::TemperatureToRawTnTee(39.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        KvzDriver& driver = open(3);
        board->connectors().setCode(0, c.probe);
        ASSERT_TRUE(driver.activateConnector(0));
        const auto& tee = board->tee();
        ASSERT_TRUE(driver.setTeeTemperatureLimit(true, 39.5));
        EXPECT_EQ(tee.limit(), static_cast<uint32_t>(c.raw & 0xFFFF));
        EXPECT_TRUE(tee.armed());
        // Passing false zeroes the limit but leaves the unit armed, whereas clearing also disarms
        // it. The limit is set again in between so that the clear has something to remove.
        ASSERT_TRUE(driver.setTeeTemperatureLimit(false, 39.5));
        EXPECT_EQ(tee.limit(), 0u);
        EXPECT_TRUE(tee.armed());
        ASSERT_TRUE(driver.setTeeTemperatureLimit(true, 39.5));
        ASSERT_TRUE(driver.clearTeeTemperatureLimit());
        EXPECT_EQ(tee.limit(), 0u);
        EXPECT_FALSE(tee.armed());
        EXPECT_EQ(tee.unrouted(), 0u);
        unplug(driver);
    }

    // The TEE probe with its sensor: stop sets the profile's limit, 41.0 unless set.
    for (const wchar_t* limit : {L"", L"37.5"}) {
        // A value written here stays in the store for later passes of the loop, so the pass that
        // expects the 41.0 default has to come before one that writes.
        if (*limit)
            sysutil::WriteProfileStringW(L"Settings", L"TeeTempThresh", limit);
        KvzDriver& driver = open(3);
        board->connectors().setCode(0, 6);
        ASSERT_TRUE(driver.activateConnector(0));
        driver.stop();
        const int raw = sysutil::TemperatureToRawTnTee(*limit ? 37.5 : 41.0);
        EXPECT_EQ(board->tee().limit(), static_cast<uint32_t>(raw & 0xFFFF));
        EXPECT_TRUE(board->tee().armed());
        unplug(driver);
    }
    // The store is detached from the scratch folder before that folder is destroyed at the end of
    // the scope.
    platform::ProfileStore::setFolder({});
}

} // namespace
