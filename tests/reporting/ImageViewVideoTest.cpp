/*
 * Plays clips in a CImageViewWnd through either of its two back ends, the MCI video window with
 * its control bar or the VideoPlayer, and checks placement, commands and closing. The clips are
 * made once for the suite and shared by the tests, while rig, parent and viewer are new for each
 * test. Most tests call open(), which writes the back-end setting before it makes the viewer, and
 * then SetLayout(1), which starts the selected clip. Reactions that come through the event loop
 * are awaited with runQtUntil.
 */
#include "ImageViewRig.h"
#include "platformavi/MediaClips.h"

#include "commonui/CCineStoreAVI.h"
#include "platform/Window.h"
#include "platform/avi/MciVideoWindow.h"
#include "platform/avi/MciWindowMessages.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GuiMessages.h"
#include "screendvr/NativeWindowHost.h"
#include "screendvr/VideoPlayer.h"
#include "sysutil/sysutil.h"
#include "widgets/CMCIControlBar.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::avi::MediaClock;

namespace {

constexpr const wchar_t* kCaptureSection = L"Settings\\Capture";

// Clips of the sizes the cases need, made once, and a cine as the scanner
// stores it.
class ViewerVideo : public ::testing::Test {
protected:
    // The folder comes first because the clips and the cine are written into it. The tests share
    // these files and must leave them unchanged.
    static void SetUpTestSuite()
    {
        media = new ScratchFolder;
        large = new std::wstring(mediaclips::make(media->path(), "large.avi", 2.0, 640, 480, false).wstring());
        small = new std::wstring(mediaclips::make(media->path(), "small.mkv", 2.0, 160, 120, false).wstring());
        cine = new std::wstring(writeCine());
    }
    static void TearDownTestSuite()
    {
        delete large;
        delete small;
        delete cine;
        delete media;
    }
    // Stores ten 32-bit frames of 160 x 120 through CCineStoreAVI. The profile folder points into
    // the scratch folder for the codec setting and the recording, and is set back to empty
    // afterwards. The checks are EXPECT because a fatal gtest check can't stand in a function that
    // returns a value.
    static std::wstring writeCine()
    {
        const std::wstring path = (media->path() / "cine.avi").wstring();
        platform::ProfileStore::setFolder(media->path() / "profile");
        sysutil::WriteProfileStringW(kCaptureSection, L"RecordCodec", L"Uncompressed");
        CCineStoreAVI writer;
        EXPECT_TRUE(writer.InitStorage(path.c_str(), nullptr, 160, 120, CRect(0, 0, 160, 120), 32));
        for (std::uint32_t frame = 0; frame < 10; ++frame) {
            // Frame n is one flat grey with n in its three low bytes: frame 9 is 0xFF090909.
            const std::vector<std::uint32_t> pixels(160 * 120, 0xFF000000u | frame * 0x101010u);
            CBitmap bitmap;
            EXPECT_TRUE(bitmap.CreateBitmap(160, 120, 1, 32, pixels.data()));
            EXPECT_TRUE(writer.AddFrame(bitmap, false, false));
        }
        EXPECT_TRUE(writer.EndStorage());
        platform::ProfileStore::setFolder({});
        return path;
    }

    ViewerVideo() { MediaClock::setDefault(clock); }
    // The viewer goes while the manual clock is still the default; left to the member destructors,
    // it would go after the default had been cleared.
    ~ViewerVideo() override
    {
        viewer.reset();
        MediaClock::setDefault(nullptr);
    }

    // A viewer of the clips in a parent of that client size.
    void open(std::vector<std::wstring> clips, CSize size, bool ffmpeg = false, bool fullScreen = false)
    {
        // This has to precede the viewer, which takes the setting at construction and ignores
        // later changes.
        if (ffmpeg)
            sysutil::WriteProfileInt(kCaptureSection, L"UseFfmpeg", 1);
        for (const std::wstring& clip : clips)
            rig.add(clip, QSize(32, 24));
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, size.cx, size.cy), nullptr, 0);
        // A full-screen viewer is a popup without a parent window, otherwise it is a child that
        // fills the parent. A failed ASSERT below ends open() but not the test that called it.
        viewer = std::make_unique<CImageViewWnd>(fullScreen, &rig.collection);
        parent.viewer = viewer.get();
        if (fullScreen)
            ASSERT_TRUE(viewer->CreateEx(WS_EX_TOPMOST, nullptr, L"ImageView", WS_POPUP | WS_VISIBLE,
                                         CRect(0, 0, 1024, 768), nullptr, 0));
        else
            ASSERT_TRUE(viewer->CreateEx(0, nullptr, L"ImageView", WS_CHILD | WS_VISIBLE, CRect(0, 0, size.cx, size.cy),
                                         &parent, 104));
        // The bar gets no size here; the viewer places it when a clip opens.
        viewer->CreateMciControl(viewer.get(), CRect(0, 0, 0, 0), true);
    }

    // Looks the window up at each call, since opening another clip closes the old window and
    // brings a new handle.
    CWnd* video() const { return CWnd::FromHandle(viewer->GetMciWnd()); }

    static ScratchFolder* media;
    static std::wstring* large;
    static std::wstring* small;
    static std::wstring* cine;
    std::shared_ptr<MediaClock> clock = MediaClock::manual();
    ImageViewRig rig;
    LayoutParent parent;
    // Declared last, so it is destroyed before the parent and the collection it points to.
    std::unique_ptr<CImageViewWnd> viewer;
};

ScratchFolder* ViewerVideo::media = nullptr;
std::wstring* ViewerVideo::large = nullptr;
std::wstring* ViewerVideo::small = nullptr;
std::wstring* ViewerVideo::cine = nullptr;

TEST_F(ViewerVideo, TheSettingChoosesTheBackEndOncePerViewer)
{
    // A value other than 0 chooses ffmpeg, as 7 shows. The case without a value stands first,
    // since the later writes leave the setting in place.
    const std::pair<std::optional<int>, bool> cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {7, true}};
    for (const auto& [value, ffmpeg] : cases) {
        if (value)
            sysutil::WriteProfileInt(kCaptureSection, L"UseFfmpeg", *value);
        CImageViewWnd made(false, &rig.collection);
        // The setting is turned round after construction: the viewer made with 7 stays with ffmpeg
        // although the setting now says 0.
        sysutil::WriteProfileInt(kCaptureSection, L"UseFfmpeg", ffmpeg ? 0 : 1);
        EXPECT_EQ(ffmpeg, made.UsesFfmpeg()) << value.value_or(-1);
    }
}

TEST_F(ViewerVideo, AClipPlaysCentredAboveTheStripWithTheBarBesideIt)
{
    open({*large}, CSize(1000, 730));
    viewer->SetLayout(1);
    ASSERT_NE(nullptr, video());
    // The strip takes 30 of the 730 height, which leaves 1000 x 700: left (1000 - 640) / 2 = 180,
    // top (700 - 480) / 2 = 110.
    EXPECT_EQ(CRect(180, 110, 820, 590), video()->GetWindowPlacementRect());
    CMCIControlBar* bar = viewer->GetControlBar();
    // The bar is 300 x 25, starts 30 to the right of the clip's left edge and is level with its
    // top.
    EXPECT_EQ(CRect(210, 110, 510, 135), bar->GetWindowPlacementRect());
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(viewer->GetMciWnd(), bar->GetMCI());
    EXPECT_EQ(viewer->GetSafeHwnd(), bar->m_hClickWnd);
    EXPECT_EQ(MCI_MODE_PLAY, video()->SendMessage(MCIWNDM_GETMODE));
    EXPECT_EQ(1, video()->SendMessage(MCIWNDM_GETREPEAT)) << "the clip loops";
}

TEST_F(ViewerVideo, OpeningTheNextClipClosesTheFirstWindowAndClosingHidesTheBar)
{
    open({*large, *small}, CSize(1000, 730));
    viewer->SetLayout(1);
    // The handle is kept, since the test must show that the window itself is gone and not just
    // that the viewer forgot it.
    const HWND first = viewer->GetMciWnd();
    ASSERT_NE(nullptr, first);
    rig.collection.m_selected = 1;
    viewer->UpdateSelection();
    EXPECT_FALSE(platform::isWindow(first));
    ASSERT_NE(nullptr, video());
    // Centred like the large clip: left (1000 - 160) / 2 = 420, top (700 - 120) / 2 = 290.
    EXPECT_EQ(CRect(420, 290, 580, 410), video()->GetWindowPlacementRect()) << "not enlarged";
    const HWND second = viewer->GetMciWnd();
    viewer->closeVideo();
    EXPECT_FALSE(platform::isWindow(second));
    EXPECT_EQ(nullptr, viewer->GetMciWnd());
    EXPECT_FALSE(viewer->GetControlBar()->IsWindowVisible());
    viewer->closeVideo(); // nothing left to close
}

TEST_F(ViewerVideo, CineCommandsReachTheBarAndItsClickGoesBackToTheGrid)
{
    open({*large}, CSize(1000, 730));
    viewer->SetLayout(1);
    ASSERT_NE(nullptr, video());
    // Command 21 turns playing into pause, and 31 with 500 sets it playing again. 22 ends the
    // clip, and the parent is asked for layout 2 because no layout came before 1.
    EXPECT_TRUE(viewer->DoMciCommand(static_cast<ReviewCommand>(21), 0));
    EXPECT_EQ(MCI_MODE_PAUSE, video()->SendMessage(MCIWNDM_GETMODE));
    EXPECT_TRUE(viewer->DoMciCommand(static_cast<ReviewCommand>(31), 500));
    EXPECT_EQ(MCI_MODE_PLAY, video()->SendMessage(MCIWNDM_GETMODE));
    EXPECT_TRUE(viewer->DoMciCommand(static_cast<ReviewCommand>(22), 0));
    ASSERT_TRUE(runQtUntil([&] { return !parent.asked.empty(); }));
    EXPECT_EQ(std::vector<WPARAM>{2}, parent.asked);
    EXPECT_EQ(nullptr, viewer->GetMciWnd());
    // Refused for two different reasons: here the viewer has its bar but no clip window, while the
    // one below never had CreateMciControl called.
    EXPECT_FALSE(viewer->DoMciCommand(static_cast<ReviewCommand>(19), 0)) << "no video window";
    EXPECT_FALSE(CImageViewWnd(false, &rig.collection).DoMciCommand(static_cast<ReviewCommand>(19), 0)) << "no bar";
}

TEST_F(ViewerVideo, APressOnTheVideoClosesItAndGoesBackToTheGrid)
{
    open({*small}, CSize(1000, 730));
    // Layout 3 comes before 1, so the return must go to a remembered layout and not to the default
    // 2.
    viewer->SetLayout(3);
    viewer->SetLayout(1);
    ASSERT_NE(nullptr, video());
    QTest::mouseClick(video()->widget(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(runQtUntil([&] { return viewer->GetLayout() == 3; }));
    EXPECT_EQ(nullptr, viewer->GetMciWnd());
}

TEST_F(ViewerVideo, FullScreenTellsTheFittedAreaWithItsStrip)
{
    open({*large}, CSize(1024, 768), false, true);
    viewer->SetLayout(1);
    ASSERT_NE(nullptr, video());
    // 640 x 480 fits the 1024 x 738 box as it is; 640 x 510 stands at the
    // right of the 1024 x 768 area, centred in height.
    EXPECT_EQ(CRect(384, 129, 1024, 609), video()->GetWindowPlacementRect());
    const std::vector<HostMessage> covered = rig.main->sentOf(CImageViewWnd::kCoveredAreaMessage);
    ASSERT_FALSE(covered.empty());
    // Each parameter packs two 16-bit values, the first in the low half: left 384 and top 129,
    // then width 640 and height 510, which is 480 plus the strip's 30.
    EXPECT_EQ(WPARAM(384 | (129 << 16)), covered.back().wParam);
    EXPECT_EQ(LPARAM(640 | (510 << 16)), covered.back().lParam);
}

TEST_F(ViewerVideo, ThePlayerIsMadeOnceShownForEachClipAndHiddenOnClose)
{
    open({*small, *cine}, CSize(800, 600), true);
    viewer->SetLayout(1);
    kvz::VideoPlayer* player = viewer->GetPlayer();
    ASSERT_NE(nullptr, player);
    ASSERT_NE(nullptr, player->winWidget());
    EXPECT_TRUE(player->winWidget()->isVisible());
    // The player fills the whole client area. With no MCI window there is nothing for the bar's
    // commands to reach, so they are refused.
    EXPECT_EQ(QSize(800, 600), player->winWidget()->size());
    EXPECT_EQ(nullptr, viewer->GetMciWnd());
    EXPECT_FALSE(viewer->DoMciCommand(static_cast<ReviewCommand>(21), 0));
    EXPECT_EQ(nullptr, viewer->GetControlBar()->GetMCI()) << "the bar drives nothing";

    viewer->closeVideo();
    // Closing hides the player but keeps it, so the pointer taken for the first clip must serve
    // the second as well.
    EXPECT_FALSE(player->winWidget()->isVisible());
    rig.collection.m_selected = 1;
    viewer->UpdateSelection();
    EXPECT_EQ(player, viewer->GetPlayer());
    EXPECT_TRUE(player->winWidget()->isVisible());
    viewer->SetLayout(2);
    EXPECT_FALSE(player->winWidget()->isVisible());
}

// Reads back what writeCine stored: the frame is placed like the small clip, and a length above 0
// shows that the file holds frames.
TEST_F(ViewerVideo, TheScannersCinePlaysInTheVideoWindow)
{
    open({*cine}, CSize(1000, 730));
    viewer->SetLayout(1);
    ASSERT_NE(nullptr, video());
    EXPECT_EQ(CRect(420, 290, 580, 410), video()->GetWindowPlacementRect());
    EXPECT_EQ(MCI_MODE_PLAY, video()->SendMessage(MCIWNDM_GETMODE));
    EXPECT_GT(video()->SendMessage(MCIWNDM_GETLENGTH), 0);
}

} // namespace
