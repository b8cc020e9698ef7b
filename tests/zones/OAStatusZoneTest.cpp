/*
 * Sends events through the simulated link to CZoneOAStatus and checks the lines it holds, the
 * pixels it draws and what its signal delivers. A status or text event leaves the controller's
 * thread, waits in the zone's window as a posted message and changes a line once the queue is
 * drained, so tests call settle() between sending and checking. System information goes straight
 * to the connected slots on the controller's thread and needs waitIdle() alone. The link is one
 * shared instance, reset before and after each test. The last test runs zones against two more
 * threads while they are made and destroyed.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneOAStatus.h"
#include "Zones/CZoneOATechInfo.h"
#include "commonui/CStatusFactory.h"
#include "commonui/CStatusOA.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CValue.h"
#include "platform/gui/CFont.h"
#include "platformgui/DrawingProbe.h"
#include "simulators/OaLinkSimulated.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using zones_test::ImageZoneTest;
using zones_test::standardVariables;
using zones_test::zoneEntry;

namespace {

// Used for both background variables, so the gradient has equal ends, and far enough from yellow
// that text pixels can be counted.
constexpr COLORREF kStatusBackground = RGB(20, 30, 40);
constexpr COLORREF kStatusBorder = RGB(200, 10, 10);

class OAStatusZoneTest : public ImageZoneTest {
protected:
    void SetUp() override
    {
        ImageZoneTest::SetUp();
        link()->resetSimulation();
        enableModes();
    }
    // The zones go first, since they hold the link's callback; only then are the link and the
    // status factory taken down.
    void TearDown() override
    {
        zones.clear();
        link()->resetSimulation();
        CStatusFactory::destroyInstance();
        ImageZoneTest::TearDown();
    }
    static COALinkSimulated* link() { return COALinkSimulated::instance(); }

    // One more status zone entry, 200 x 120, with its text variables.
    std::size_t describe()
    {
        load(zoneEntry(R"(id="s" name="Laser" type="OAStatus" container="0")",
                       standardVariables() + R"(<variable id="Bkg Color" type="color"/>
<variable id="Bkg Color 2" type="color"/>
<variable id="Border Color" type="color"/>
<variable id="Border Color 2" type="color"/>
<variable id="Border style" type="integer" value="0"/>
<variable id="Draw Text" type="boolean" value="true"/>
)"));
        // The new entry is the last one. A test that calls this twice gets 0 and then 1, and both
        // entries stay usable.
        const std::size_t index = entries.size() - 1;
        setRect(index, CRect(0, 0, 200, 120));
        for (const char* id : {"Bkg Color", "Bkg Color 2"})
            setColor(index, id, kStatusBackground);
        for (const char* id : {"Border Color", "Border Color 2"})
            setColor(index, id, kStatusBorder);
        return index;
    }
    // The zone belongs to the fixture's zones container. The returned pointer is dead once the
    // test clears, erases or pops that element.
    CZoneOAStatus* status()
    {
        auto* zone = make<CZoneOAStatus>(describe());
        zone->Update(true);
        return zone;
    }
    // Everything the controller sent has reached the zones' windows.
    void settle()
    {
        // The order matters: waitIdle() lets the controller finish posting, and only then does the
        // drain handle what was posted. The other way round, an event could be posted after the
        // drain and the check would still read the old text.
        link()->waitIdle();
        EXPECT_TRUE(sets->drain());
    }
    static std::vector<std::wstring> drawn(CZoneOAStatus* zone)
    {
        // GetDrawnLines() tells what the last Draw() put out, so the zone has to draw before it is
        // asked.
        DrawingProbe probe(200, 120);
        zone->Draw(&probe.dc);
        return zone->GetDrawnLines();
    }
    static oaImageInfo readings(float energyShort, float energyLong, float temperature, float frameRate)
    {
        oaImageInfo info;
        info.energyShort = energyShort;
        info.energyLong = energyLong;
        info.temperature = temperature;
        info.frameRate = frameRate;
        return info;
    }
    // The arguments bring their own spaces: L" 37 " for the temperature gives the label, " 37 "
    // and then the degree unit. An unknown reading is passed as L" ? ".
    static std::vector<std::wstring> laserLines(const wchar_t* a, const wchar_t* b, const wchar_t* c,
                                                const wchar_t* d)
    {
        return {GetStr("oa.laser.energyshort").str() + a + L"mJ", GetStr("oa.laser.energylong").str() + b + L"mJ",
                GetStr("oa.laser.temperature").str() + c + CValue::StringFromUnit(CValue::UNIT_DEGC),
                GetStr("oa.laser.framerate").str() + d + L"FPS"};
    }
};

} // namespace

TEST_F(OAStatusZoneTest, StatusCodesSetTheirTexts)
{
    CZoneOAStatus* zone = status();
    EXPECT_EQ(zone->GetTitleText(), L"Laser Status");
    EXPECT_EQ(zone->GetStatusText(), L"System Status");
    // Each text differs from the one before it, and the first differs from the starting "System
    // Status", so an event that got lost would show up as the previous row's text.
    const std::pair<oaStatusMsg, const wchar_t*> table[] = {
        {OA_STATUS_INITIALIZING, L"Initializing"}, {OA_STATUS_CONNECTED, L"Connected"},
        {OA_STATUS_RUNNING, L"Running"},           {OA_STATUS_STOPPED, L"Stopped"},
        {OA_STATUS_DISCONNECTED, L"Disconnected"}, {OA_STATUS_ERROR, L"Error"},
        {OA_STATUS_UNDEFINED, L"undefined"},
    };
    for (const auto& [code, text] : table) {
        link()->sendStatus(code);
        settle();
        EXPECT_EQ(zone->GetStatusText(), text) << code;
        EXPECT_EQ(zone->GetTitleText(), L"Laser Status") << code;
    }
    // A status code with a text sets its line just the same.
    link()->sendStatusText(OA_STATUS_RUNNING, "ignored");
    settle();
    EXPECT_EQ(zone->GetStatusText(), L"Running");
}

TEST_F(OAStatusZoneTest, TextCodesReachTheTitleAndTheStatusBar)
{
    // The item is in the factory before the first text is sent, because its state is what the
    // check below reads.
    CStatusFactory::addItem(CStatusOA::createInstance());
    CZoneOAStatus* zone = status();
    link()->sendStatusText(OA_STATUS_STATE_TEXT, "ready");
    link()->sendStatusText(OA_STATUS_TRIGGER, "1");
    settle();
    // The trigger was sent last, yet the state is still that of the state text. Neither of the two
    // codes touches the zone's own lines.
    EXPECT_EQ(CStatusOA::getState(), OA_STATUS_STATE_TEXT);
    EXPECT_EQ(zone->GetTitleText(), L"Laser Status");
    EXPECT_EQ(zone->GetStatusText(), L"System Status");

    // Windows-1252: 0xB0 is the degree sign.
    link()->sendStatusText(OA_STATUS_LASER_TEXT, "Laser \xB0" "A");
    settle();
    EXPECT_EQ(zone->GetTitleText(), L"Laser \u00B0A");
    // Without a text the title stays.
    link()->sendStatus(OA_STATUS_LASER_TEXT);
    settle();
    EXPECT_EQ(zone->GetTitleText(), L"Laser \u00B0A");

    // An unlisted code empties both lines; the next status fills only its own.
    link()->sendStatus(oaStatusMsg(0x11));
    settle();
    EXPECT_EQ(zone->GetTitleText(), L"");
    EXPECT_EQ(zone->GetStatusText(), L"");
    link()->sendStatus(OA_STATUS_RUNNING);
    settle();
    EXPECT_EQ(zone->GetTitleText(), L"");
    EXPECT_EQ(zone->GetStatusText(), L"Running");
}

TEST_F(OAStatusZoneTest, SystemInformationReachesEverySlotOnTheControllersThread)
{
    CZoneOAStatus* zone = status();
    // The slots run on the controller's thread while the checks run on this one, so both vectors
    // are touched only under this lock.
    std::mutex lock;
    std::vector<std::thread::id> threads;
    std::vector<float> temperatures;
    const auto slot = [&](const oaSystemInfo* info) {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::this_thread::get_id());
        temperatures.push_back(info->temperature);
    };
    boost::signals2::connection first = zone->ListenToLaserSystemInfoSignal(slot);
    boost::signals2::connection second = zone->ListenToLaserSystemInfoSignal(slot);
    COALinkSimulated::SystemInfo info;
    info.temperature = 31.5f;
    link()->sendSystemInfo(info);
    // Without its record the event reaches no slot.
    link()->sendStatus(OA_STATUS_LASER_SYSINFO);
    // No drain is needed: the slots are called by the controller itself and not through the
    // window's queue.
    link()->waitIdle();
    {
        // The guard ends with this block. Held any longer, it would block the slot on the
        // controller's thread while this thread sits in waitIdle(), and neither would go on.
        std::lock_guard<std::mutex> guard(lock);
        // One record times two slots makes two entries; the event sent without a record adds none.
        // It has to be an ASSERT because the next lines index the vectors.
        ASSERT_EQ(threads.size(), 2u);
        EXPECT_EQ(threads[0], threads[1]);
        EXPECT_NE(threads[0], std::this_thread::get_id());
        EXPECT_EQ(temperatures, (std::vector<float>{31.5f, 31.5f}));
    }
    // A disconnected slot hears no more.
    first.disconnect();
    link()->sendSystemInfo(info);
    link()->waitIdle();
    std::lock_guard<std::mutex> guard(lock);
    // The second record reached only the slot that is still connected: 2 + 1 = 3.
    EXPECT_EQ(threads.size(), 3u);
    // The slot refers to this test's local variables, so it is disconnected before they go out of
    // scope.
    second.disconnect();
}

TEST_F(OAStatusZoneTest, TheLaserLinesShowInTheOpticalModesOnly)
{
    CZoneOAStatus* zone = status();
    setMode(23);
    std::vector<std::wstring> lines = drawn(zone);
    // Title and status, then four laser lines. Before any reading has arrived, each of the four
    // shows a question mark.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], L"Laser Status");
    EXPECT_EQ(lines[1], L"System Status");
    EXPECT_EQ(std::vector<std::wstring>(lines.begin() + 2, lines.end()), laserLines(L" ? ", L" ? ", L" ? ", L" ? "));

    // From another thread; the repaint is asked for on the zone's own.
    std::thread([zone] { zone->slotOALaserStatusInfo(readings(-0.4f, -0.5f, 36.5f, 10.0f)); }).join();
    settle();
    // -0.4 shows as 0, while -0.5 already counts as unknown and shows as a question mark; 36.5
    // shows as 37. That fits rounding halves away from zero and then refusing a negative result.
    for (int mode : {23, 25}) {
        setMode(mode);
        lines = drawn(zone);
        ASSERT_EQ(lines.size(), 6u) << mode;
        EXPECT_EQ(std::vector<std::wstring>(lines.begin() + 2, lines.end()),
                  laserLines(L" 0 ", L" ? ", L" 37 ", L" 10 "))
            << mode;
    }
    // The readings given above are still held by the zone; outside the optical modes their lines
    // are left out and only title and status remain.
    for (int mode : {26, 0}) {
        setMode(mode);
        EXPECT_EQ(drawn(zone).size(), 2u) << mode;
    }
}

TEST_F(OAStatusZoneTest, TheDrawingIsTheGradientTheYellowLinesAndTheBorder)
{
    CZoneOAStatus* zone = status();
    setMode(23);
    zone->slotOALaserStatusInfo(readings(1.0f, 2.0f, 3.0f, 4.0f));
    // No border, bit 0 alone and all four bits. Bit 0 also decides where the text starts.
    for (int border : {0, 1, 15}) {
        setInt(0, "Border style", border);
        zone->Update(false);
        DrawingProbe actual(200, 120);
        zone->Draw(&actual.dc);

        // The same picture drawn by hand: lines at the title's and the
        // status's heights, then every second status height below.
        DrawingProbe expected(200, 120);
        const CRect client(0, 0, 200, 120);
        utilsOrvena::DrawGradient(&expected.dc, client, kStatusBackground, kStatusBackground);
        CFont font;
        // The size is in tenths of a point, so 110 is 11 points. The font has to be selected
        // before the heights are measured below.
        font.CreatePointFont(110, L"Arial Bold");
        expected.dc.SelectObject(&font);
        expected.dc.SetBkMode(TRANSPARENT);
        expected.dc.SetTextColor(RGB(255, 255, 0));
        const int t = expected.dc.GetTextExtent(L"Laser Status").cy;
        const int s = expected.dc.GetTextExtent(L"System Status").cy;
        // With bit 0 of the style set, the text moves 2 pixels in: x is 0 for style 0 and 2 for
        // styles 1 and 15.
        const int x = (border & 1) ? 2 : 0;
        expected.dc.TextOut(x, (120 - t) / 2, L"Laser Status");
        expected.dc.TextOut(x, (120 + s) / 2, L"System Status");
        const std::vector<std::wstring> lines = laserLines(L" 1 ", L" 2 ", L" 3 ", L" 4 ");
        // The expression comes to (2 + i) * s below the middle. With s = 16 the lines start at 92,
        // 108, 124 and 140, so the last two would lie below the 120 pixel zone.
        for (int i = 0; i < 4; ++i)
            expected.dc.TextOut(x, (120 + (4 + 2 * i) * s) / 2, lines[i]);
        // The font is destroyed before the probe, being declared after it, so it is taken out of
        // the device context first; GDI does not delete a font that is still selected.
        expected.dc.SelectObject(static_cast<CFont*>(nullptr));
        utilsOrvena::DrawBorder(&expected.dc, client, border, kStatusBorder, kStatusBorder);
        EXPECT_TRUE(actual.sameAs(expected)) << border;
        // Two pictures without text would compare equal as well; this makes sure the yellow lines
        // were really drawn.
        EXPECT_GT(actual.count(RGB(255, 255, 0)), 0) << border;
    }

    // Without texts: the gradient and the border only.
    setBool(0, "Draw Text", false);
    setInt(0, "Border style", 15);
    zone->Update(false);
    DrawingProbe bare(200, 120);
    zone->Draw(&bare.dc);
    // The earlier drawings had six lines, so this also shows that a drawing without texts clears
    // the list.
    EXPECT_TRUE(zone->GetDrawnLines().empty());
    DrawingProbe frame(200, 120);
    utilsOrvena::DrawGradient(&frame.dc, CRect(0, 0, 200, 120), kStatusBackground, kStatusBackground);
    utilsOrvena::DrawBorder(&frame.dc, CRect(0, 0, 200, 120), 15, kStatusBorder, kStatusBorder);
    EXPECT_TRUE(bare.sameAs(frame));
}

TEST_F(OAStatusZoneTest, TheNewestZoneHoldsTheCallbackAndKeepsIt)
{
    CZoneOAStatus* older = status();
    CZoneOAStatus* newer = status();
    link()->sendStatus(OA_STATUS_RUNNING);
    settle();
    // Making the second zone moved the callback over to it, so the older one keeps its first text.
    EXPECT_EQ(older->GetStatusText(), L"System Status");
    EXPECT_EQ(newer->GetStatusText(), L"Running");
    // Destroying the older zone leaves the newer one registered.
    zones.erase(zones.begin());
    link()->sendStatus(OA_STATUS_STOPPED);
    settle();
    EXPECT_EQ(newer->GetStatusText(), L"Stopped");
    // A zone without a window ignores what arrives.
    load(zoneEntry(R"(id="w" name="Windowless" type="OAStatus" container="0")", standardVariables()));
    // Passing false makes the zone without a window. It still takes the callback over from the
    // newer zone.
    auto* windowless = make<CZoneOAStatus>(entries.size() - 1, false);
    link()->sendStatusText(OA_STATUS_LASER_TEXT, "lost");
    settle();
    EXPECT_EQ(windowless->GetTitleText(), L"Laser Status");
    // The newer zone's title is unchanged too: the text was dropped and not handed back to the
    // zone registered before.
    EXPECT_EQ(newer->GetTitleText(), L"Laser Status");
}

TEST_F(OAStatusZoneTest, TextsWaitingForAWindowThatGoesAreFreed)
{
    CZoneOAStatus* zone = status();
    // Posted, not yet handled: the window goes first, and the texts it held
    // are freed with it (the leak checker of the sanitizer build tells).
    for (int i = 0; i < 3; ++i)
        link()->sendStatusText(OA_STATUS_LASER_TEXT, "pending");
    // Only waitIdle(), not settle(): a drain would handle the three messages, and none would be
    // left waiting when the window goes.
    link()->waitIdle();
    EXPECT_EQ(zone->GetTitleText(), L"Laser Status");
    zones.clear();
    // Nothing reaches the gone zone; a new one takes over.
    CZoneOAStatus* next = status();
    link()->sendStatusText(OA_STATUS_LASER_TEXT, "next");
    settle();
    EXPECT_EQ(next->GetTitleText(), L"next");
}

TEST_F(OAStatusZoneTest, EventsFromOtherThreadsMeetZonesThatComeAndGo)
{
    load(zoneEntry(R"(id="t" name="Tech" type="OA Tech Info" container="0")", standardVariables()));
    // Made first, so it stays at the front of the zones. The pop_back() in each round takes the
    // status zone off the end, and this pointer remains valid for the slots that use it.
    auto* tech = make<CZoneOATechInfo>(0);
    setMode(23);
    std::atomic<bool> stop{false};
    // Null means that there is no zone to feed at the moment. The frames thread reads it under
    // zoneLock.
    std::atomic<CZoneOAStatus*> current{nullptr};
    std::thread controller([&] {
        COALinkSimulated::SystemInfo info;
        for (int round = 0; !stop; ++round) {
            for (oaStatusMsg code : {OA_STATUS_UNDEFINED, OA_STATUS_INITIALIZING, OA_STATUS_CONNECTED,
                                     OA_STATUS_RUNNING, OA_STATUS_STOPPED, OA_STATUS_DISCONNECTED, OA_STATUS_ERROR,
                                     oaStatusMsg(0x11), OA_STATUS_LASER_SYSINFO})
                link()->sendStatus(code);
            link()->sendStatusText(OA_STATUS_STATE_TEXT, "busy");
            link()->sendStatusText(OA_STATUS_TRIGGER, "2");
            link()->sendStatusText(OA_STATUS_LASER_TEXT, "Laser");
            info.pulsesShort = static_cast<uint32_t>(round);
            link()->sendSystemInfo(info);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The frames' readings come from a third thread; the status zone of the
    // moment takes them.
    std::mutex zoneLock;
    // The lock is held for the whole slot call and not just for reading the pointer; otherwise the
    // zone could be destroyed between the two.
    std::thread frames([&] {
        for (float t = 0; !stop; t += 1.0f) {
            {
                std::lock_guard<std::mutex> guard(zoneLock);
                if (CZoneOAStatus* zone = current.load())
                    zone->slotOALaserStatusInfo(readings(t, t, t, t));
            }
            // Frames come far faster than a scanner gives them, but not in a
            // loop that never lets the GUI thread take the locks it shares.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int round = 0; round < 6; ++round) {
        auto* zone = status();
        zone->ListenToLaserSystemInfoSignal([tech](const oaSystemInfo* info) { tech->slotOALaserSystemInfo(info); });
        // Published only after the full update and the connection, so the frames thread meets a
        // finished zone.
        current = zone;
        EXPECT_TRUE(runQtUntil(
            [&] {
                DrawingProbe probe(200, 120);
                zone->Draw(&probe.dc);
                // No code sets the first texts again: a change shows a delivery.
                return zone->GetStatusText() != L"System Status" || zone->GetTitleText() != L"Laser Status";
            },
            10000))
            << round;
        {
            // Taking the lock waits for a reading in progress. Once the pointer is null, the
            // frames thread cannot start another one, and the zone may be destroyed.
            std::lock_guard<std::mutex> guard(zoneLock);
            current = nullptr;
        }
        zones.pop_back();
        // The entry goes along with its zone, so describe() finds the same index again in the next
        // round.
        entries.pop_back();
    }
    // Both threads refer to local variables of this test and have to be joined before it returns.
    // The link is then left to finish what they had sent.
    stop = true;
    controller.join();
    frames.join();
    link()->waitIdle();
    EXPECT_TRUE(sets->drain());
    EXPECT_NE(tech->FormatTechInfo().find(L"LaserState "), std::wstring::npos);
}
