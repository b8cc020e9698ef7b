/*
 * Drives the status bar items through their static setters and checks the result as pixels, used
 * width, visibility and number of redraws. A test usually writes icon files and a setting, adds
 * the item to the factory, and calls updateVisibleState so that the item takes the setting in. The
 * setters take no item: they act on the live instance of their class, and do nothing when there is
 * none. The redraw counter and the folders come from the fixture, which resets them for each test.
 * Icons sit at the right edge of the rectangle, which fixes the columns that are probed.
 */
#include "StatusItemFixture.h"

#include "commonui/CStatusFtpTransfer.h"
#include "commonui/CStatusGps.h"
#include "commonui/CStatusNetwork.h"
#include "commonui/CStatusOA.h"
#include "commonui/CStatusRecording.h"
#include "commonui/CStatusStreaming.h"
#include "commonui/CStatusWireless.h"
// The status item takes the link's own message kinds: both headers together.
#include "platform/OaLinkRecords.h"

#include "Eventually.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// One opaque colour per icon file, so a single pixel tells which file was drawn.
constexpr QRgb kColours[] = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000, 0xFF550000};

class CountingItem : public IStatusItem {
public:
    explicit CountingItem(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    void issueUpdate() const override {}
    void updateVisibleState() override {}
    bool isVisible() const override { return false; }
    int drawIcon(const CRect&, Gdiplus::Graphics&) const override { return 0; }
    void login() override { m_log.push_back(m_id); }

private:
    std::vector<int>& m_log;
    int m_id;
};

} // namespace

TEST_F(StatusItems, FactoryKeepsOrderAndLogsEveryItemInOnce)
{
    std::vector<int> logins;
    for (int id = 1; id <= 3; ++id)
        CStatusFactory::addItem(std::make_unique<CountingItem>(logins, id));
    CStatusFactory::login();
    EXPECT_EQ(logins, (std::vector<int>{1, 2, 3}));
    CStatusFactory::destroyInstance();
    EXPECT_TRUE(CStatusFactory::getItems().empty());
}

TEST_F(StatusItems, WirelessIconFollowsStrengthAndConnection)
{
    // The files are numbered from 1, so level n is drawn in kColours[n - 1].
    for (int level = 0; level < 5; ++level)
        icon("wireless" + std::to_string(level + 1) + ".png", 8, 8, kColours[level]);
    setting(L"WirelessStrength", 1);
    IStatusItem& item = add<CStatusWireless>();
    item.updateVisibleState();
    CStatusWireless::setAvailable(true);
    CStatusWireless::setConnected(true);
    Gdiplus::Bitmap target(20, 8);
    // The values sit on the edges of steps of 20: 19 is still level 1 and 20 is level 2, 79 is
    // level 4 and 80 is level 5. At 100 the same steps would give 6, but the level stays at 5, the
    // last icon there is.
    const struct {
        int strength;
        int level;
    } cases[] = {{19, 1}, {20, 2}, {59, 3}, {79, 4}, {80, 5}, {100, 5}};
    for (const auto& c : cases) {
        CStatusWireless::setStrength(c.strength);
        // The icon is 8 wide in a rectangle of 20, so it covers columns 12 to 19 and the probe at
        // 15 falls inside it.
        EXPECT_EQ(draw(item, target, CRect(0, 0, 20, 8)), 8);
        EXPECT_EQ(at(target, 15, 4), kColours[c.level - 1]) << c.strength;
    }
    // The strength is still 100 from the last case, yet without a connection the lowest icon is
    // drawn.
    CStatusWireless::setConnected(false);
    draw(item, target, CRect(0, 0, 20, 8));
    EXPECT_EQ(at(target, 15, 4), kColours[0]);
}

TEST_F(StatusItems, OpticalLaserStatusTakesOnlyTheStatusReport)
{
    icon("oa_ready.png", 6, 6, kColours[0]);
    icon("oa_firing.png", 6, 6, kColours[1]);
    setting(L"OALaserStatus", 1);
    IStatusItem& item = add<CStatusOA>();
    item.updateVisibleState();
    Gdiplus::Bitmap target(10, 6);
    // A message kind the item does not take: the state stays 0, no redraw is asked for and nothing
    // is drawn.
    CStatusOA::setState(oaStatusMsg(95), L"ready");
    EXPECT_EQ(CStatusOA::getState(), 0);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(draw(item, target, CRect(0, 0, 10, 6)), 0);

    CStatusOA::setState(OA_STATUS_STATE_TEXT, L"ready");
    // The laser text must not replace the state text, so the icon below is still the one for
    // "ready".
    CStatusOA::setState(OA_STATUS_LASER_TEXT, L"firing");
    draw(item, target, CRect(0, 0, 10, 6));
    EXPECT_EQ(at(target, 8, 3), kColours[0]);
    CStatusOA::setState(OA_STATUS_STATE_TEXT, L"firing");
    EXPECT_EQ(draw(item, target, CRect(0, 0, 10, 6)), 6);
    EXPECT_EQ(at(target, 8, 3), kColours[1]);
    // One redraw for each of the two state texts; the laser text in between added none.
    EXPECT_EQ(redraws, 2);
    // A status text never leads out of the icon store.
    icon("../oa_up.png", 6, 6, kColours[2]);
    // The folder oa_x has to exist for the path to resolve at all. With the "oa_" prefix the text
    // below becomes status/oa_x/../../oa_up.png, which is the icon just written one level above
    // the status folder. Without the folder, opening the file would fail anyway and the check
    // would prove nothing.
    std::filesystem::create_directories(scratch.path() / "icons" / "status" / "oa_x");
    CStatusOA::setState(OA_STATUS_STATE_TEXT, L"x/../../oa_up");
    EXPECT_EQ(draw(item, target, CRect(0, 0, 10, 6)), 0);
}

TEST_F(StatusItems, ComparingAndNonComparingSetters)
{
    add<CStatusFtpTransfer>();
    add<CStatusWireless>();
    add<CStatusNetwork>();
    CStatusFtpTransfer::setState(true);
    CStatusFtpTransfer::setState(true);
    // The FTP setter asks for a redraw on each call, even when the value stays the same.
    EXPECT_EQ(redraws, 2);
    CStatusNetwork::setState(false);
    EXPECT_EQ(redraws, 3);
    CStatusWireless::setConnected(true);
    CStatusWireless::setConnected(true);
    // The wireless setter compares first: two equal calls add one redraw, taking the count from 3
    // to 4.
    EXPECT_EQ(redraws, 4);
    EXPECT_TRUE(CStatusFtpTransfer::isTransferring());
    EXPECT_TRUE(CStatusWireless::isConnected());
}

TEST_F(StatusItems, RecordingBlinksOnlyWhileRecording)
{
    setting(L"CineRecording", 1);
    IStatusItem& item = add<CStatusRecording>();
    item.updateVisibleState();
    // A blink request before recording starts is dropped and not kept for later.
    CStatusRecording::setBlink(true);
    EXPECT_FALSE(CStatusRecording::isBlinking());

    CStatusRecording::setState(true);
    CStatusRecording::setBlink(true);
    EXPECT_TRUE(CStatusRecording::isBlinking());
    EXPECT_TRUE(item.isVisible());
    // Stopping also clears the blink flag and hides the item at once, with no updateVisibleState
    // in between.
    CStatusRecording::setState(false);
    EXPECT_FALSE(CStatusRecording::isBlinking());
    EXPECT_FALSE(item.isVisible());
    // No blink arrives after the stop.
    const int before = redraws;
    // The wait gives a blink timer that was still running time to fire, which would raise the
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(redraws, before);
}

TEST_F(StatusItems, RecordingIconIsDrawnOnlyInTheLitBlinkPhase)
{
    icon("cineiRecord.png", 6, 6, kColours[2]);
    setting(L"CineRecording", 1);
    IStatusItem& item = add<CStatusRecording>();
    item.updateVisibleState();
    CStatusRecording::setState(true);
    Gdiplus::Bitmap target(6, 6);
    EXPECT_EQ(draw(item, target, CRect(0, 0, 6, 6)), 6);
    EXPECT_EQ(at(target, 3, 3), kColours[2]);
    CStatusRecording::setBlink(true);
    // In the dark phase the item still reports its width of 6 while leaving the pixels
    // transparent, so items drawn beside it would not shift as it blinks.
    EXPECT_EQ(draw(item, target, CRect(0, 0, 6, 6)), 6);
    EXPECT_EQ(qAlpha(at(target, 3, 3)), 0);
    // Switches the phase by hand, so the test need not wait for the timer.
    CStatusRecording::Blink();
    draw(item, target, CRect(0, 0, 6, 6));
    EXPECT_EQ(at(target, 3, 3), kColours[2]);
}

TEST_F(StatusItems, StreamingIcons)
{
    icon("streamingon.png", 5, 4, kColours[0]);
    icon("streamingdisk.png", 7, 4, kColours[1]);
    setting(L"Streaming", 1);
    IStatusItem& item = add<CStatusStreaming>();
    item.updateVisibleState();
    CStatusStreaming::setState(CStatusStreaming::eStreaming);
    CStatusStreaming::setNestavorStreamingState(true);
    Gdiplus::Bitmap target(20, 4);
    // Both streaming states are on, so the 5 wide icon is drawn twice: columns 15 to 19 and 10 to
    // 14. Column 9 is the first one left untouched.
    EXPECT_EQ(draw(item, target, CRect(0, 0, 20, 4)), 10);
    EXPECT_EQ(at(target, 17, 2), kColours[0]);
    EXPECT_EQ(at(target, 12, 2), kColours[0]);
    EXPECT_EQ(qAlpha(at(target, 9, 2)), 0);

    // With the setting off, the disk states must still show the item; the setting does not govern
    // them.
    setting(L"Streaming", 0);
    item.updateVisibleState();
    for (auto state : {CStatusStreaming::eStreamingDisk, CStatusStreaming::eStreamingDisk2}) {
        CStatusStreaming::setState(state);
        item.updateVisibleState();
        EXPECT_TRUE(item.isVisible());
        // Only the disk icon is drawn, 7 wide, although the second streaming state set above is
        // still on.
        EXPECT_EQ(draw(item, target, CRect(0, 0, 20, 4)), 7);
        EXPECT_EQ(at(target, 15, 2), kColours[1]);
    }
    // The disk states blink by themselves.
    const int before = redraws;
    // Polls until a redraw arrives, so the test does not depend on the exact blink period.
    EXPECT_TRUE(kvztest::eventually([&] { return redraws > before; }));
    CStatusStreaming::setState(CStatusStreaming::eNotStreaming);
    item.updateVisibleState();
    EXPECT_FALSE(item.isVisible());
}

TEST_F(StatusItems, IconPlacementAtTheRightEdgeCentredVertically)
{
    icon("ftpconnectionon.png", 4, 12, kColours[3]);
    setting(L"FTPTransfer", 1);
    IStatusItem& item = add<CStatusFtpTransfer>();
    item.updateVisibleState();
    CStatusFtpTransfer::setState(true);
    // The bitmap is larger than the rectangle, so drawing past its right or lower edge would be
    // seen.
    Gdiplus::Bitmap target(30, 20);
    // Taller than the rectangle: a negative top, centred on it.
    EXPECT_EQ(draw(item, target, CRect(0, 0, 25, 8)), 4);
    // Left is 25 - 4 = 21 and top is (8 - 12) / 2 = -2, so the icon covers columns 21 to 24 and
    // rows -2 to 9. Rows 0 to 9 are visible, and the icon is not clipped to the rectangle's height
    // of 8.
    EXPECT_EQ(at(target, 21, 0), kColours[3]);
    EXPECT_EQ(at(target, 24, 9), kColours[3]);
    EXPECT_EQ(qAlpha(at(target, 24, 10)), 0);
    EXPECT_EQ(qAlpha(at(target, 25, 5)), 0);
    EXPECT_EQ(qAlpha(at(target, 20, 5)), 0);
    // A missing icon draws nothing.
    std::filesystem::remove(scratch.path() / "icons" / "status" / "ftpconnectionon.png");
    // The same item drew this icon a moment ago, so a zero here also shows that the image is not
    // served from a copy kept in memory.
    EXPECT_EQ(draw(item, target, CRect(0, 0, 25, 8)), 0);
}

TEST_F(StatusItems, SettingChangeShowsAtTheNextRedraw)
{
    IStatusItem& network = add<CStatusNetwork>();
    IStatusItem& gps = add<CStatusGps>();
    network.updateVisibleState();
    EXPECT_FALSE(network.isVisible());
    setting(L"NetworkConnection", 1);
    // Writing the setting alone changes nothing; the item takes it in at updateVisibleState.
    EXPECT_FALSE(network.isVisible());
    network.updateVisibleState();
    EXPECT_TRUE(network.isVisible());
    // The GPS item needs neither a setting nor updateVisibleState here: its state alone makes it
    // visible.
    CStatusGps::setState(true);
    EXPECT_TRUE(gps.isVisible());
}

TEST_F(StatusItems, WithoutALiveInstanceEveryCallDoesNothing)
{
    CStatusFtpTransfer::setState(true);
    CStatusGps::setState(true);
    CStatusNetwork::setState(true);
    CStatusOA::setState(OA_STATUS_STATE_TEXT, L"ready");
    CStatusRecording::setState(true);
    CStatusRecording::setBlink(true);
    CStatusStreaming::setState(CStatusStreaming::eStreamingDisk);
    CStatusStreaming::setNestavorStreamingState(true);
    CStatusWireless::setConnected(true);
    CStatusWireless::setStrength(50);
    CStatusWireless::update();
    // Nothing was added to the factory, so none of the setters above may ask for a redraw, and the
    // getters below answer their defaults.
    EXPECT_EQ(redraws, 0);
    EXPECT_FALSE(CStatusFtpTransfer::getState());
    EXPECT_FALSE(CStatusNetwork::isConnected());
    EXPECT_EQ(CStatusOA::getState(), 0);
    EXPECT_FALSE(CStatusRecording::isRecording());
    EXPECT_FALSE(CStatusRecording::isBlinking());
    EXPECT_FALSE(CStatusStreaming::isStreaming());
    EXPECT_FALSE(CStatusWireless::isConnected());

    // An older item going away leaves the newer one live.
    auto older = CStatusNetwork::createInstance();
    auto newer = CStatusNetwork::createInstance();
    // The newer item took over as the live instance when it was created. The older one's
    // destructor must not clear that, or the setter below would find no instance.
    older.reset();
    CStatusNetwork::setState(true);
    EXPECT_TRUE(CStatusNetwork::isConnected());
}
