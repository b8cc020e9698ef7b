#include "kvz_driver/KvzDriverFactory.h"
#include "platform/ScratchFolder.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
    kLogged = 7,
    kNotLogged = 8,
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
    const char* text;      // null: the file is missing
    int generation;
    int code0;
    int elements0;         // of the row behind connector 0
    bool autoRun;
    size_t points;         // -1: the built-in phantom's
    const char* logged;    // what the log line says besides the file, or null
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
    {"Malformed", "generation 3\n"
                  "\n"
                  "connector 4 1\n",
     3, 1, 128, true, size_t(-1), "line 3"},
    {"MalformedPhantom", "generation 4\n"
                         "point 0 1000\n",
     3, 1, 128, true, size_t(-1), "line 2"},
    {"Missing", nullptr, 3, 1, 128, true, size_t(-1), "Cannot read"},
};

void PrintTo(const Described& d, std::ostream* os)
{
    *os << d.name;
}

// The child's check; an exit code other than 0 says what differed, and
// stderr shows what it found.
int inspectDescribedBoard(const Described& want, const std::string& file)
{
    std::shared_ptr<simulators::PciSimulatedBoard> board;
    const auto lines = LogLineCapture::during([&] {
        KvzDriverFactory::newDriver(3);
        board = KvzDriverFactory::defaultBoard();
    });
    KvzDriverFactory::destroyInstance();
    if (!board)
        return kNoBoard;
    const auto& config = board->config();
    const simulators::PciSimulatedPhantom builtIn;
    const size_t points = want.points == size_t(-1) ? builtIn.points().size() : want.points;
    std::cerr << "generation " << config.generation << " code " << config.probeCodes[0] << " elements "
              << config.geometries[0].elements << " auto-run " << config.autoRun << " points "
              << board->phantom().points().size() << " log lines " << lines.size() << "\n";
    if (config.generation != want.generation || config.probeCodes[0] != want.code0 ||
        config.geometries[0].elements != want.elements0 || config.autoRun != want.autoRun ||
        board->phantom().points().size() != points)
        return kOtherBoard;
    const std::wstring path(file.begin(), file.end());
    const auto errors = linesWith(linesWith(lines, path), L"built-in simulated board");
    if (!want.logged)
        return errors.empty() ? kFine : kLogged;
    const std::string why(want.logged);
    return errors.size() == 1 && errors[0].find(std::wstring(why.begin(), why.end())) != std::wstring::npos
               ? kFine
               : kNotLogged;
}

class DescribedBoardTest : public ::testing::TestWithParam<Described> {};

// Each case runs in a fresh process, the variable naming a scratch file.
TEST_P(DescribedBoardTest, FactoryPlugsTheBoardTheFileDescribesElseTheBuiltInOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Described& want = GetParam();
    ScratchFolder scratch;
    const std::string file = want.text ? scratch.store("board.txt", want.text).string()
                                       : (scratch.path() / "absent.txt").string();
    ASSERT_EQ(setenv("KVZ_SIMULATED_BOARD", file.c_str(), 1), 0);
    EXPECT_EXIT(std::exit(inspectDescribedBoard(want, file)), ::testing::ExitedWithCode(kFine), "");
    unsetenv("KVZ_SIMULATED_BOARD");
}

INSTANTIATE_TEST_SUITE_P(Files, DescribedBoardTest, ::testing::ValuesIn(kDescribed),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
