/*
 * Tests a touch page that shows, scaled, the part of the main window that the focus zone covers.
 * The fixture puts a patterned window in place of the rig's main window and publishes its
 * containers and modes through static pointers of CZone; a test then lays out the zone, makes a
 * page and calls Show. Showing looks up the zone and starts a worker thread whose copies the test
 * waits for while running Qt. Hiding pauses that worker and destroying the page ends it.
 */
#include "PatternMainWindow.h"
#include "TouchPageRig.h"
#include "zones/ZoneCollectionFixture.h"

#include "Zones/CZone.h"
#include "Zones/CZoneCollection.h"
#include "console/TouchPanelUSImage.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/MainWindowPicture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

namespace {

class ImageMirrorPageTest : public TouchPageRig {
protected:
    ImageMirrorPageTest()
    {
        AfxSetMainWnd(&pattern);
        containers[0] = &pattern;
        CZone::m_containers = &containers;
        CZone::m_modevariables = &modes;
        // Pages get the zones through the parameters, so this is set before applyParams() and
        // before a test makes its first page.
        params.zoneCollection = &zones;
        applyParams();
    }
    ~ImageMirrorPageTest() override
    {
        // Pages go first, while the zones and the pattern window still exist. The static pointers
        // lead to members of this fixture and are cleared before those members die.
        m_panels.clear();
        zones.RemoveAll();
        CZone::m_containers = nullptr;
        CZone::m_modevariables = nullptr;
        AfxSetMainWnd(&mainWindow);
    }
    void layOutFocusZone()
    {
        presets.settings("zones.xml",
                         "<zones>" + zones_test::textEntry("focus", "Focus", 0, CRect(0, 0, 640, 480)) + "</zones>");
        zones.Initialize();
        zones.Create();
        CZone* focus = zones.FindName(L"Focus");
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(focus, nullptr);
        // At (10, 20) of the main window, hidden so that the main window's
        // own pixels show where it lies.
        focus->MoveWindow(10, 20, 640, 480);
        focus->ShowWindow(SW_HIDE);
    }
    CTouchPanelUSImage& mirrorPage(int width, int height)
    {
        return page<CTouchPanelUSImage>(R"(<Panel name="mirror" type="7"><Rect width=")" + std::to_string(width) +
                                        R"(" height=")" + std::to_string(height) + R"("/></Panel>)");
    }
    static QRgb shown(CTouchPanelUSImage& page, int x, int y)
    {
        // The worker fills this buffer, so the pixel is read under the page's lock. The mask drops
        // alpha and leaves the three colours to compare.
        std::lock_guard lock(page.bufferMutex());
        return page.backBuffer().pixel(x, y) & 0xFFFFFF;
    }

    PatternMainWindow pattern;
    std::map<int, CWnd*> containers;
    CZoneCollection zones;
};

} // namespace

TEST_F(ImageMirrorPageTest, TheDestinationKeepsTheSourcesAspect)
{
    const CRect source(0, 0, 640, 480);
    EXPECT_EQ(CTouchPanelUSImage::Destination(CRect(0, 0, 400, 300), source), CRect(0, 0, 400, 300));
    // The height is filled and the width follows: 400 * 640 / 480 = 533, wider than the page's
    // 300. The empty source below has no ratio and gives back the page's own rectangle.
    EXPECT_EQ(CTouchPanelUSImage::Destination(CRect(0, 0, 300, 400), source), CRect(0, 0, 533, 400));
    EXPECT_EQ(CTouchPanelUSImage::Destination(CRect(0, 0, 400, 400), source), CRect(0, 0, 533, 400));
    EXPECT_EQ(CTouchPanelUSImage::Destination(CRect(0, 0, 400, 300), CRect(0, 0, 0, 0)), CRect(0, 0, 400, 300));
}

TEST_F(ImageMirrorPageTest, TheFocusZonesPartOfTheMainWindowShowsScaledOnThePage)
{
    layOutFocusZone();
    CTouchPanelUSImage& mirror = mirrorPage(400, 300);
    mirror.Show(1, true, nullptr, false);
    ASSERT_NE(mirror.GetMirrorThread(), nullptr);
    POINT corner{10, 20};
    pattern.ClientToScreen(&corner);
    EXPECT_EQ(mirror.GetSourceRect(), CRect(corner.x, corner.y, corner.x + 640, corner.y + 480));
    // The screen rectangle is used as the main window's client one; 640 x
    // 480 into 400 x 300 is 1.6 source pixels a page pixel.
    const CRect source = mirror.GetSourceRect();
    // Page point (100, 100) maps to source offset (160, 160) and (20, 60) to (32, 96). The points
    // used scale without a remainder, so the tolerance of 3 is needed for colour only.
    const auto copied = [&](int x, int y) {
        const QRgb want = PatternMainWindow::colourAt(source.left + x * 16 / 10, source.top + y * 16 / 10);
        return near(shown(mirror, x, y), qRed(want), qGreen(want), qBlue(want), 3);
    };
    EXPECT_TRUE(runQtUntil([&] { return copied(100, 100) && copied(20, 60) && copied(140, 40); }));
}

TEST_F(ImageMirrorPageTest, WithoutAFocusZoneNoThreadStarts)
{
    CTouchPanelUSImage& mirror = mirrorPage(400, 300);
    mirror.Show(1, true, nullptr, false);
    EXPECT_EQ(mirror.GetMirrorThread(), nullptr);
    EXPECT_EQ(MainWindowPicture::Watchers(), 0);
    // The next showing looks again.
    layOutFocusZone();
    // The page counts as shown already, so it is hidden first to make the next call a new showing.
    mirror.Show(0, true, nullptr, false);
    mirror.Show(1, true, nullptr, false);
    EXPECT_NE(mirror.GetMirrorThread(), nullptr);
}

TEST_F(ImageMirrorPageTest, HidingPausesShowingResumesTheOneThreadAndDestroyingJoinsIt)
{
    layOutFocusZone();
    CTouchPanelUSImage& mirror = mirrorPage(300, 400);
    mirror.Show(1, true, nullptr, false);
    ASSERT_NE(mirror.GetMirrorThread(), nullptr);
    const std::thread::id worker = mirror.GetMirrorThread()->GetId();
    for (int i = 0; i < 10; ++i) {
        mirror.Show(0, true, nullptr, false);
        EXPECT_TRUE(mirror.GetMirrorThread()->IsPaused());
        EXPECT_EQ(MainWindowPicture::Watchers(), 0);
        mirror.Show(1, true, nullptr, false);
        EXPECT_FALSE(mirror.GetMirrorThread()->IsPaused());
        // One watcher after each of the ten rounds shows that repeated showings do not pile up
        // registrations.
        EXPECT_EQ(MainWindowPicture::Watchers(), 1);
        EXPECT_EQ(mirror.GetMirrorThread()->GetId(), worker);
    }
    EXPECT_TRUE(runQtUntil([&] { return mirror.GetMirrorThread()->GetCopies() > 0; }));
    mirror.DestroyWindow();
    EXPECT_EQ(mirror.GetMirrorThread(), nullptr);
    EXPECT_EQ(MainWindowPicture::Watchers(), 0);
}
