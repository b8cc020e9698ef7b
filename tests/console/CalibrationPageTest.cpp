/*
 * Drives a calibration page through simulated mouse presses and checks what it draws, what it says
 * and which commands reach a simulated touch board. The fixture loads the page's strings, gives
 * the board its identity and maps it to a port before the driver singleton searches for it. A test
 * then sets the console type, shows a page, presses on it, and compares the grabbed picture and
 * the board's request log with the step expected. The driver singleton outlives a single page, so
 * the fixture destroys it after each test.
 */
#include "TouchPageRig.h"

#include "console/TouchPanelCalibration.h"
#include "console/TouchSerialDriver.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Board = SerialSimulatedTouchBoard;

// The dark blue background keeps the white crosses and the green outcome text apart from
// everything else when pixels are compared.
constexpr const char* kCalibrationPage = R"(<Panel name="calibration" type="19">
  <Rect width="800" height="600"/><BkColor r="0" g="0" b="96"/>
</Panel>)";

// The %d takes the step number, so the second target reads "Touch target 2".
constexpr const char* kCalibrationStrings = "touchscreen.calibratepromptbegin=Touch to begin\n"
                                            "touchscreen.calibrateprompt=Touch target %d\n"
                                            "touchscreen.calibrateokmsg=Calibrated\n"
                                            "touchscreen.calibratefailmsg=Calibration failed\n";

// The touch board on a pseudo-terminal, found by the touch-board driver
// singleton as at start-up.
class CalibrationPageTest : public TouchPageRig {
protected:
    static constexpr int kBoardPort = 4;

    CalibrationPageTest()
    {
        // The identity has to be in the EEPROM and the port mapped before FindTouchscreen runs:
        // the 187 it returns is the value stored at address 0.
        KvzTString::loadStringTable(scratch.write("calibration.txt", kCalibrationStrings));
        sysutil::WriteProfileStringW(L"System\\Revisions", L"SerialTechboardFlashPath_Tovix",
                                     bench.scratch().path().wstring().c_str());
        board.setEeprom(0, 187);
        board.setEeprom(3, 7);
        bench.mapPort(kBoardPort, board.slavePath());
        EXPECT_EQ(187, CTouchSerialDriver::GetInstance()->FindTouchscreen());
    }
    // This body runs before the members are destroyed, so the driver is gone while the board and
    // its pseudo-terminal still exist. The next test then searches with a new driver.
    ~CalibrationPageTest() override { CTouchSerialDriver::DestroyInstance(); }

    CTouchPanelCalibration& shownPage(EConsoleType console)
    {
        // The type is set ahead of Show because the page's target table depends on it.
        utilsOrvena::SetConsoleType(console);
        CTouchPanelCalibration& page = this->page<CTouchPanelCalibration>(kCalibrationPage);
        page.Show(1, false, nullptr, true);
        return page;
    }
    // The position is the same for every press, so the steps advance with the number of touches
    // and not by hitting the cross on display.
    static void touch(CTouchPanel& page) { QTest::mousePress(page.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 400)); }
    static QImage picture(const CTouchPanel& page) { return page.widget()->grab().toImage(); }
    // The cross of that centre: 8 pixels each way, the ends left out.
    static bool crossAt(const QImage& image, const CPoint& centre)
    {
        const auto white = [&](int x, int y) { return near(image.pixel(x, y), 255, 255, 255, 0); };
        // For the centre (15, 581) this wants white at x 7, 15 and 23 and at y 573 and 589, but
        // not at x 24 or y 590. The last two checks keep a larger white area from passing as a
        // cross.
        return white(centre.x, centre.y) && white(centre.x - 8, centre.y) && white(centre.x + 8, centre.y) &&
               !white(centre.x + 9, centre.y) && white(centre.x, centre.y - 8) && white(centre.x, centre.y + 8) &&
               !white(centre.x, centre.y + 9);
    }
    // The calibration commands the board got, in order.
    std::vector<uint8_t> calibrationRequests() const
    {
        std::vector<uint8_t> sent = board.requests();
        // Requests from the search for the board are in the same log. The filter keeps 96 to 99
        // and leaves their order alone, so the result can be compared as a sequence.
        sent.erase(std::remove_if(sent.begin(), sent.end(), [](uint8_t c) { return c < 96 || c > 99; }), sent.end());
        return sent;
    }

    // The bench is declared before the board, so it is built first and destroyed last.
    ConsoleTestBench bench;
    Board board{Board::kApplication};
};

// The first touch already sends 96 and shows the first target; the fourth sends 99 and shows the
// outcome in place of a target.
TEST_F(CalibrationPageTest, TargetsFollowTheTouchesAndEachSendsItsCommand)
{
    CTouchPanelCalibration& page = shownPage(eConsoleWQZ);
    EXPECT_EQ(L"Touch to begin", page.GetMessage().str());
    const CTouchPanelCalibration::TargetTable& targets = CTouchPanelCalibration::kWideTargets;
    const std::vector<uint8_t> commands = {96, 97, 98};
    for (int step = 1; step <= 3; ++step) {
        touch(page);
        const QImage shown = picture(page);
        // Looking for all three crosses at each step also proves that the previous one was erased:
        // at step 2 only targets[1] may be found.
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(k == step, crossAt(shown, targets[static_cast<std::size_t>(k - 1)])) << step << " " << k;
        EXPECT_EQ(L"Touch target " + std::to_wstring(step), page.GetMessage().str());
        // The expected log is a prefix of the commands, {96, 97} after step 2, so a command sent
        // early or twice fails here.
        EXPECT_EQ(std::vector<uint8_t>(commands.begin(), commands.begin() + step), calibrationRequests());
    }
    touch(page);
    EXPECT_EQ((std::vector<uint8_t>{96, 97, 98, 99}), calibrationRequests());
    EXPECT_EQ(L"Calibrated", page.GetMessage().str());
    const QImage finished = picture(page);
    for (const CPoint& target : targets)
        EXPECT_FALSE(crossAt(finished, target));
    int inside = 0;
    int outside = 0;
    // Green pixels are counted over the whole page, split by the area x 30 to 609 and y 50 to 297,
    // so text running out of it is noticed.
    for (int y = 0; y < finished.height(); ++y)
        for (int x = 0; x < finished.width(); ++x)
            if (near(finished.pixel(x, y), 2, 255, 2, 0))
                ++(x >= 30 && x < 610 && y >= 50 && y < 298 ? inside : outside);
    EXPECT_GT(inside, 0) << "the outcome is written in green";
    EXPECT_EQ(0, outside);

    // A touch after the end changes nothing: the log stays at four commands and the step stays
    // finished.
    touch(page);
    EXPECT_EQ(4u, calibrationRequests().size());
    EXPECT_EQ(CTouchPanelCalibration::kFinishedStep, page.GetStep());
    EXPECT_EQ(L"Calibrated", page.GetMessage().str());

    EXPECT_TRUE(page.IsVisible());
    // The timer message is sent by hand, which closes the page without waiting for the real timer.
    page.SendMessage(WM_TIMER, CTouchPanelCalibration::kCloseTimerId, 0);
    EXPECT_FALSE(page.IsVisible());
    EXPECT_FALSE(page.IsPanelVisible());
}

TEST_F(CalibrationPageTest, OnlyTheMatrixCommandDecidesTheOutcome)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and get the board
        // as their argument.
        void (*spoil)(Board&);
        const wchar_t* outcome;
    };
    // Replies of 1 to the three point commands still end in success, while a missing or short
    // reply to 99 ends in failure.
    const Case cases[] = {
        {"the points refused", [](Board& b) { for (uint8_t c : {96, 97, 98}) b.setReplyData(c, {1}); }, L"Calibrated"},
        {"the matrix unanswered", [](Board& b) { b.setFault(Board::Fault::Silent, 99); }, L"Calibration failed"},
        {"the matrix answered short", [](Board& b) { b.setFault(Board::Fault::WrongLength, 99); }, L"Calibration failed"},
    };
    for (const Case& c : cases) {
        c.spoil(board);
        CTouchPanelCalibration& page = shownPage(eConsoleWQZ);
        for (int i = 0; i < 4; ++i)
            touch(page);
        EXPECT_EQ(c.outcome, page.GetMessage().str()) << c.what;
        // The board is shared by the cases, so the faults and the reply data are reset before the
        // next one spoils it in its own way.
        board.setFault(Board::Fault::None, -1);
        for (uint8_t command : {96, 97, 98})
            board.setReplyData(command, {0});
        board.setFault(Board::Fault::None, 99);
    }
}

TEST_F(CalibrationPageTest, TheConsoleTypeChoosesTheTargets)
{
    CTouchPanelCalibration& quarro = shownPage(eConsoleQuarro);
    touch(quarro);
    EXPECT_TRUE(crossAt(picture(quarro), CPoint(15, 581)));
    EXPECT_EQ(CTouchPanelCalibration::kQuarroTargets, quarro.GetTargets());

    // A Stelvo console keeps the table in use: the one shown before, or the
    // first table on a new page.
    utilsOrvena::SetConsoleType(eConsoleStelvo);
    // Hiding and showing again gives the page a chance to choose anew, which proves that the
    // Quarro table is kept and not merely left over from the first showing.
    quarro.Show(0, false, nullptr, true);
    quarro.Show(1, false, nullptr, true);
    EXPECT_EQ(CTouchPanelCalibration::kQuarroTargets, quarro.GetTargets());
    EXPECT_EQ(CTouchPanelCalibration::kWideTargets, shownPage(eConsoleStelvo).GetTargets());
    EXPECT_EQ(CTouchPanelCalibration::kWideTargets, shownPage(eConsoleVelmora).GetTargets());
}

// Two touches bring the page to its second target. After hiding and showing, the next touch must
// bring up the first target, not the third.
TEST_F(CalibrationPageTest, ShowingAgainStartsOver)
{
    CTouchPanelCalibration& page = shownPage(eConsoleWQZ);
    touch(page);
    touch(page);
    page.Show(0, false, nullptr, true);
    page.Show(1, false, nullptr, true);
    EXPECT_EQ(CTouchPanelCalibration::kStartStep, page.GetStep());
    const QImage shown = picture(page);
    for (const CPoint& target : CTouchPanelCalibration::kWideTargets)
        EXPECT_FALSE(crossAt(shown, target));
    EXPECT_EQ(L"Touch to begin", page.GetMessage().str());
    touch(page);
    EXPECT_TRUE(crossAt(picture(page), CTouchPanelCalibration::kWideTargets[0]));
}

} // namespace
