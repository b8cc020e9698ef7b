#include "MessageKeeper.h"
#include "platformgui/QtTestApp.h"
#include "platform/ScratchFolder.h"
#include "platformavi/MediaClips.h"

#include "foundation/KvzTString.h"
#include "platform/IVolumeControl.h"
#include "platform/Window.h"
#include "platform/avi/FilterGraph.h"
#include "platform/avi/MediaClock.h"
#include "platform/avi/MovieView.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "simulators/WaveOutMemorySink.h"
#include "widgets/CVideoPlayer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using platform::avi::FilterGraph;
using platform::avi::MediaClock;

namespace {

// Lives apart from the control because the factory builds a new FakeMaster on each call. The
// starting volume differs from both 0 and the maximum 65535, so a raise, a restore and a silence
// can be told apart.
struct MasterState {
    unsigned volume = 20000;
    bool valid = true;
};

class FakeMaster : public IVolumeControl {
public:
    explicit FakeMaster(std::shared_ptr<MasterState> state) : m_state(std::move(state)) {}
    bool isValid() const override { return m_state->valid; }
    unsigned getVolume() const override { return m_state->volume; }
    bool setVolume(unsigned volume) override
    {
        m_state->volume = volume;
        return true;
    }
    bool getMute() const override { return false; }
    bool setMute(bool) override { return true; }
    unsigned getMin() const override { return 0; }
    unsigned getMax() const override { return 65535; }

private:
    std::shared_ptr<MasterState> m_state;
};

class VideoPlayerDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made once for the suite, since no test changes the clips. The tall and short sides of
        // both are in the ratio 3 to 4; only their length and size differ.
        media = new ScratchFolder;
        clip = new std::filesystem::path(mediaclips::make(media->path(), "tutorial.avi", 5.0, 64, 48, false));
        wide = new std::filesystem::path(mediaclips::make(media->path(), "wide.avi", 1.0, 640, 480, false));
    }
    static void TearDownTestSuite()
    {
        delete wide;
        delete clip;
        delete media;
    }

    VideoPlayerDialog()
    {
        // The application must exist before the first window does. The host member is constructed
        // earlier, but its window comes into being only with CreateEx below.
        qtTestApp();
        // The %s takes the file name without its folder, as the test with the broken file checks.
        KvzTString::loadStringTable(
            strings.store("strings.txt", "videoplayer.msg.rendererror=The video %s cannot be played\n").wstring());
        MediaClock::setDefault(clock);
        // The lambda holds its own reference to the state, so controls made at different times
        // read and write the same volume.
        IVolumeControl::setFactory([state = master](IVolumeControl::VolumeType) -> std::unique_ptr<IVolumeControl> {
            return std::make_unique<FakeMaster>(state);
        });
        platform::avi::IGraphBuilder::setFactory([this]() -> std::unique_ptr<platform::avi::IGraphBuilder> {
            auto made = std::make_unique<FilterGraph>();
            // Keeps a plain pointer while ownership passes to the caller. It names the graph made
            // last and is valid only as long as the player keeps that graph.
            graph = made.get();
            return made;
        });
        // Answers at once, so a warning can't block the test in a modal loop; the request is kept
        // for checking.
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        host.CreateEx(0, L"Main", L"", 0, CRect(0, 0, 100, 100), nullptr, 0);
        AfxSetMainWnd(&host);
    }

    ~VideoPlayerDialog() override
    {
        // The player goes first: ending it writes the saved volume back, which needs the volume
        // factory still installed. The hooks that capture this fixture must also be cleared before
        // its members die.
        CVideoPlayer::DestroyInstance();
        AfxSetMainWnd(nullptr);
        host.DestroyWindow();
        platform::gui::setMessageBoxAnswerer({});
        platform::avi::IGraphBuilder::setFactory({});
        IVolumeControl::setFactory({});
        MediaClock::setDefault(nullptr);
        KvzTString::unloadStringTable();
    }

    // For playable files only, because Open is expected to answer 1 and a failed Open ends the
    // instance. The reference holds until the player is closed or destroyed.
    CVideoPlayer& opened(bool autoplay, const std::filesystem::path& file)
    {
        CVideoPlayer* player = CVideoPlayer::GetInstance();
        EXPECT_EQ(1, player->Open(CString(file.wstring()), autoplay, CString(L"Knee scan")));
        return *player;
    }

    // The read-out as the timer shows it once the player caught up with the clock.
    std::wstring readOutAfter(CVideoPlayer& player, double seconds)
    {
        clock->advance(seconds);
        // The expected text comes from the graph's position, not from the seconds passed in, so it
        // also holds when play did not start at zero.
        const CString expected = CVideoPlayer::TimeText(graph->player().position());
        // A match at index 0 means the read-out begins with the position; the total after the
        // slash is left to the caller. If the wait runs out, the stale text is returned and the
        // caller's comparison fails.
        runQtUntil([&] { return player.GetReadOut().str().rfind(expected.str(), 0) == 0; });
        return player.GetReadOut().str();
    }

    static ScratchFolder* media;
    static std::filesystem::path* clip;
    static std::filesystem::path* wide;
    ScratchFolder strings;
    std::shared_ptr<MediaClock> clock = MediaClock::manual();
    std::shared_ptr<MasterState> master = std::make_shared<MasterState>();
    FilterGraph* graph = nullptr;
    std::vector<platform::gui::MessageBoxRequest> boxes;
    // The host's main window: it keeps what the player tells it.
    MessageKeeper host{CVideoPlayer::kHostMessage};
};

ScratchFolder* VideoPlayerDialog::media = nullptr;
std::filesystem::path* VideoPlayerDialog::clip = nullptr;
std::filesystem::path* VideoPlayerDialog::wide = nullptr;

TEST(VideoPlayerTexts, ReadOutOfSeconds)
{
    // Fractions are cut, not rounded: 59.99 stays at 59 seconds instead of turning into a minute.
    // 3725.4 is 3600 + 2 * 60 + 5.4, hence 01:02:05.
    const std::pair<double, const wchar_t*> cases[] = {
        {0.0, L"00:00:00"}, {61.9, L"00:01:01"}, {3725.4, L"01:02:05"}, {59.99, L"00:00:59"}, {86399.0, L"23:59:59"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(text, CVideoPlayer::TimeText(seconds).str()) << seconds;
    EXPECT_EQ(L"00:01:01/01:02:05", (CVideoPlayer::TimeText(61.9) + L"/" + CVideoPlayer::TimeText(3725.4)).str());
}

TEST(VideoPlayerTexts, VideoFitsItsAreaAtItsAspect)
{
    // The ratio is height over width, here 0.75. Width limits: 600 * 0.75 = 450 high, and (600 -
    // 450) / 2 = 75 is left above and below.
    EXPECT_EQ(CRect(0, 75, 600, 525), CVideoPlayer::FitVideo(CRect(0, 0, 600, 600), 480.0f / 640.0f));
    // Height limits: 400 / 0.75 is 533 wide after cutting, and the spare 267 halves to 133, so the
    // right edge is 133 + 533 = 666.
    EXPECT_EQ(CRect(133, 0, 666, 400), CVideoPlayer::FitVideo(CRect(0, 0, 800, 400), 480.0f / 640.0f));
    // An area that doesn't start at the origin keeps its offset.
    EXPECT_EQ(CRect(10, 10, 110, 110), CVideoPlayer::FitVideo(CRect(10, 10, 110, 110), 1.0f));
}

TEST_F(VideoPlayerDialog, InstanceStaysHiddenUntilOpened)
{
    CVideoPlayer* player = CVideoPlayer::GetInstance();
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(player, CVideoPlayer::GetInstance()) << "one instance";
    EXPECT_TRUE(player->GetSafeHwnd());
    EXPECT_FALSE(player->IsWindowVisible());
    EXPECT_EQ(L"Training Tutorial", player->GetWindowText());
}

TEST_F(VideoPlayerDialog, OpenShowsTheClipTopmostAndStoppedWithoutAutoplay)
{
    CVideoPlayer& player = opened(false, *clip);
    EXPECT_TRUE(player.IsWindowVisible());
    EXPECT_TRUE(player.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(L"Knee scan", player.GetWindowText());
    EXPECT_EQ(L"00:00:00/00:00:05", player.GetReadOut().str());
    // The slider counts whole seconds, so its maximum equals the clip's length.
    EXPECT_EQ(5, player.GetPositionSlider().GetRangeMax());
    EXPECT_FALSE(player.GetPlayPauseButton().GetCheck());
    EXPECT_EQ(platform::avi::MediaPlayer::Mode::Stopped, graph->player().mode());
    ASSERT_FALSE(host.kept.empty());
    EXPECT_EQ(std::make_pair(CVideoPlayer::kClipOpened, LPARAM(-1)), host.kept.back());
    EXPECT_EQ(65535u, master->volume) << "the master volume at its maximum while open";
}

TEST_F(VideoPlayerDialog, AutoplayPlaysAndTheReadOutFollows)
{
    CVideoPlayer& player = opened(true, *clip);
    EXPECT_TRUE(player.GetPlayPauseButton().GetCheck());
    EXPECT_EQ(platform::avi::MediaPlayer::Mode::Playing, graph->player().mode());
    // 2.5 seconds are cut to 2 in both the read-out and the slider.
    EXPECT_EQ(L"00:00:02/00:00:05", readOutAfter(player, 2.5));
    EXPECT_EQ(2, player.GetPositionSlider().GetPos());

    QTest::mouseClick(player.GetStopButton().widget(), Qt::LeftButton, {}, QPoint(5, 5));
    // Compared right after the click, with no wait for the timer: stopping has to reset the
    // read-out and slider itself.
    EXPECT_EQ(L"00:00:00/00:00:05", player.GetReadOut().str());
    EXPECT_EQ(0, player.GetPositionSlider().GetPos());
    EXPECT_FALSE(player.GetPlayPauseButton().GetCheck());
    EXPECT_EQ(0.0, graph->player().position());

    QTest::mouseClick(player.GetPlayPauseButton().widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(player.GetPlayPauseButton().GetCheck());
    // Counting on from the 2.5 seconds played before would give 3.7 and read 00:00:03.
    EXPECT_EQ(L"00:00:01/00:00:05", readOutAfter(player, 1.2)) << "the next play starts at the beginning";
    QTest::mouseClick(player.GetPlayPauseButton().widget(), Qt::LeftButton, {}, QPoint(5, 5));
    // The same button pauses a playing clip; it does not stop and rewind it.
    EXPECT_EQ(platform::avi::MediaPlayer::Mode::Paused, graph->player().mode());
}

TEST_F(VideoPlayerDialog, VideoFillsTheAreaAtItsAspect)
{
    CVideoPlayer& player = opened(false, *wide);
    CWnd* area = player.GetDlgItem(CVideoPlayer::kVideoAreaId);
    ASSERT_NE(nullptr, area);
    ASSERT_NE(nullptr, graph->view());
    // The clip is 640 by 480, so the rectangles are those of the FitVideo test. Two areas in a row
    // show that the placement is worked out anew, not kept from the opening.
    const std::pair<CRect, CRect> cases[] = {{CRect(0, 0, 600, 600), CRect(0, 75, 600, 525)},
                                             {CRect(0, 0, 800, 400), CRect(133, 0, 666, 400)}};
    for (const auto& [placed, shown] : cases) {
        area->MoveWindow(placed.left, placed.top, placed.Width(), placed.Height());
        player.UpdateVideoRect();
        EXPECT_EQ(shown, graph->view()->GetWindowPlacementRect());
    }
    // The picture arrives through the event loop, and it must do so although the clip was never
    // played.
    ASSERT_TRUE(runQtUntil([&] { return !graph->view()->picture().isNull(); }));
    EXPECT_EQ(640, graph->view()->picture().width()) << "the video's picture in its window";
}

TEST_F(VideoPlayerDialog, SlidersSetVolumeAndPositionAndTellTheHost)
{
    const std::filesystem::path voiced = mediaclips::make(media->path(), "voiced.avi", 2.0);
    // The sink is local to this test, so the player has to be gone and the backend reset before it
    // leaves scope; the fixture's destructor would come too late.
    WaveOutMemorySink sound(true);
    platform::setWaveOutBackend(&sound);
    CVideoPlayer& player = opened(false, voiced);
    EXPECT_EQ(-10000, player.GetVolumeSlider().GetRangeMin());
    EXPECT_EQ(0, player.GetVolumeSlider().GetRangeMax());
    EXPECT_EQ(0, player.GetVolumeSlider().GetPos());
    // Emptied so that the last message can only stem from the key press, not from the opening.
    host.kept.clear();
    QTest::keyClick(player.GetVolumeSlider().widget(), Qt::Key_Home);
    EXPECT_EQ(-10000, graph->player().volume());
    ASSERT_FALSE(host.kept.empty());
    EXPECT_EQ(std::make_pair(CVideoPlayer::kSliderMoved, LPARAM(0)), host.kept.back());
    host.kept.clear();
    // End jumps to the slider's maximum, 2 for this clip, and the graph must seek there.
    QTest::keyClick(player.GetPositionSlider().widget(), Qt::Key_End);
    EXPECT_EQ(2.0, graph->player().position());
    EXPECT_EQ(std::make_pair(CVideoPlayer::kSliderMoved, LPARAM(0)), host.kept.back());
    CVideoPlayer::DestroyInstance();
    platform::setWaveOutBackend(nullptr);
}

TEST_F(VideoPlayerDialog, EnterAndEscapeDoNothing)
{
    CVideoPlayer& player = opened(false, *clip);
    // A dialog's default handling would close it on either key, so both are tried on the same
    // instance.
    QTest::keyClick(player.widget(), Qt::Key_Escape);
    QTest::keyClick(player.widget(), Qt::Key_Return);
    EXPECT_EQ(&player, CVideoPlayer::GetInstance());
    EXPECT_TRUE(player.IsWindowVisible());
}

TEST_F(VideoPlayerDialog, ClosingGivesTheSavedMasterVolumeBack)
{
    // Zero is a real saved volume and must not be taken for nothing saved.
    const unsigned saved[] = {20000, 0};
    for (unsigned volume : saved) {
        master->volume = volume;
        CVideoPlayer& player = opened(false, *clip);
        EXPECT_EQ(65535u, master->volume);
        host.kept.clear();
        // Taken before closing, because the player object must not be touched once WM_CLOSE has
        // ended it.
        const HWND window = player.GetSafeHwnd();
        player.SendMessage(WM_CLOSE);
        EXPECT_EQ(volume, master->volume) << "a saved silence comes back too";
        ASSERT_FALSE(host.kept.empty());
        EXPECT_EQ(std::make_pair(CVideoPlayer::kClipClosed, LPARAM(-1)), host.kept.back());
        EXPECT_FALSE(platform::isWindow(window)) << "the close box ends the instance";
        EXPECT_FALSE(CVideoPlayer::GetInstance()->IsWindowVisible()) << "the next one is new and hidden";
        // The check above created a fresh instance; removing it lets the next round start without
        // one.
        CVideoPlayer::DestroyInstance();
    }
}

TEST_F(VideoPlayerDialog, SecondOpenKeepsTheFirstSavedVolume)
{
    CVideoPlayer& player = opened(true, *clip);
    // At this point the master volume is already 65535. Saving it again would lose the 20000 and
    // restore the maximum at the end.
    EXPECT_EQ(1, player.Open(CString(wide->wstring()), false, CString(L"Second")));
    EXPECT_NEAR(1.0, graph->player().duration(), 0.01) << "the second clip";
    EXPECT_EQ(L"00:00:00/00:00:01", player.GetReadOut().str());
    CVideoPlayer::DestroyInstance();
    EXPECT_EQ(20000u, master->volume) << "the operator's volume, not the maximum";
}

TEST_F(VideoPlayerDialog, UnplayableFileWarnsAndEndsTheInstance)
{
    const std::filesystem::path broken = media->store("broken.avi", "no video in here");
    // The helper can't be used here, as it expects Open to succeed. After the failure this pointer
    // is stale, so the instance is asked for again below.
    CVideoPlayer* player = CVideoPlayer::GetInstance();
    EXPECT_EQ(0, player->Open(CString(broken.wstring()), true, CString(L"Broken")));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"The video broken.avi cannot be played", boxes[0].text);
    // Masked because the type also carries button flags.
    EXPECT_EQ(MB_ICONWARNING, boxes[0].type & MB_ICONMASK);
    EXPECT_EQ(20000u, master->volume);
    CVideoPlayer* next = CVideoPlayer::GetInstance();
    EXPECT_FALSE(next->IsWindowVisible()) << "a new hidden instance";
}

TEST_F(VideoPlayerDialog, MissingFilterGraphAnswersZero)
{
    // Replaces the fixture's factory with one that yields no graph, so opening fails before any
    // file is played.
    platform::avi::IGraphBuilder::setFactory([] { return std::unique_ptr<platform::avi::IGraphBuilder>(); });
    CVideoPlayer* player = CVideoPlayer::GetInstance();
    host.kept.clear();
    EXPECT_EQ(0, player->Open(CString(clip->wstring()), true, CString(L"Nothing")));
    // All kept messages are searched, since a failing Open may still send others to the host.
    for (const auto& [code, value] : host.kept)
        EXPECT_NE(CVideoPlayer::kClipOpened, code) << "nothing opened";
    EXPECT_FALSE(CVideoPlayer::GetInstance()->IsWindowVisible()) << "the failed instance is gone";
    EXPECT_EQ(20000u, master->volume);
}

} // namespace
