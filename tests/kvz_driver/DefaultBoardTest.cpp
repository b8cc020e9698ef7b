#include "kvz_driver/KvzDriverFactory.h"
#include "platform/ScratchFolder.h"
#include "simulators/PciSimulatedKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Exit codes of the child: what it found wrong.
enum Finding {
    kFine = 0,
    kNoBoard = 2,
    kNotAutoRun = 3,
    kOtherPhantom = 4,
    kStillThere = 5,
    kOtherBoard = 6,
};

int inspectDefaultBoard()
{
    KvzDriverFactory::destroyInstance();
    KvzDriverFactory::newDriver(3);
    const auto board = KvzDriverFactory::defaultBoard();
    if (!board)
        return kNoBoard;
    if (!board->config().autoRun)
        return kNotAutoRun;
    // The built-in phantom, scatterer for scatterer: the demo needs no set-up.
    const simulators::PciSimulatedPhantom builtIn;
    const simulators::PciSimulatedPhantom phantom = board->phantom();
    const auto& mine = phantom.scatterers();
    if (mine.size() != builtIn.scatterers().size() ||
        std::memcmp(mine.data(), builtIn.scatterers().data(), mine.size() * sizeof(mine[0])) != 0 ||
        phantom.points().size() != builtIn.points().size())
        return kOtherPhantom;
    KvzDriverFactory::destroyInstance();
    // A kit configured by a caller replaces the default board.
    KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    return KvzDriverFactory::defaultBoard() ? kStillThere : kFine;
}

// Runs in a fresh process, where nothing configured the factory.
TEST(DefaultBoardTest, UnconfiguredFactoryPlugsAnAutoRunBoardWithTheBuiltInPhantom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(inspectDefaultBoard()), ::testing::ExitedWithCode(kFine), "");
}

} // namespace

namespace {

// What a fresh process found of the board a KVZ_SIMULATED_BOARD file named.
struct Described {
    const char* name;
    const char* text;      // null: the file is missing; "/": a folder
    int generation;        // the driver asked for
    int code0;
    int elements0;         // of the row behind connector 0
    bool autoRun;
    size_t points;         // -1: the built-in phantom's
    const char* refused;   // what the error stream says besides the file, or null
};

const Described kDescribed[] = {
    {"Board", "# a fourth-generation board, the phased probe on connector 0\n"
              "generation 4\n"
              "connector 0 3\n"
              "autorun 0\n",
     4, 3, 64, false, size_t(-1), nullptr},
    {"BoardAndPhantom", "connector 0 1 96 200 0\n"
                        "point 0 25000 5000 # one target\n"
                        "speckle 3 0 0\n",
     3, 1, 96, true, 1, nullptr},
    {"Malformed", "generation 3\n\nconnector 4 1\n", 3, 0, 0, false, 0, "line 3: \"connector\" takes"},
    {"MalformedPhantom", "generation 3\npoint 0 1000\n", 3, 0, 0, false, 0, "line 2: \"point\" takes"},
    {"NotANumber", "point 0 nan 1\n", 3, 0, 0, false, 0, "line 1: \"point\" takes"},
    {"Infinite", "\npoint 0 1e999 1\n", 3, 0, 0, false, 0, "line 2: \"point\" takes"},
    {"NoElements", "connector 0 1 0 300 0\n", 3, 0, 0, false, 0, "line 1: \"connector\" takes"},
    {"BillionElements", "connector 0 1 1000000000 300 0\n", 3, 0, 0, false, 0, "line 1"},
    {"NegativeRadius", "connector 0 1 128 300 -1\n", 3, 0, 0, false, 0, "line 1"},
    {"SlowSound", "sound 999\n", 3, 0, 0, false, 0, "line 1: \"sound\" takes .*1000 to 2500 m/s"},
    {"FastSound", "sound 2501\n", 3, 0, 0, false, 0, "line 1: \"sound\""},
    {"PointAboveTheFace", "point 0 -10 100\n", 3, 0, 0, false, 0, "line 1: \"point\" takes"},
    {"Binary", "generation 3\ngen\x01\x7f\n", 3, 0, 0, false, 0, "line 2: not text: \"gen\\\\x01\\\\x7F\""},
    {"OtherGeneration", "generation 4\n", 3, 0, 0, false, 0, "generation 4 cannot be driven as one of generation 3"},
    {"UnservedGeneration", "generation 1\n", 1, 0, 0, false, 0, "generation 1 is not supported"},
    {"Missing", nullptr, 3, 0, 0, false, 0, "Cannot read board file .*absent.txt: No such file"},
    {"Folder", "/", 3, 0, 0, false, 0, "Cannot read board file .*boards: it is a folder"},
};

void PrintTo(const Described& d, std::ostream* os)
{
    *os << d.name;
}

// The child's check; an exit code other than 0 says what differed, and
// stderr shows what it found.
int inspectDescribedBoard(const Described& want)
{
    KvzDriverBase* driver = KvzDriverFactory::newDriver(want.generation);
    const auto board = KvzDriverFactory::defaultBoard();
    KvzDriverFactory::destroyInstance();
    if (want.refused)
        return driver || board ? kOtherBoard : kFine;
    if (!board || !driver)
        return kNoBoard;
    const auto& config = board->config();
    const simulators::PciSimulatedPhantom builtIn;
    const size_t points = want.points == size_t(-1) ? builtIn.points().size() : want.points;
    std::cerr << "generation " << config.generation << " code " << config.probeCodes[0] << " elements "
              << config.geometries[0].elements << " auto-run " << config.autoRun << " points "
              << board->phantom().points().size() << "\n";
    return config.generation == want.generation && config.probeCodes[0] == want.code0 &&
                   config.geometries[0].elements == want.elements0 && config.autoRun == want.autoRun &&
                   board->phantom().points().size() == points
               ? kFine
               : kOtherBoard;
}

class DescribedBoardTest : public ::testing::TestWithParam<Described> {};

// Each case runs in a fresh process, the variable naming a scratch file. A
// file that cannot be used gives no board and no driver, never the built-in
// board, and the error stream names the file, the line and why.
TEST_P(DescribedBoardTest, FactoryPlugsTheBoardTheFileDescribesOrRefusesIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Described& want = GetParam();
    ScratchFolder scratch;
    std::string file = (scratch.path() / "absent.txt").string();
    if (want.text && std::string(want.text) == "/") {
        file = (scratch.path() / "boards").string();
        std::filesystem::create_directory(file);
    }
    else if (want.text)
        file = scratch.store("board.txt", want.text).string();
    ASSERT_EQ(setenv("KVZ_SIMULATED_BOARD", file.c_str(), 1), 0);
    const std::string said = !want.refused                                 ? std::string()
                             : std::string(want.refused).find("Cannot") == 0 ? std::string(want.refused)
                                                                             : "board.txt.*" + std::string(want.refused);
    EXPECT_EXIT(std::exit(inspectDescribedBoard(want)), ::testing::ExitedWithCode(kFine), said);
    unsetenv("KVZ_SIMULATED_BOARD");
}

INSTANTIATE_TEST_SUITE_P(Files, DescribedBoardTest, ::testing::ValuesIn(kDescribed),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A program that starts again in one process: each new driver reads the
// variable afresh, and the board's record of accesses does not pile up.
int startTwice(const std::string& first, const std::string& second)
{
    setenv("KVZ_SIMULATED_BOARD", first.c_str(), 1);
    KvzDriverBase* driver = KvzDriverFactory::newDriver(3);
    if (!driver || !KvzDriverFactory::defaultBoard() || !driver->InitHW(true))
        return kNoBoard;
    const auto firstBoard = KvzDriverFactory::defaultBoard();
    const size_t recorded = firstBoard->trace().size();
    driver->closeHW();
    KvzDriverFactory::destroyInstance();
    // The same file again: the same board, its record started anew.
    if (recorded == 0 || !KvzDriverFactory::newDriver(3) || KvzDriverFactory::defaultBoard() != firstBoard ||
        firstBoard->trace().size() >= recorded)
        return kStillThere;
    KvzDriverFactory::destroyInstance();
    setenv("KVZ_SIMULATED_BOARD", second.c_str(), 1);
    if (!KvzDriverFactory::newDriver(3))
        return kNoBoard;
    const auto board = KvzDriverFactory::defaultBoard();
    KvzDriverFactory::destroyInstance();
    return board && board->config().probeCodes[0] == 3 ? kFine : kOtherBoard;
}

TEST(DefaultBoardTest, EachNewDriverReadsTheBoardFileNamedThen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder scratch;
    const std::string linear = scratch.store("linear.txt", "connector 0 1\n").string();
    const std::string phased = scratch.store("phased.txt", "connector 0 3\n").string();
    EXPECT_EXIT(std::exit(startTwice(linear, phased)), ::testing::ExitedWithCode(kFine), "");
}

} // namespace
