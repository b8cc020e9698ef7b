/*
 * Checks how the driver reads the codes of the three probe connectors, switches the relays between
 * them and loads the probe that belongs to a code. plugCodes sets the codes on the simulated
 * board, so it needs an open one. activateConnector reads them afresh, loads the probe and selects
 * the connector; selectConnector is also tested by itself for the relays. Expected traces depend
 * on the generation, as the third reaches the same lines through bus devices.
 */
#include "DriverFixture.h"

#include "sysutil/kvzPath.h"

#include <algorithm>
#include <filesystem>
#include "TestData.h"

namespace {

using Steps = std::vector<std::string>;

// probes.xml of the hardware fixtures is the Settings folder's.
class ProbeConnectorTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        // The path is shared state outside the fixture, so TearDown clears it again for the tests
        // that follow.
        kvzPath::setPath(kvzPath::Settings, (kvztest::dataFolder() / "hwdriver").wstring());
    }
    void TearDown() override
    {
        kvzPath::clear();
        DriverTest::TearDown();
    }

    void plugCodes(int c0, int c1, int c2)
    {
        board->connectors().setCode(0, c0);
        board->connectors().setCode(1, c1);
        board->connectors().setCode(2, c2);
    }
};

// Steps of one read-out through the given port: four opening writes, then fifteen rounds that
// raise the value 4 (5), drop it (1) and read one bit. Three connectors with five bits each make
// fifteen.
Steps readOut(const std::string& port)
{
    Steps s;
    for (int v : {2, 6, 2, 1})
        s.push_back(port + "=" + std::to_string(v));
    for (int i = 0; i < 15; ++i)
        s = s + Steps{port + "=5", port + "=1", port + "?"};
    return s;
}

TEST_F(ProbeConnectorTest, CodesComeBackPerConnector)
{
    const Steps first = Steps{"r0=A"} + readOut("r4") + Steps{"r0=2"};
    const Steps third = Steps{"dev 0.0", "dev 0.0", "r1=A", "dev 1.0"} + readOut("r1") + Steps{"dev 0.0", "dev 0.0", "r1=2"};
    for (int generation : {1, 2, 3}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open(generation);
        // Empty connectors shift out 0x7FFF.
        int codes[3] = {0, 0, 0};
        driver.readProbeCodes(codes);
        EXPECT_EQ((std::vector<int>(codes, codes + 3)), (std::vector<int>{31, 31, 31}));
        EXPECT_EQ(steps(board->trace()), generation == 3 ? third : first);

        // Codes whose bits differ everywhere show the order of the fields.
        plugCodes(0b10110, 0b00011, 0b01001);
        driver.readProbeCodes(codes);
        EXPECT_EQ((std::vector<int>(codes, codes + 3)), (std::vector<int>{0b10110, 0b00011, 0b01001}));
        EXPECT_EQ(driver.getProbeCode(1), 0b00011);
        // Connector numbers outside 0 to 2 give 31, as an empty connector does.
        EXPECT_EQ(driver.getProbeCode(3), 31);
        EXPECT_EQ(driver.getProbeCode(-1), 31);
        unplug(driver);
    }
}

TEST_F(ProbeConnectorTest, BoardConfigurationPlugsTheProbes)
{
    KvzDriver& driver = open({.generation = 3, .probeCodes = {1, 2, 31}});
    EXPECT_TRUE(driver.activateConnector(0));
    EXPECT_EQ(driver.getProbeId(), 1);
    EXPECT_EQ(driver.getProbeCode(1), 2);
    EXPECT_EQ(driver.getProbeCode(2), 31);
}

TEST_F(ProbeConnectorTest, ClosedDriverReportsEmptyConnectors)
{
    for (int generation : {2, 3}) {
        // make leaves the driver closed. The codes start at 0, so 31 shows that the call has
        // filled them in without a board.
        KvzDriver& driver = make(generation);
        int codes[3] = {0, 0, 0};
        driver.readProbeCodes(codes);
        EXPECT_EQ((std::vector<int>(codes, codes + 3)), (std::vector<int>{31, 31, 31}));
        EXPECT_FALSE(driver.activateConnector(0));
        driver.selectConnector(1);
        EXPECT_EQ(driver.getActiveConnector(), -1);
    }
}

TEST_F(ProbeConnectorTest, RelaysSwitchOnlyWhenTheirStateChanges)
{
    // Relay 1 is code 5 (on) or 6 (off), relay 2 code 3 or 4, relay 3 code 1 or 2.
    const auto relay = [](int code) {
        // The value, the value with 0x80, the value again: bit 0x80 is the strobe.
        const auto strobe = [](int v) {
            char a[16], b[16];
            std::snprintf(a, sizeof a, "r4=%X", v);
            std::snprintf(b, sizeof b, "r4=%X", v | 0x80);
            return Steps{a, b, a};
        };
        // Code 5 gives 0x28, and with the coil bit 0x68. The port gets 28 A8 28, then 68 E8 68 to
        // power the coil for half a second, then 28 A8 28 to cut it off again.
        return strobe(code * 8) + strobe((code | 8) * 8) + Steps{"wait 500000"} + strobe(code * 8);
    };
    KvzDriver& driver = open(2);
    driver.setConnectorMode(4);
    driver.selectConnector(2);
    EXPECT_EQ(steps(board->trace()), Steps{"r0=A"} + relay(5) + relay(3) + relay(1) + Steps{"r0=2"});
    EXPECT_TRUE(board->connectors().relay(1) && board->connectors().relay(2) && board->connectors().relay(3));
    EXPECT_EQ(driver.getActiveConnector(), 2);

    board->clearTrace();
    driver.selectConnector(2);
    // The driver remembers the relay states, so selecting the same connector again costs only the
    // access frame.
    EXPECT_EQ(steps(board->trace()), (Steps{"r0=A", "r0=2"}));

    // Back to one connector at a time: only the relays that change move.
    board->clearTrace();
    driver.setConnectorMode(0);
    driver.selectConnector(1);
    // Relay 1 goes off with code 6 and relay 3 with code 2, while relay 2 is on already and stays.
    // With the three switched before, that makes five.
    EXPECT_EQ(steps(board->trace()), Steps{"r0=A"} + relay(6) + relay(2) + Steps{"r0=2"});
    EXPECT_EQ(board->connectors().activeConnector(), 1);
    EXPECT_EQ(board->connectors().relaySwitches(), 5);
}

TEST_F(ProbeConnectorTest, RelayStrobeOnTheThirdGenerationPort)
{
    KvzDriver& driver = open(3);
    driver.selectConnector(0);
    EXPECT_TRUE(board->connectors().relay(1));
    EXPECT_FALSE(board->connectors().relay(2));
    EXPECT_FALSE(board->connectors().relay(3));
    const Steps s = steps(board->trace());
    // The first selection after opening writes all three relays, those that end up off included,
    // so there are three coil times.
    EXPECT_EQ(std::count(s.begin(), s.end(), "wait 500000"), 3);
    EXPECT_EQ(std::count(s.begin(), s.end(), "r1=E8"), 1); // relay 1 on, coil and strobe
}

TEST_F(ProbeConnectorTest, ActivationLoadsTheProbeOfTheCode)
{
    for (int generation : {2, 3}) {
        SCOPED_TRACE(generation);
        KvzDriver& driver = open(generation);
        plugCodes(4, 5, 1);

        EXPECT_TRUE(driver.activateConnector(0));
        EXPECT_EQ(driver.getProbeId(), 4);
        EXPECT_TRUE(driver.isMotorProbe());
        EXPECT_EQ(driver.getActiveConnector(), 0);
        EXPECT_EQ(board->connectors().activeConnector(), 0);

        // A motor probe anywhere but connector 0 is driven as a plain one,
        // with the output line released where the board has one.
        board->clearTrace();
        EXPECT_TRUE(driver.activateConnector(1));
        EXPECT_EQ(driver.getProbeId(), 5);
        EXPECT_FALSE(driver.isMotorProbe());
        const Steps s = steps(board->trace());
        const Steps outputLine = {"dev 2.8", "r10=2", "r10=0"};
        EXPECT_EQ(std::search(s.begin(), s.end(), outputLine.begin(), outputLine.end()) != s.end(), generation == 3);
        EXPECT_EQ(std::count(s.begin(), s.end(), "r10=0"), generation == 3 ? 1 : 0);

        EXPECT_TRUE(driver.activateConnector(2));
        EXPECT_EQ(driver.getProbeId(), 1);
        // An empty connector has no description.
        plugCodes(31, 31, 31);
        // No readProbeCodes is needed in between, as activation reads the new codes itself. It
        // succeeds on an empty connector too; the missing description shows as probe id -1.
        EXPECT_TRUE(driver.activateConnector(0));
        EXPECT_EQ(driver.getProbeId(), -1);
        EXPECT_FALSE(driver.isMotorProbe());
        unplug(driver);
    }
}

TEST_F(ProbeConnectorTest, TeeTemperatureLimitSequences)
{
    KvzDriver& first = open(2);
    // The whole trace is compared, access frame included, so a write added, dropped or moved in
    // the sequence fails here.
    EXPECT_TRUE(first.setTeeTemperatureLimit(true, 41.0));
    EXPECT_EQ(steps(board->trace()), (Steps{"r0=A", "r0=44", "r1=80", "r0=48", "r1=0", "r7=0", "r8=0", "r9=0", "r1=10",
                                            "r1=F", "r0=2"}));
    unplug(first);

    KvzDriver& third = open(3);
    EXPECT_TRUE(third.clearTeeTemperatureLimit());
    EXPECT_EQ(steps(board->trace()), (Steps{"dev 0.0", "dev 0.0", "r1=A", "dev 2.8", "r1=0", "r1=1", "dev 2.4", "r1=0",
                                            "dev 0.0", "dev 0.0", "r1=2"}));
}

} // namespace
