/*
 * Tests the control bar of a video window with a ten second clip and a clock the tests move by
 * hand. Commands and mouse clicks go into the bar, which passes them on to the clip's window. That
 * window reports mode and position back by notifications. So many checks compare two sides: ask()
 * reads the window's state, and the bar's getters read what it was told. Work that arrives by post
 * or timer needs runQtUntil() before it can be checked. Drawing is checked by single pixels of the
 * back buffer.
 */
#include "MessageKeeper.h"
#include "platformgui/QtTestApp.h"
#include "platform/ScratchFolder.h"
#include "platformavi/MediaClips.h"

#include "platform/avi/MciVideoWindow.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/kvzPath.h"
#include "widgets/CMCIControlBar.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::avi::MciVideoWindow;
using platform::avi::MediaClock;

namespace {

// Each picture is filled with one plain colour, so a single pixel tells which of them the bar has
// drawn.
constexpr QRgb kPlayColour = 0xFF10A010;
constexpr QRgb kPauseColour = 0xFFA0A010;
constexpr QRgb kStopColour = 0xFFA01010;
constexpr QRgb kReturnColour = 0xFF1010A0;
constexpr QRgb kForwardColour = 0xFF10A0A0;

class PlaybackBar : public ::testing::Test {
protected:
    // The clip is written once and shared by the tests, which only play it.
    static void SetUpTestSuite()
    {
        media = new ScratchFolder;
        clip = new std::filesystem::path(mediaclips::make(media->path(), "ten.avi", 10.0, 64, 48, false));
    }
    static void TearDownTestSuite()
    {
        delete clip;
        delete media;
    }

    // The order counts: the Qt application comes before the message pump, and the icon path and
    // default clock are set before a test creates the bar and the clip's window that use them.
    PlaybackBar()
    {
        qtTestApp();
        pump.emplace();
        // The last two files get colours that no test looks for.
        const std::pair<const char*, QRgb> pictures[] = {
            {"misc/play.bmp", kPlayColour},      {"misc/pause.bmp", kPauseColour}, {"misc/stop.bmp", kStopColour},
            {"misc/return.bmp", kReturnColour},  {"misc/fwd.bmp", kForwardColour}, {"misc/ffwd.bmp", 0xFF000001},
            {"misc/rew.bmp", 0xFF000002}};
        std::filesystem::create_directories(icons.path() / "misc");
        for (const auto& [name, colour] : pictures) {
            QImage picture(12, 12, QImage::Format_RGB32);
            picture.fill(colour);
            picture.save(QString::fromStdString((icons.path() / name).string()), "BMP");
        }
        kvzPath::setPath(kvzPath::Icons, icons.path().wstring() + L"/");
        MediaClock::setDefault(clock);
        parent.CreateEx(0, L"Main", L"", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    }

    // The bar and the clip's window go before their parent. The default clock and the icon path
    // are process-wide, so they are reset for the tests that follow. A test that never called
    // attach() has no clip window to destroy.
    ~PlaybackBar() override
    {
        bar.DestroyWindow();
        if (mci)
            mci->DestroyWindow();
        parent.DestroyWindow();
        MediaClock::setDefault(nullptr);
        kvzPath::setPath(kvzPath::Icons, L"");
    }

    // The two notify flags make the clip's window report changes of mode and position, on which
    // the bar's own state depends.
    void attach(bool interactive = true)
    {
        mci = MciVideoWindow::create(&parent, WS_VISIBLE | MCIWNDF_NOTIFYMODE | MCIWNDF_NOTIFYPOS, clip->string());
        ASSERT_NE(nullptr, mci);
        ASSERT_TRUE(bar.CreateBar(&parent, CRect(0, 200, 340, 230), interactive));
        bar.AttachMCI(mci->GetSafeHwnd());
    }

    // Takes a plain number, so that tests can also send codes outside the cine commands, such as
    // 18 and 32.
    bool command(int code, int argument = 0)
    {
        return bar.DoCINECommand(static_cast<ReviewCommand>(code), argument);
    }

    LRESULT ask(UINT message) { return mci->SendMessage(message); }

    // Grabbing forces the paint to happen now. The picture is taken from the back buffer, where
    // transparent pixels can still be recognised, and copied so that a later paint does not alter
    // it.
    QImage drawn()
    {
        bar.RedrawWindow();
        bar.widget()->grab();
        return bar.backBuffer().copy();
    }

    static std::filesystem::path* clip;
    static ScratchFolder* media;
    ScratchFolder icons;
    // Optional, because a plain member would be constructed before the constructor's body has made
    // the Qt application.
    std::optional<GuiMessagePump> pump;
    std::shared_ptr<MediaClock> clock = MediaClock::manual();
    // The main window under the clip and its bar; it keeps the presses posted to it.
    MessageKeeper parent{WM_LBUTTONDOWN};
    // Stays null until attach().
    MciVideoWindow* mci = nullptr;
    CMCIControlBar bar;
};

std::filesystem::path* PlaybackBar::clip = nullptr;
ScratchFolder* PlaybackBar::media = nullptr;

TEST_F(PlaybackBar, WithoutAWindowCommandsAnswerFalse)
{
    ASSERT_TRUE(bar.CreateBar(&parent, CRect(0, 200, 340, 230), true));
    EXPECT_FALSE(bar.IsWindowVisible()) << "hidden until a clip is attached";
    // The range includes the close command, 22, and yet no press reaches the parent.
    for (int code = 18; code <= 32; ++code)
        EXPECT_FALSE(command(code)) << code;
    EXPECT_TRUE(parent.kept.empty());
    EXPECT_EQ(0, CMCIControlBar().CreateBar(nullptr, CRect(0, 0, 10, 10), true));
}

TEST_F(PlaybackBar, AttachingReadsTheClipAndDetachingForgetsIt)
{
    attach();
    EXPECT_TRUE(bar.IsWindowVisible());
    // Lengths and positions are in milliseconds, speed is 1000 for normal and zoom is in percent.
    EXPECT_EQ(10000, bar.GetLength());
    EXPECT_EQ(1000, bar.GetSpeed());
    EXPECT_EQ(100, bar.GetZoom());
    // With a clip attached, even a code that does nothing answers true. False means that there is
    // no window.
    EXPECT_TRUE(command(18));
    EXPECT_TRUE(command(32));
    EXPECT_EQ(CMCIControlBar::kModeStopped, ask(MCIWNDM_GETMODE)) << "codes outside the cine commands send nothing";
    bar.DetachMCI();
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_EQ(0, bar.GetLength());
    EXPECT_EQ(0, bar.GetPosition());
    EXPECT_FALSE(command(19));
}

TEST_F(PlaybackBar, SpeedDoublesToTwiceAndHalvesToAnEighth)
{
    attach();
    // Starting from 1000, a step past either limit changes nothing but still answers true.
    const struct {
        int code;
        int speed;
    } steps[] = {{26, 2000}, {26, 2000}, {27, 1000}, {27, 500}, {27, 250}, {27, 125}, {27, 125}};
    for (const auto& step : steps) {
        EXPECT_TRUE(command(step.code));
        EXPECT_EQ(step.speed, ask(MCIWNDM_GETSPEED)) << step.code;
        EXPECT_EQ(step.speed, bar.GetSpeed());
    }
}

TEST_F(PlaybackBar, ZoomStepsByTenBetweenFiftyAndTwoHundred)
{
    attach();
    // Ten steps lead from 100 to 200, so the last two run against the limit. The clip is 64 wide,
    // which makes 128 at twice the size.
    for (int i = 0; i < 12; ++i)
        command(29);
    EXPECT_EQ(200, ask(MCIWNDM_GETZOOM));
    CRect place = mci->GetWindowPlacementRect();
    EXPECT_EQ(128, place.Width()) << "the window follows the zoom";
    command(28);
    EXPECT_EQ(100, ask(MCIWNDM_GETZOOM));
    // Eight steps down would reach 20, but the zoom stops at 50 after five.
    for (int i = 0; i < 8; ++i)
        command(30);
    EXPECT_EQ(50, ask(MCIWNDM_GETZOOM));
    command(28);
    EXPECT_EQ(100, ask(MCIWNDM_GETZOOM));
    EXPECT_EQ(100, bar.GetZoom());
}

TEST_F(PlaybackBar, CloseCommandPressesTheParent)
{
    attach();
    EXPECT_TRUE(command(22));
    // The press is posted, not sent, so it arrives once the event loop runs.
    ASSERT_TRUE(runQtUntil([&] { return !parent.kept.empty(); }));
    EXPECT_EQ(MK_LBUTTON, parent.kept.front().first);
    EXPECT_EQ(1111, parent.kept.front().second);
}

TEST_F(PlaybackBar, CloseCommandPressesTheClickWindowWhileOneIsSet)
{
    MessageKeeper clicked{WM_LBUTTONDOWN};
    clicked.CreateEx(0, L"Viewer", L"", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    attach();
    // While this handle is set, the press goes there instead of to the parent.
    bar.m_hClickWnd = clicked.GetSafeHwnd();
    EXPECT_TRUE(command(22));
    ASSERT_TRUE(runQtUntil([&] { return !clicked.kept.empty(); }));
    EXPECT_EQ(1111, clicked.kept.front().second);
    EXPECT_TRUE(parent.kept.empty());
    bar.DetachMCI();
    EXPECT_EQ(nullptr, bar.m_hClickWnd) << "detaching forgets it";
}

TEST_F(PlaybackBar, PlayPauseAndStepsDriveTheClip)
{
    attach();
    command(19);
    EXPECT_EQ(CMCIControlBar::kModePlaying, bar.GetMode()) << "told by the window's notification";
    clock->advance(2.0);
    EXPECT_EQ(2000, ask(MCIWNDM_GETPOSITION));
    command(21);
    EXPECT_EQ(CMCIControlBar::kModePaused, bar.GetMode());
    command(19);
    EXPECT_EQ(CMCIControlBar::kModePlaying, ask(MCIWNDM_GETMODE)) << "resumed";
    // A step stops a playing clip and moves it by 40 ms, from 2000 to 2040.
    command(23);
    EXPECT_EQ(CMCIControlBar::kModeStopped, ask(MCIWNDM_GETMODE)) << "stopped first";
    EXPECT_EQ(2040, ask(MCIWNDM_GETPOSITION));
    command(19);
    // The clock has not moved since the clip was started again, so the step back leads from 2040
    // to 2000, this time pausing first.
    command(24);
    EXPECT_EQ(CMCIControlBar::kModePaused, ask(MCIWNDM_GETMODE)) << "paused first";
    EXPECT_EQ(2000, ask(MCIWNDM_GETPOSITION));
    // The argument is the position in milliseconds from which to play.
    command(31, 7500);
    EXPECT_EQ(CMCIControlBar::kModePlaying, ask(MCIWNDM_GETMODE));
    EXPECT_EQ(7500, ask(MCIWNDM_GETPOSITION));
    // Plays in reverse from 7500, so half a second later the clip is at 7000.
    command(20);
    clock->advance(0.5);
    EXPECT_EQ(7000, ask(MCIWNDM_GETPOSITION)) << "backwards";
}

TEST_F(PlaybackBar, LoopPlaysAnEndedClipAgainOnly)
{
    attach();
    command(19);
    // Half a second past the end. The loop is on without having been asked for, and the clock then
    // stands still, so the restarted clip waits at 0.
    clock->advance(10.5);
    ASSERT_TRUE(runQtUntil([&] { return bar.GetMode() == CMCIControlBar::kModePlaying && ask(MCIWNDM_GETPOSITION) == 0; }))
        << "ran to its end and started again";
    clock->advance(3.0);
    // The bar must tell a stop by command at 3000 from a clip that ran out at 10000: both end in
    // the stopped mode, but only the second is played again.
    mci->SendMessage(MCI_STOP);
    EXPECT_EQ(CMCIControlBar::kModeStopped, bar.GetMode());
    EXPECT_EQ(CMCIControlBar::kModeStopped, ask(MCIWNDM_GETMODE)) << "stopped before its end, it stays";
    EXPECT_EQ(3000, ask(MCIWNDM_GETPOSITION));

    command(25);
    EXPECT_FALSE(bar.GetLoop());
    command(19);
    // From 3000 this goes to 10500, past the end, and the position is held at 10000.
    clock->advance(7.5);
    ASSERT_TRUE(runQtUntil([&] { return bar.GetMode() == CMCIControlBar::kModeStopped; }));
    EXPECT_EQ(10000, ask(MCIWNDM_GETPOSITION)) << "without the loop an ended clip stays at its end";
    EXPECT_EQ(CMCIControlBar::kModeStopped, ask(MCIWNDM_GETMODE));
}

TEST_F(PlaybackBar, PositionNotificationsArriveAtTheTimersPeriod)
{
    attach();
    command(19);
    clock->advance(1.25);
    // The clock jumps at once, but the bar learns the new position from the next timer
    // notification.
    ASSERT_TRUE(runQtUntil([&] { return bar.GetPosition() == 1250; }));
    EXPECT_EQ(50u, mci->TimerElapse(1));
}

TEST_F(PlaybackBar, ClicksSeekOnTheTrackAndToggleTheButton)
{
    attach();
    // The track runs from 40 to 290, so 165 is (165 - 40) / 250, one half of the 10000 ms. The
    // click also starts a stopped clip.
    QTest::mouseClick(bar.widget(), Qt::LeftButton, {}, QPoint(165, 15));
    EXPECT_EQ(CMCIControlBar::kModePlaying, ask(MCIWNDM_GETMODE));
    EXPECT_EQ(5000, ask(MCIWNDM_GETPOSITION)) << "half way along the track";
    QTest::mouseClick(bar.widget(), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(CMCIControlBar::kModePaused, ask(MCIWNDM_GETMODE));
    QTest::mouseClick(bar.widget(), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(CMCIControlBar::kModePlaying, ask(MCIWNDM_GETMODE)) << "resumed";
}

TEST_F(PlaybackBar, InteractiveBarDrawsItsStateSpeedAndLoop)
{
    attach();
    command(19);
    clock->advance(5.0);
    mci->SendMessage(MCI_PAUSE);
    // The bar draws the position it was last told, so that has to arrive before the picture is
    // taken.
    ASSERT_TRUE(runQtUntil([&] { return bar.GetPosition() == 5000; }));
    const QImage image = drawn();
    // Setting the alpha bits leaves just the colour to compare.
    EXPECT_EQ(kPauseColour, image.pixel(12, 7) | 0xFF000000u);
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(2, 2)) << "its own black background";
    EXPECT_EQ(kReturnColour, image.pixel(322, 7) | 0xFF000000u);
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(165, 6) | 0xFF000000u) << "the line half way";
    EXPECT_EQ(qRgb(128, 128, 128), image.pixel(40, 20) | 0xFF000000u) << "the track's frame";
    bool label = false;
    // Looks for one bright pixel anywhere in the label's area, as the exact glyph pixels depend on
    // the font.
    for (int x = 300; x < 315; ++x)
        for (int y = 5; y < 25; ++y)
            label = label || qGray(image.pixel(x, y)) > 150;
    EXPECT_TRUE(label) << "the speed label";
    // Switching the loop off exchanges the picture at the right end.
    command(25);
    EXPECT_EQ(kForwardColour, drawn().pixel(322, 7) | 0xFF000000u);
}

TEST_F(PlaybackBar, PassiveBarIgnoresClicksAndDrawsNoSpeedOrLoop)
{
    attach(false);
    // The same two points that seek and toggle on the interactive bar.
    QTest::mouseClick(bar.widget(), Qt::LeftButton, {}, QPoint(165, 15));
    QTest::mouseClick(bar.widget(), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(CMCIControlBar::kModeStopped, ask(MCIWNDM_GETMODE));
    EXPECT_EQ(0, ask(MCIWNDM_GETPOSITION));
    const QImage image = drawn();
    // Transparent where it draws nothing: what lies beneath shows there.
    for (int x = 300; x < 335; ++x)
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(0, qAlpha(image.pixel(x, y))) << x << "," << y;
    EXPECT_EQ(0, qAlpha(image.pixel(2, 2))) << "no background of its own";
    // The clip was never started, so no mode has been reported.
    EXPECT_EQ(0, qAlpha(image.pixel(12, 7))) << "no state picture before the first mode notification";
    EXPECT_EQ(qRgb(128, 128, 128), image.pixel(100, 5)) << "but the track";
}

TEST(PlaybackBarTexts, TimeSpeedAndLine)
{
    // 83456 ms are 1 minute and 23.456 seconds. The total is shown without its milliseconds.
    EXPECT_EQ(L"1:23.456 / 2:05", CMCIControlBar::TimeText(83456, 125000));
    EXPECT_EQ(L"0:00.000 / 0:00", CMCIControlBar::TimeText(0, 0));
    // 750 has no fraction of its own among these and falls back to a percentage.
    const std::pair<int, const wchar_t*> speeds[] = {
        {2000, L"2/1"}, {1000, L"1/1"}, {500, L"1/2"}, {250, L"1/4"}, {125, L"1/8"}, {750, L"75%"}};
    for (const auto& [speed, text] : speeds)
        EXPECT_EQ(text, CMCIControlBar::SpeedText(speed)) << speed;
    EXPECT_EQ(40, CMCIControlBar::PositionLineX(500, 0, 40, 290)) << "no length: at the left edge";
    EXPECT_EQ(165, CMCIControlBar::PositionLineX(5000, 10000, 40, 290));
    // The end of the clip falls on 289, the last column before the right edge of 290, so the line
    // stays inside the track.
    EXPECT_EQ(289, CMCIControlBar::PositionLineX(10000, 10000, 40, 290));
}

} // namespace
