/*
 * Drives MciVideoWindow through window messages against a two-second clip made for each test. The
 * fixture installs a manual MediaClock as the default, so the tests move playing time with
 * advance(), while runQtUntil() waits for results that arrive through the event loop. MciOwner
 * collects the mode and position notices that the windows send it.
 */
#include "MediaClips.h"
#include "platform/ScratchFolder.h"
#include "platformgui/QtTestApp.h"

#include "platform/avi/MciVideoWindow.h"
#include "platform/gui/GuiMessages.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <vector>

using platform::avi::MciVideoWindow;
using platform::avi::MediaClock;

namespace {

// The owner of the MCI windows: it keeps their notifications.
class MciOwner : public CWnd {
public:
    std::vector<std::pair<UINT, LPARAM>> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Notices are recorded and still passed on to the base class.
        if (message == MCIWNDM_NOTIFYMODE || message == MCIWNDM_NOTIFYPOS)
            notices.emplace_back(message, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MciWindow : public ::testing::Test {
protected:
    MciWindow()
    {
        // Comes first, because Qt needs its application object before any window is made.
        qtTestApp();
        MediaClock::setDefault(clock);
        owner.CreateEx(0, L"Owner", L"", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
        clip = mediaclips::make(folder.path(), "two.avi", 2.0, 64, 48, false);
    }
    ~MciWindow() override
    {
        // The video windows go first, while their owner still exists.
        for (MciVideoWindow* window : windows)
            window->DestroyWindow();
        owner.DestroyWindow();
        // The default clock is shared by the whole process, so it is put back for the tests that
        // follow.
        MediaClock::setDefault(nullptr);
    }

    MciVideoWindow* make(DWORD flags)
    {
        MciVideoWindow* window = MciVideoWindow::create(&owner, WS_VISIBLE | flags, clip.string(), 5, 6);
        // A failed creation is not kept, so the destructor can use each entry without a null
        // check.
        if (window)
            windows.push_back(window);
        return window;
    }

    ScratchFolder folder;
    std::filesystem::path clip;
    std::shared_ptr<MediaClock> clock = MediaClock::manual();
    MciOwner owner;
    std::vector<MciVideoWindow*> windows;
};

TEST_F(MciWindow, OpensAtTheVideosSizeOrNotAtAll)
{
    MciVideoWindow* window = make(0);
    ASSERT_NE(nullptr, window);
    // Placed at 5, 6 with the clip's 64 by 48 pixels: right is 5 + 64 = 69 and bottom 6 + 48 = 54.
    EXPECT_EQ(CRect(5, 6, 69, 54), window->GetWindowPlacementRect());
    EXPECT_EQ(2000, window->SendMessage(MCIWNDM_GETLENGTH));
    EXPECT_EQ(MCI_MODE_STOP, window->SendMessage(MCIWNDM_GETMODE));
    EXPECT_EQ(nullptr, MciVideoWindow::create(&owner, 0, (folder.path() / "none.avi").string()));
}

TEST_F(MciWindow, TimesInFramesOrMillisecondsAndNothingElse)
{
    MciVideoWindow* window = make(0);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(0, window->SendMessage(MCIWNDM_SETTIMEFORMAT, 0, reinterpret_cast<LPARAM>(L"frames")));
    // 50 frames in two seconds make 25 a second, or 40 ms each, so frame 10 is read back below as
    // 400 ms.
    EXPECT_EQ(50, window->SendMessage(MCIWNDM_GETLENGTH));
    window->SendMessage(MCI_SEEK, 0, 10);
    EXPECT_EQ(10, window->SendMessage(MCIWNDM_GETPOSITION));
    EXPECT_EQ(MCIERR_BAD_TIME_FORMAT,
              window->SendMessage(MCIWNDM_SETTIMEFORMAT, 0, reinterpret_cast<LPARAM>(L"smpte 25")));
    // Changing the format alters the unit only; the position stays where the seek left it.
    EXPECT_EQ(0, window->SendMessage(MCIWNDM_SETTIMEFORMAT, 0, reinterpret_cast<LPARAM>(L"ms")));
    EXPECT_EQ(400, window->SendMessage(MCIWNDM_GETPOSITION));
    EXPECT_EQ(MCIERR_UNSUPPORTED_FUNCTION, window->SendMessage(MCIWNDM_SETSPEED, 0, 0));
    // The refused speed changes nothing: 1000 is normal speed in MCI terms.
    EXPECT_EQ(1000, window->SendMessage(MCIWNDM_GETSPEED));
}

TEST_F(MciWindow, NotifiesItsOwnerOnlyWhenAsked)
{
    MciVideoWindow* quiet = make(0);
    ASSERT_NE(nullptr, quiet);
    quiet->SendMessage(MCI_PLAY);
    quiet->SendMessage(MCI_PAUSE);
    EXPECT_TRUE(owner.notices.empty());

    MciVideoWindow* told = make(MCIWNDF_NOTIFYMODE | MCIWNDF_NOTIFYPOS);
    ASSERT_NE(nullptr, told);
    told->SendMessage(MCIWNDM_SETTIMERS, 50, 50);
    told->SendMessage(MCI_PLAY);
    // One step past the end of the clip, so no position between 0 and 2000 is there to be
    // reported.
    clock->advance(2.5);
    // The stop comes last, so once it is there the earlier notices have arrived too.
    ASSERT_TRUE(runQtUntil([&] {
        return !owner.notices.empty() && owner.notices.back() == std::make_pair(MCIWNDM_NOTIFYMODE, MCI_MODE_STOP);
    })) << "the end of the clip";
    const std::vector<std::pair<UINT, LPARAM>> expected{{MCIWNDM_NOTIFYMODE, MCI_MODE_PLAY},
                                                        {MCIWNDM_NOTIFYPOS, 0},
                                                        {MCIWNDM_NOTIFYPOS, 2000},
                                                        {MCIWNDM_NOTIFYMODE, MCI_MODE_STOP}};
    EXPECT_EQ(expected, owner.notices) << "each change once, the position at its end before the stop";
}

TEST_F(MciWindow, ARepeatingClipStartsAgainWithoutStopping)
{
    MciVideoWindow* window = make(MCIWNDF_NOTIFYMODE);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(0, window->SendMessage(MCIWNDM_SETREPEAT, 0, 1));
    EXPECT_EQ(1, window->SendMessage(MCIWNDM_GETREPEAT));
    EXPECT_EQ(0, window->SendMessage(MCIWNDM_REALIZE));
    EXPECT_EQ(0, window->SendMessage(MCIWNDM_CAN_EJECT));
    EXPECT_EQ(MCIERR_UNSUPPORTED_FUNCTION, window->SendMessage(MCIWNDM_EJECT));
    window->SendMessage(MCIWNDM_SETTIMERS, 20, 20);
    window->SendMessage(MCI_PLAY);
    clock->advance(2.5);
    // The player has to catch up with the clock first; otherwise the mode could still be that of
    // the first pass.
    ASSERT_TRUE(window->player().waitUntilCaughtUp(kvztest::kPatience));
    ASSERT_TRUE(runQtUntil([&] { return window->player().mode() == platform::avi::MediaPlayer::Mode::Playing; }));
    EXPECT_EQ(MCI_MODE_PLAY, window->SendMessage(MCIWNDM_GETMODE));
    // The half second beyond the end is not carried over: the new pass is near 0, not at 500.
    EXPECT_LT(window->SendMessage(MCIWNDM_GETPOSITION), 100) << "from the start again";
    for (const auto& notice : owner.notices)
        EXPECT_NE(std::make_pair(MCIWNDM_NOTIFYMODE, MCI_MODE_STOP), notice);
}

TEST_F(MciWindow, PicturesShowInTheWindow)
{
    MciVideoWindow* window = make(0);
    ASSERT_NE(nullptr, window);
    // The first picture arrives through the event loop, without MCI_PLAY having been sent.
    ASSERT_TRUE(runQtUntil([&] { return !window->picture().isNull(); }));
    EXPECT_EQ(64, window->picture().width());
    // The zoom is a percentage of the clip's size, so 50 makes 64 pixels 32.
    window->SendMessage(MCIWNDM_SETZOOM, 0, 50);
    EXPECT_EQ(32, window->GetWindowPlacementRect().Width());
}

} // namespace
