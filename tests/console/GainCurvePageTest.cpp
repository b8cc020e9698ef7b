/*
 * Drives the gain curve page of the touch panel through window messages and reads the result back
 * as point positions, button rectangles, timers, sounds and pixels. A page is built from panel
 * text whose variable holds the starting curve, while the strip of buttons comes from the tgc.xml
 * in the settings, which the tests write before they make the page. Presses and moves change the
 * points at once; the variable changes on release, and then just when a zone collection is set.
 */
#include "TouchPageRig.h"

#include "Zones/CZoneCollection.h"
#include "console/ConsoleSounds.h"
#include "console/TouchPanelTgc.h"
#include "platform/ResourceModules.h"
#include "platform/SystemSounds.h"
#include "platform/gui/InputMessages.h"
#include "simulators/WaveOutMemorySink.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// n stored curves; curve i holds the value 10 x i in every band, except
// that the first value of curve 1 is 200.
std::string tgcFile(int count)
{
    std::string text = "<curves>";
    for (int i = 0; i < count; ++i) {
        std::string values;
        for (int band = 0; band < 8; ++band)
            values += (band ? ", " : "") + std::to_string(i == 1 && band == 0 ? 200 : 10 * i);
        text += "<curve value=\"[GC] " + values + "\"/>";
    }
    return text + "</curves>";
}

std::string tgcPanel(int width, int height, const std::string& curve = "[GC] 0, 0, 0, 0, 0, 0, 0, 0")
{
    return R"(<Panel name="tgc" type="4" radius="10" alpha="255"><Rect left="300" top="10" width=")" + std::to_string(width) +
           R"(" height=")" + std::to_string(height) +
           R"("/><Assignments><variables><variable id="User Gain Curve" type="gaincurve" value=")" + curve +
           R"("/></variables></Assignments></Panel>)";
}

class GainCurvePageTest : public TouchPageRig {
protected:
    CTouchPanelTgc& tgcPage(int width = 400, int height = 400, const std::string& curve = "[GC] 0, 0, 0, 0, 0, 0, 0, 0")
    {
        return page<CTouchPanelTgc>(tgcPanel(width, height, curve));
    }
    // Coordinates are those of the page itself. SendMessage returns after the page has handled the
    // message, so results can be checked on the next line.
    static void press(CTouchPanel& page, int x, int y) { page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    static void move(CTouchPanel& page, int x, int y) { page.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    static void release(CTouchPanel& page, int x, int y) { page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    static std::array<int, 8> xs(const CTouchPanelTgc& page)
    {
        std::array<int, 8> values{};
        for (int i = 0; i < 8; ++i)
            values[i] = page.GetPoints()[i].x;
        return values;
    }
    static UGainCurve written(const CTouchPanelTgc& page)
    {
        UGainCurve curve;
        page.GetGainVariable("User Gain Curve", curve);
        return curve;
    }

    CZoneCollection zones;
};

} // namespace

TEST_F(GainCurvePageTest, StoredCurvesLayTheStripOutInColumnsOfFive)
{
    struct Case {
        int curves;
        int columns;
        int widenedLeft;
        int widenedRight;
        int curveLeft;
    };
    // The description's 300 .. 700 grows by 70 per further column on each
    // side and moves 5 right; without a file there is no strip at all.
    const Case cases[] = {{-1, 0, 300, 700, 30}, {3, 1, 300, 700, 100}, {12, 3, 165, 845, 240}};
    // The case without a file comes first, since the settings keep the file that the later ones
    // write. Twelve curves need three columns: 300 - 2 * 70 + 5 = 165 and 700 + 2 * 70 + 5 = 845,
    // and the curve area starts at 3 * 70 + 30 = 240.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curves);
        if (c.curves >= 0)
            presets.settings("tgc.xml", tgcFile(c.curves));
        CTouchPanelTgc& tgc = tgcPage();
        EXPECT_EQ(tgc.GetStripColumns(), c.columns);
        EXPECT_EQ(tgc.GetInfo().left, c.widenedLeft);
        EXPECT_EQ(tgc.GetInfo().right, c.widenedRight);
        EXPECT_EQ(tgc.GetCurveRect().left, c.curveLeft);
        EXPECT_EQ(tgc.GetCurveRect().top, 60);
        EXPECT_EQ(tgc.GetCurveRect().right, c.widenedRight - c.widenedLeft - 30);
        EXPECT_EQ(tgc.GetCurveButtons().size(), static_cast<std::size_t>(std::max(c.curves, 0)));
    }
    // Of twelve: 5, 5 and 2 buttons; the eleventh starts the third column.
    CTouchPanelTgc& last = page<CTouchPanelTgc>(tgcPanel(400, 400));
    // Index 10 is the first of the third column: two columns of 70 to the right and back at the
    // top, 31. Index 9 is the fifth of the second column, four rows down at 311.
    const Gdiplus::Rect eleventh = last.GetCurveButtons()[10].GetRect();
    EXPECT_EQ(eleventh.X, 21 + 140);
    EXPECT_EQ(eleventh.Y, 31);
    EXPECT_EQ(last.GetCurveButtons()[9].GetRect().Y, 31 + 4 * 70);
    EXPECT_EQ(last.GetCurveButtons()[10].GetIndex(), 10);
    EXPECT_EQ(last.GetStripRect(), CRect(20, 30, 20 + 70 * 3 + 60, 30 + 400 - 30));
}

TEST_F(GainCurvePageTest, AValueWithoutTheMarkerIsAFlatZeroCurve)
{
    presets.settings("tgc.xml", R"(<x><y value="1, 2, 3, 4, 5, 6, 7, 8"/><z value="[GC] 1, 2, 3, 4, 5, 6, 7, 8"/></x>)");
    CTouchPanelTgc& tgc = tgcPage();
    ASSERT_EQ(tgc.GetStoredCurves().size(), 2u);
    // The unmarked value still takes its place in the list, so the curve behind it stays at index
    // 1. The element names do not matter here: y and z are read just as curve is elsewhere.
    EXPECT_EQ(tgc.GetStoredCurves()[0], UGainCurve(0));
    EXPECT_EQ(tgc.GetStoredCurves()[1].points[7], 8);
}

TEST_F(GainCurvePageTest, TheVariablePlacesThePointsAcrossTheCurveArea)
{
    // Curve area 30 .. 370 wide and 60 .. 340 high: bands of 40 pixels.
    CTouchPanelTgc& tgc = tgcPage(400, 400, "[GC] 0, 255, 128, 1, 64, 200, 254, 100");
    const int values[] = {0, 255, 128, 1, 64, 200, 254, 100};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Value 128 gives 340 * 128 / 255 + 30 = 200.67, so 201. Seven steps of 40 fill the height
        // of 280, which puts the eighth point on the bottom edge.
        EXPECT_EQ(tgc.GetPoints()[i].x, sysutil::round(340.0 * values[i] / 255 + 30));
        EXPECT_EQ(tgc.GetPoints()[i].y, i < 7 ? 60 + 40 * i : 340);
    }
}

TEST_F(GainCurvePageTest, APressMovesTheNearestBandsPointWithinReach)
{
    CTouchPanelTgc& tgc = tgcPage();
    const std::array<int, 8> flat = xs(tgc);
    // 50 above the area is out of reach; 30 above is point 0's band.
    press(tgc, 100, 10);
    EXPECT_EQ(xs(tgc), flat);
    press(tgc, 100, 30);
    EXPECT_EQ(tgc.GetPoints()[0].x, 100);
    // A drag follows the finger, its x kept inside the area.
    move(tgc, 390, 175);
    // y 175 is (175 - 60) / 40 = 2.9 bands down, which rounds to point 3, and x 390 is held at the
    // right edge, 370. The move to x 0 changes nothing, while x 15 is taken and held at the left
    // edge, 30.
    EXPECT_EQ(tgc.GetPoints()[3].x, 370);
    move(tgc, 0, 175);
    EXPECT_EQ(tgc.GetPoints()[3].x, 370);
    move(tgc, 15, 181);
    EXPECT_EQ(tgc.GetPoints()[3].x, 30);
    release(tgc, 15, 181);
    move(tgc, 200, 60);
    EXPECT_EQ(tgc.GetPoints()[0].x, 100);
}

TEST_F(GainCurvePageTest, TheBottomEdgeIsTheLastBandAndAFlatAreaTakesNoDrags)
{
    // 60 pixels high: bands of 8, so the bottom edge would round to band 8.
    CTouchPanelTgc& tall = tgcPage(400, 180);
    ASSERT_EQ(tall.GetCurveRect().Height(), 60);
    // y 150 lies 30 below the bottom edge at 120, within reach, and goes to point 7, the last
    // index there is.
    press(tall, 250, 120 + 30);
    EXPECT_EQ(tall.GetPoints()[7].x, 250);
    release(tall, 250, 150);

    // 5 pixels high: no band can be told apart.
    CTouchPanelTgc& flat = tgcPage(400, 125);
    // The area is the page's height less 120, here 5, and 5 / 7 is 0 in whole pixels: with bands
    // of no height a y cannot be turned into an index.
    ASSERT_EQ(flat.GetCurveRect().Height(), 5);
    const std::array<int, 8> before = xs(flat);
    press(flat, 250, 62);
    move(flat, 300, 63);
    EXPECT_EQ(xs(flat), before);
}

TEST_F(GainCurvePageTest, AStoredCurveButtonAppliesItsCurveAndTheReleaseWritesIt)
{
    presets.settings("tgc.xml", tgcFile(3));
    params.zoneCollection = &zones;
    applyParams();
    CTouchPanelTgc& tgc = tgcPage();
    ASSERT_EQ(tgc.GetCurveRect().left, 100);
    const CTGCSelectButton& second = tgc.GetCurveButtons()[1];
    const Gdiplus::Rect before = second.GetRect();

    press(tgc, 40, 31 + 70 + 30);
    EXPECT_EQ(tgc.GetSelectedButton(), 1);
    EXPECT_EQ(second.GetRect().Width, before.Width - 10);
    EXPECT_EQ(second.GetFillAlpha(), CTGCSelectButton::kPressedFillAlpha);
    // The area runs from 100 to 370 here, 270 wide: 200 lands at 312 and 10 at 111. The curve
    // shows while the button is held, but the variable keeps its old value until the release.
    EXPECT_EQ(tgc.GetPoints()[0].x, sysutil::round(270.0 * 200 / 255 + 100));
    EXPECT_EQ(tgc.GetPoints()[1].x, sysutil::round(270.0 * 10 / 255 + 100));
    EXPECT_EQ(written(tgc), UGainCurve(0));

    release(tgc, 40, 131);
    EXPECT_EQ(tgc.GetSelectedButton(), -1);
    EXPECT_EQ(second.GetRect().Width, before.Width);
    UGainCurve expected(10);
    expected.points[0] = 200;
    EXPECT_EQ(written(tgc), expected);
}

TEST_F(GainCurvePageTest, WithoutAZoneCollectionTheCurveIsNeverWritten)
{
    CTouchPanelTgc& tgc = tgcPage();
    press(tgc, 370, 60);
    release(tgc, 370, 60);
    EXPECT_EQ(tgc.GetPoints()[0].x, 370);
    EXPECT_EQ(written(tgc), UGainCurve(0));

    params.zoneCollection = &zones;
    applyParams();
    press(tgc, 370, 100);
    release(tgc, 370, 100);
    // The others lie on the left edge, where the variable put them.
    UGainCurve expected(0);
    // The release writes the whole curve, so point 0, moved earlier without a collection, is
    // written along with point 1: (370 - 30) * 255 / 340 = 255.
    expected.points[0] = expected.points[1] = 255;
    EXPECT_EQ(written(tgc), expected);
}

TEST_F(GainCurvePageTest, ThePageHidesFourSecondsAfterItWasShownOrLastTouched)
{
    CTouchPanelTgc& tgc = tgcPage();
    tgc.Show(1, false, nullptr, false);
    EXPECT_EQ(tgc.TimerElapse(CTouchPanelTgc::kHideTimerId), 4000u);
    press(tgc, 200, 200);
    // 0 means the timer is stopped: the page does not vanish under a resting finger, and the
    // release starts the full 4000 ms again.
    EXPECT_EQ(tgc.TimerElapse(CTouchPanelTgc::kHideTimerId), 0u);
    release(tgc, 200, 200);
    EXPECT_EQ(tgc.TimerElapse(CTouchPanelTgc::kHideTimerId), 4000u);
    EXPECT_TRUE(tgc.IsVisible());
    tgc.SendMessage(WM_TIMER, CTouchPanelTgc::kHideTimerId, 0);
    EXPECT_FALSE(tgc.IsVisible());
    EXPECT_FALSE(tgc.IsWindowVisible());
    EXPECT_EQ(tgc.TimerElapse(CTouchPanelTgc::kHideTimerId), 0u);
}

TEST_F(GainCurvePageTest, PressAndReleaseClickUnlessTouchIsSilent)
{
    std::string pressWave;
    std::string releaseWave;
    ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsolePressClick, pressWave));
    ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsoleReleaseClick, releaseWave));
    CTouchPanelTgc& tgc = tgcPage();
    {
        WaveOutMemorySink sink{false};
        platform::setWaveOutBackend(&sink);
        press(tgc, 200, 200);
        ASSERT_NE(sink.device(), nullptr);
        sink.device()->playAll();
        EXPECT_EQ(sink.device()->bytesPlayed(), pressWave.size() - 44);
        release(tgc, 200, 200);
        sink.device()->playAll();
        // The count is the release click alone, not the sum of both, so each click is counted from
        // zero. In both checks the 44 bytes missing are the wave's header, which is not played.
        EXPECT_EQ(sink.device()->bytesPlayed(), releaseWave.size() - 44);
        platform::PlaySound(nullptr, 0);
        platform::setWaveOutBackend(nullptr);
    }
    // The page exists already, so the setting has to be read at the click. A null device below
    // means that nothing was even opened.
    sysutil::WriteProfileInt(L"Settings", L"SilentTouch", 1);
    WaveOutMemorySink silent{false};
    platform::setWaveOutBackend(&silent);
    press(tgc, 200, 200);
    release(tgc, 200, 200);
    EXPECT_EQ(silent.device(), nullptr);
    platform::setWaveOutBackend(nullptr);
}

TEST_F(GainCurvePageTest, TheCurveIsDrawnThroughItsPointsInsideTheFrame)
{
    presets.settings("tgc.xml", tgcFile(1));
    CTouchPanelTgc& tgc = tgcPage(400, 400, "[GC] 200, 200, 200, 200, 200, 200, 200, 200");
    tgc.Show(1, true, nullptr, false);
    const std::vector<std::uint8_t>& pixels = tgc.GetSnapshotPixels();
    const int width = tgc.GetInfo().right - tgc.GetInfo().left;
    const CRect area = tgc.GetCurveRect();
    // All values are 200, so the curve is a vertical line, and the row at 200, half way down the
    // area, meets it at this x.
    const int x = tgc.GetPoints()[3].x;
    // The curve in its light grey, the area beside it in the panel's black.
    EXPECT_TRUE(near(panelPixel(pixels, width, x, 200), 0xDC, 0xDC, 0xDC, 12));
    EXPECT_TRUE(near(panelPixel(pixels, width, x - 60, 200), 0, 0, 0));
    // The frame 4 pixels outside the area and 5 more to the left.
    const QRgb frame = panelPixel(pixels, width, area.left - 9, 200);
    EXPECT_GT(qRed(frame), 0x60);
    EXPECT_TRUE(near(panelPixel(pixels, width, area.left - 20, 200), 0, 0, 0));
}
