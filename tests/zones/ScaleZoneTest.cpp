/*
 * Exercises the depth, time and velocity scales drawn beside M and Doppler images. A test loads an
 * entry with every variable a scale reads, makes the zone, changes variables, calls Update and
 * draws into a probe whose pixels are then searched by colour. Draw also records the labels it has
 * written, so GetDrawnLabels describes the latest drawing only. The Doppler scales derive from the
 * M scale and pass their settings on through the static CDopplerScaling.
 */
#include "ZoneFixture.h"

#include "Zones/CAttrDlgDopScale.h"
#include "Zones/CAttrDlgMScale.h"
#include "Zones/CZoneMScale.h"
#include "Zones/CZoneSpectrumScale.h"
#include "Zones/CZoneVecDopScale.h"
#include "ZoneDialogDriver.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/DialogResults.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// Builds one line of the entry's XML. The id is inserted without escaping, so it must not contain
// quotes or markup.
std::string intVariable(const char* id, int value)
{
    return std::string(R"(<variable id=")") + id + R"(" type="integer" value=")" + std::to_string(value) + R"("/>
)";
}

std::string scaleVariables()
{
    // These values fix the expected numbers below. 5 MHz and 1540 m/s make 154 um a sample, and a
    // PRP of 200 with a 5 MHz transmit frequency makes a velocity span of 0.77 m/s.
    return standardVariables() + intVariable("B Sampling freq", 5000000) + intVariable("Sound Velocity", 1540) +
           intVariable("SV Size", 40000) + intVariable("SV Start", 20000) + intVariable("LRP", 5000) +
           intVariable("Baseline", 0) + intVariable("PRP", 200) + intVariable("PW Tx Freq", 5000000) +
           intVariable("Correction angle", 0) + intVariable("Invert", 0) +
           R"(<variable id="Trace Color" type="color"/>
)" + intVariable("Vec Receive Angle", 45000) +
           intVariable("Vec Spectrum Method", 1) + intVariable("Vec Velocity Scale", 100);
}

// Pixels of the colour in the box (right and bottom exclusive).
int countIn(const DrawingProbe& probe, const CRect& box, COLORREF color)
{
    int n = 0;
    // boxWhere serves only to visit the pixels. The callback counts as it goes and returns false,
    // and the resulting empty box is ignored.
    probe.boxWhere(box, [&](int x, int y) {
        n += probe.at(x, y) == color;
        return false;
    });
    return n;
}

// Rows of the column range holding the colour, top to bottom, one row for
// each run of rows.
std::vector<int> runsDown(const DrawingProbe& probe, int left, int right, int height, COLORREF color)
{
    std::vector<int> runs;
    bool inside = false;
    for (int y = 0; y < height; ++y) {
        // A row counts as lit with a single matching pixel, so a dot's rounded first row already
        // starts its run. The list holds that first row, not the dot's centre.
        const bool lit = countIn(probe, CRect(left, y, right, y + 1), color) > 0;
        if (lit && !inside)
            runs.push_back(y);
        inside = lit;
    }
    return runs;
}

// The width in pixels of the dot whose box has its top left corner at
// (x, y): 0 for none, -1 when a pixel within it shows anything but the dot's
// colour (the context's brush showing through).
int dotAt(const DrawingProbe& probe, int x, int y, COLORREF color)
{
    // The search reaches 2 pixels up and left and 3 pixels down and right of the corner, because
    // the pen extends past the box. Neighbouring dots must lie outside these 6 pixels or they
    // would be measured together.
    const std::optional<RECT> dot =
        probe.boxWhere(CRect(x - 2, y - 2, x + 4, y + 4), [&](int px, int py) { return probe.at(px, py) == color; });
    if (!dot)
        return 0;
    // The found box includes its right and bottom pixels, while the searched one excludes them,
    // hence the + 1. Pixels that were never drawn, such as the corners of a round dot, do not
    // count as a foreign colour.
    const std::optional<RECT> other = probe.boxWhere(
        CRect(dot->left, dot->top, dot->right + 1, dot->bottom + 1),
        [&](int px, int py) { return probe.drawn(px, py) && probe.at(px, py) != color; });
    return other ? -1 : static_cast<int>(dot->right - dot->left + 1);
}

// Dots drawn with a 3-pixel pen: 4 pixels wide for the larger box (s = 2),
// 3 for the smaller (s = 1).
constexpr int kLargeDot = 4;
// The two widths differ by a single pixel, so dotAt must measure exactly; a tolerance would make
// large and small dots the same.
constexpr int kSmallDot = 3;

// Fixture for one scale on entry 0. Tests that build several scales clear entries and zones first,
// so the new one takes index 0 again; pointers to the earlier zone must not be used after that.
class ScaleZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        enableModes();
    }
    void TearDown() override
    {
        // The callback is static and would otherwise keep research mode on for the tests that
        // follow.
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
        ZoneTest::TearDown();
    }

    // The type string chooses the class that is built, and Zone is only the pointer type handed
    // back. That is how tests can run the Doppler scales through a CZoneMScale pointer.
    template <typename Zone>
    Zone* scale(const char* type, const CRect& rect = CRect(0, 0, 60, 200))
    {
        load(zoneEntry(std::string(R"(id="s" name="Scale" type=")") + type + R"(" container="0")", scaleVariables()));
        setRect(0, rect);
        auto* zone = make<Zone>(0);
        zone->Update(true);
        return zone;
    }
    std::unique_ptr<DrawingProbe> drawn(CZone* zone, bool mask = false)
    {
        // The probe has exactly the size of the client area, so coordinates in the tests are those
        // of the zone. Its black background differs from the default one, which matters when
        // pixels are compared.
        CRect client;
        zone->GetClientRect(&client);
        auto probe = std::make_unique<DrawingProbe>(client.Width(), client.Height(), RGB(0, 0, 0));
        if (mask)
            zone->DrawMask(&probe->dc);
        else
            zone->Draw(&probe->dc);
        return probe;
    }
    void update(CZone* zone) { zone->Update(false); }
};

} // namespace

TEST_F(ScaleZoneTest, DepthDotsEveryFiveMillimetresUpToTenCentimetresThenEveryCentimetre)
{
    struct Case {
        int span;
        int step;
        int largeEvery;
    };
    // The two spans lie on either side of the limit. At 100000 the dots are 5000 apart with every
    // second one large; a single unit more switches to 10000 with every fifth one large.
    for (const Case c : {Case{100000, 5000, 2}, Case{100001, 10000, 5}}) {
        entries.clear();
        zones.clear();
        setMode(17); // the span as read
        auto* zone = scale<CZoneMScale>("M Scale", CRect(0, 0, 60, 400));
        setInt(0, "SV Size", c.span);
        update(zone);
        ASSERT_EQ(zone->GetSvSize(), c.span);
        auto probe = drawn(zone);
        // For a span of 100000 on 400 rows this is 20 rows a dot, giving rows 3, 23, 43 and so on.
        // The twenty-first dot would be on row 403, below the zone, so 20 are expected.
        const double pixelStep = 400.0 / c.span * c.step;
        int dots = 0;
        for (int i = 0; static_cast<long long>(i) * c.step <= c.span; ++i, ++dots) {
            // The offset is cut to a whole row, not rounded: with the span of 100001 the spacing
            // is 39.9996 and the second dot is on row 3 + 39 = 42.
            const int y = 3 + static_cast<int>(i * pixelStep);
            if (y >= 400)
                break; // the last dot lies below the zone
            EXPECT_EQ(dotAt(*probe, 3, y, CZoneMScale::kScaleColor), i % c.largeEvery == 0 ? kLargeDot : kSmallDot)
                << c.span << " dot " << i;
        }
        // Counting the runs catches dots in places the loop did not look at, which the checks of
        // single positions would miss.
        EXPECT_EQ(static_cast<int>(runsDown(*probe, 0, 7, 400, CZoneMScale::kScaleColor).size()), dots) << c.span;
    }
}

TEST_F(ScaleZoneTest, DepthLabelsAndTheSpanRoundedToSampleGroups)
{
    auto* zone = scale<CZoneMScale>("M Scale");
    // 154 µm a sample: 40000 µm are 260 samples, a whole number of groups of 4 at 40 MHz.
    EXPECT_EQ(zone->GetSvSize(), 40040);
    auto probe = drawn(zone);
    const auto& labels = zone->GetDrawnLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, L"2.0");
    EXPECT_EQ(labels[0].at, CPoint(8, 0));
    EXPECT_EQ(labels[1].text, L"6.0");
    // The second label is the depth at the bottom, 20000 + 40040 um or 6.0 cm. It is placed 10
    // rows above the zone's lower edge.
    EXPECT_EQ(labels[1].at, CPoint(8, 190));
    EXPECT_TRUE(probe->boxWhere(CRect(8, 0, 40, 14), [&](int x, int y) { return probe->drawn(x, y); }));
    EXPECT_TRUE(probe->boxWhere(CRect(8, 190, 40, 200), [&](int x, int y) { return probe->drawn(x, y); }));

    // Anatomical M keeps the span as read; no sampling frequency keeps it too.
    setMode(17);
    update(zone);
    EXPECT_EQ(zone->GetSvSize(), 40000);
    setMode(1);
    setInt(0, "B Sampling freq", 0);
    update(zone);
    EXPECT_EQ(zone->GetSvSize(), 40000);

    // A span of 0: one dot at the top, both labels the start depth.
    setInt(0, "SV Size", 0);
    update(zone);
    probe = drawn(zone);
    // The dot's box starts on row 3 and the 3-pixel pen reaches one row higher, so the run begins
    // on row 2.
    EXPECT_EQ(runsDown(*probe, 0, 7, 200, CZoneMScale::kScaleColor), std::vector<int>{2});
    ASSERT_EQ(zone->GetDrawnLabels().size(), 2u);
    EXPECT_EQ(zone->GetDrawnLabels()[1].text, L"2.0");
}

TEST_F(ScaleZoneTest, TimeDotsEveryHalfSecondWithTheLargerOnesOnFullSeconds)
{
    // The spectrum scales draw their velocity ticks in the same colour at
    // the left edge: the dots are looked for right of them.
    constexpr int kWidth = 1100;
    constexpr int kRightOfTicks = 8;
    const CRect dotRows(kRightOfTicks, 0, kWidth, 10);
    for (const char* type : {"M Scale", "Spectrum Scale", "Vector Doppler Scale"}) {
        SCOPED_TRACE(type);
        entries.clear();
        zones.clear();
        setMode(17);
        auto* zone = scale<CZoneMScale>(type, CRect(0, 0, kWidth, 100));
        setInt(0, "SV Size", -1); // no depth scale
        for (const int lrp : {1000, 5000}) {
            setInt(0, "LRP", lrp);
            update(zone);
            auto probe = drawn(zone);
            // A column stands for LRP microseconds, so half a second takes 500 columns at 1000 and
            // 100 columns at 5000.
            const int spacing = 500000 / lrp;
            std::vector<int> expected;
            for (int x = 3; x <= kWidth; x += spacing)
                if (x >= kRightOfTicks + 2)
                    expected.push_back(x);
            std::vector<int> lit;
            for (int x = dotRows.left; x < dotRows.right; ++x)
                if (countIn(*probe, CRect(x, 0, x + 1, 10), CZoneMScale::kScaleColor) > 0 &&
                    (lit.empty() || x > lit.back() + 4))
                    lit.push_back(x);
            ASSERT_EQ(lit.size(), expected.size()) << lrp;
            // The recorded column is the leftmost one the pen touched, not the corner of the dot's
            // box, so a difference of 2 is allowed.
            for (std::size_t i = 0; i < lit.size(); ++i)
                EXPECT_NEAR(lit[i], expected[i], 2) << lrp << " dot " << i;
            for (const int x : expected) {
                // Counted from column 3 at time 0: column 503 at an LRP of 1000 is half a second
                // and small, column 1003 a full second and large.
                const bool fullSecond = (x - 3) / spacing % 2 == 0;
                EXPECT_EQ(dotAt(*probe, x, 3, CZoneMScale::kScaleColor), fullSecond ? kLargeDot : kSmallDot)
                    << lrp << " at " << x;
            }
        }
        // A period of 0 or less would never leave the zone: no dots.
        for (const int lrp : {0, -1}) {
            setInt(0, "LRP", lrp);
            update(zone);
            EXPECT_EQ(countIn(*drawn(zone), dotRows, CZoneMScale::kScaleColor), 0) << lrp;
        }
    }
}


TEST_F(ScaleZoneTest, SpectrumLabelStepsFollowTheSpan)
{
    // The pairs sit on the limits, which here belong to the smaller step: 160 still gives 20 and
    // 161 gives 50.
    const int cases[][2] = {{10, 2}, {11, 5}, {30, 5}, {60, 10}, {61, 20}, {160, 20}, {161, 50}, {300, 50},
                            {600, 100}, {1600, 200}, {3000, 500}, {3001, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(CZoneSpectrumScale::LabelStep(c[0]), c[1]) << c[0];
    // For the vector scale a limit belongs to the larger step: 159 gives 20 but 160 already gives
    // 25. The two tables therefore cannot be merged.
    const int vector[][2] = {{10, 2}, {29, 5}, {30, 10}, {80, 10}, {159, 20}, {160, 25}, {249, 25}, {250, 50}};
    for (const auto& c : vector)
        EXPECT_EQ(CZoneVecDopScale::LabelStep(c[0]), c[1]) << c[0];
}

TEST_F(ScaleZoneTest, SpectrumScalePublishesTheScalingAndDrawsTicksAroundTheBaseline)
{
    auto* zone = scale<CZoneSpectrumScale>("Spectrum Scale");
    // The scaling is static, so these values are the ones that the Update inside scale()
    // published; nothing has been drawn yet.
    EXPECT_EQ(CDopplerScaling::GetPWPRP(), 200);
    EXPECT_EQ(CDopplerScaling::GetPWFreq(), 5000000);
    EXPECT_EQ(CDopplerScaling::GetPWVesselAngle(), 0);
    EXPECT_EQ(CDopplerScaling::GetPWFFT(), 128);
    EXPECT_EQ(CDopplerScaling::GetPWDisplayHeight(), 200);
    EXPECT_EQ(CDopplerScaling::GetPWLRP(), 5000);
    EXPECT_EQ(CDopplerScaling::GetVSound(), 1540);
    EXPECT_EQ(CDopplerScaling::GetBaselineStartPos(), 100.0);
    EXPECT_EQ(CDopplerScaling::GetVecDopScaleFactor(), 1.0);
    EXPECT_EQ(zone->GetFftSize(), 128);

    // 0.00385 m/s a row: 38.5 cm/s each side of row 100, labels every 20 cm/s.
    for (const bool invert : {false, true}) {
        setInt(0, "Invert", invert ? 1 : 0);
        update(zone);
        auto probe = drawn(zone);
        const auto& labels = zone->GetDrawnLabels();
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_EQ(labels[0].text, L"cm/s");
        EXPECT_EQ(labels[0].at, CPoint(1, 88));
        EXPECT_EQ(labels[1].text, L"20");
        // 20 cm/s are 0.2 / 0.00385 = 51.9 rows. Measured from row 100 this gives 48.05 and
        // 151.95, both cut to whole rows, which is why the ticks are 52 and 51 rows from the
        // baseline. The step of 20 comes from the full span of 77 cm/s; half of it would give 10.
        EXPECT_EQ(labels[1].at, CPoint(9, 48 - 6));
        EXPECT_EQ(labels[2].text, L"20");
        EXPECT_EQ(labels[2].at, CPoint(9, 151 - 6));
        for (const auto& label : labels)
            EXPECT_TRUE(probe->boxWhere(CRect(label.at.x, label.at.y, label.at.x + 14, label.at.y + 14),
                                        [&](int x, int y) { return probe->drawn(x, y); }))
                << label.at.y;
        for (const int y : {48, 151}) {
            // A tick fills columns 0 to 6 of a single row. The row above is checked to the right
            // of column 3, because column 3 may hold the upright of a plus sign.
            EXPECT_EQ(countIn(*probe, CRect(0, y, 7, y + 1), CZoneMScale::kScaleColor), 7) << y;
            EXPECT_EQ(countIn(*probe, CRect(4, y - 1, 7, y), CZoneMScale::kScaleColor), 0) << y;
        }
        // The plus bars mark the side of the positive velocities.
        EXPECT_EQ(probe->at(3, 46) == CZoneMScale::kScaleColor, !invert);
        EXPECT_EQ(probe->at(3, 149) == CZoneMScale::kScaleColor, invert);
        EXPECT_EQ(probe->at(30, 100), CZoneMScale::kLabelColor); // the baseline
    }

    // The baseline 10 bins down: row 100 + 200 * 10 / 128.
    setInt(0, "Baseline", 10);
    // 200 * 10 / 128 is 15.6, cut to 15, so the line is on row 115. The unit label moves with it
    // and stays 12 rows above.
    update(zone);
    auto probe = drawn(zone);
    EXPECT_EQ(probe->at(30, 115), CZoneMScale::kLabelColor);
    EXPECT_NE(probe->at(30, 100), CZoneMScale::kLabelColor);
    EXPECT_EQ(zone->GetDrawnLabels().at(0).at, CPoint(1, 115 - 12));
}

TEST_F(ScaleZoneTest, VectorScaleTicksUpwardsFromTheBottom)
{
    auto* zone = scale<CZoneVecDopScale>("Vector Doppler Scale");
    // The published height is half of the zone's 200 rows, unlike the spectrum scale, which
    // publishes all of them.
    EXPECT_EQ(CDopplerScaling::GetPWDisplayHeight(), 100);
    EXPECT_EQ(CDopplerScaling::GetBaselineStartPos(), 100.0);
    auto probe = drawn(zone);
    EXPECT_EQ(CDopplerScaling::GetPWVesselAngle(), 0);
    // 0.0077 m/s a row at 45 degrees: the top reaches 27.2 cm/s, labels every 5.
    const double q = 0.0077 * 0.125;
    const double m = std::sqrt(0.5);
    // Rows for 10 cm/s, about 73.5. The tick for 5 cm/s is then on row 200 - 36.7, rounded to 163,
    // and the one for 25 cm/s on row 16. These rows are rounded, where the spectrum scale cuts
    // them.
    const double p = m * 0.1 / q;
    std::vector<std::wstring> texts;
    for (const auto& label : zone->GetDrawnLabels())
        texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"[cm/s]", L"5", L"10", L"15", L"20", L"25"}));
    for (int k = 5; k <= 25; k += 5) {
        const int y = static_cast<int>(std::lround(200 - k / 10.0 * p));
        EXPECT_EQ(countIn(*probe, CRect(0, y, 7, y + 1), CZoneMScale::kScaleColor), 7) << k;
        EXPECT_EQ(probe->at(3, y - 3), CZoneMScale::kScaleColor) << k; // every tick a plus sign
    }
    EXPECT_EQ(probe->at(30, 199), CZoneMScale::kLabelColor); // the bottom line

    // 45999 counts as 45 degrees.
    setInt(0, "Vec Receive Angle", 45999);
    update(zone);
    EXPECT_TRUE(drawn(zone)->sameAs(*probe));

    // Reaching 31 cm/s: labels every 10, none in the top 5 % (30 of 31).
    setInt(0, "Vec Velocity Scale", 114);
    update(zone);
    // Drawn only to renew the recorded labels; the probe itself is not needed.
    drawn(zone);
    // These two checks prove the premise: the top is at about 31.0 cm/s, so a tick for 30 would
    // exist. It would be on row 7, inside the top 10 of 200 rows, and that is the only reason it
    // is missing.
    ASSERT_GT(200 * q * 1.14 * 100 / m, 30.0);
    ASSERT_LT(200 * q * 1.14 * 100 / m, 31.5);
    texts.clear();
    for (const auto& label : zone->GetDrawnLabels())
        texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"[cm/s]", L"10", L"20"}));

    // No usable scale at 0, 90 or 180 degrees: only the time dots and the bottom line.
    for (const int angle : {0, 90000, 180000, -45000}) {
        setInt(0, "Vec Receive Angle", angle);
        update(zone);
        probe = drawn(zone);
        EXPECT_TRUE(zone->GetDrawnLabels().empty()) << angle;
        // The searched rows leave out the time dots at the top and the line at the bottom, so any
        // tick of the scale would show up here.
        EXPECT_EQ(countIn(*probe, CRect(0, 10, 60, 198), CZoneMScale::kScaleColor), 0) << angle;
        EXPECT_EQ(probe->at(30, 199), CZoneMScale::kLabelColor) << angle;
    }
}

TEST_F(ScaleZoneTest, CursorDotOnlyWhileFrozenCoveringTheLastOne)
{
    for (const char* type : {"M Scale", "Spectrum Scale", "Vector Doppler Scale"}) {
        entries.clear();
        zones.clear();
        auto* zone = scale<CZoneMScale>(type);
        zone->SetCursorPosition(35);
        // The cursor column is already set, so only the missing freeze state keeps the dot from
        // being drawn.
        EXPECT_EQ(drawn(zone)->count(CZoneMScale::kCursorColor), 0) << type;
        setInt(0, "Freeze state", 1);
        update(zone);
        // This probe is kept for both drawings. A fresh one for each would not show whether the
        // second Draw removes the dot left by the first.
        DrawingProbe probe(60, 200);
        zone->Draw(&probe.dc);
        EXPECT_GT(countIn(probe, CRect(32, 0, 39, 6), CZoneMScale::kCursorColor), 4) << type;
        zone->SetCursorPosition(40);
        zone->Draw(&probe.dc);
        // The old dot covered columns 32 to 38 and the new one begins at 37, so the search stops
        // before 37 to find only remains of the old one.
        EXPECT_EQ(countIn(probe, CRect(30, 0, 37, 6), CZoneMScale::kCursorColor), 0) << type;
        EXPECT_GT(countIn(probe, CRect(37, 0, 44, 6), CZoneMScale::kCursorColor), 4) << type;
        EXPECT_EQ(zone->GetLastCursorX(), 40);
        // The 3-pixel pen centred on the outline of the 5-pixel box reaches
        // 3 pixels from the column and leaves the centre pixel to the
        // context's brush (white here).
        EXPECT_EQ(dotAt(probe, 38, 0, CZoneMScale::kCursorColor), -1) << type;
        EXPECT_EQ(probe.at(40, 2), RGB(255, 255, 255)) << type;
        const std::optional<RECT> dot = probe.boxWhere(
            CRect(30, 0, 50, 10), [&](int x, int y) { return probe.at(x, y) == CZoneMScale::kCursorColor; });
        ASSERT_TRUE(dot) << type;
        EXPECT_EQ(dot->left, 37) << type;
        EXPECT_EQ(dot->right, 43) << type;
        EXPECT_EQ(dot->bottom, 5) << type;
        // The mask: the dot opaque (black) on white.
        DrawingProbe mask(60, 200);
        zone->DrawMask(&mask.dc);
        EXPECT_EQ(mask.at(50, 150), RGB(255, 255, 255)) << type;
        // Four points on the outline and one next to the centre are checked, so the dot must be
        // opaque inside as well as along its edge.
        for (const CPoint ring : {CPoint(37, 2), CPoint(43, 2), CPoint(40, 0), CPoint(40, 5), CPoint(39, 2)})
            EXPECT_EQ(mask.at(ring.x, ring.y), RGB(0, 0, 0)) << type << " " << ring.x << "," << ring.y;
    }
}

TEST_F(ScaleZoneTest, ResearchLabelInTheMScaleOnly)
{
    // Set before the scales are made and kept for both, so the spectrum scale below is tested with
    // research mode on as well.
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    auto* mScale = scale<CZoneMScale>("M Scale", CRect(0, 0, 200, 100));
    auto probe = drawn(mScale);
    const auto& labels = mScale->GetDrawnLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[2].text, GetStr("zones.text.investigationuseonly").str());
    // Accepts a range of colours, since the smoothed edges of text blend with the background and
    // an exact value could miss thin strokes.
    const auto cyan = [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) > 120 && GetBValue(c) > 120; };
    EXPECT_TRUE(probe->boxWhere(CRect(100, 80, 200, 100), [&](int x, int y) { return cyan(probe->at(x, y)); }));
    entries.clear();
    zones.clear();
    auto* spectrum = scale<CZoneSpectrumScale>("Spectrum Scale", CRect(0, 0, 200, 100));
    auto plain = drawn(spectrum);
    EXPECT_FALSE(plain->boxWhere(CRect(0, 0, 200, 100), [&](int x, int y) { return cyan(plain->at(x, y)); }));
}

TEST_F(ScaleZoneTest, PropertiesDialogsChangeOnlyTheTraceColourOnOk)
{
    auto* mScale = scale<CZoneMScale>("M Scale");
    // The handler has to be set up before ShowPropertiesDlg, which returns only when the dialog
    // has been closed.
    zones_test::whileZoneDialogRuns<CAttrDlgMScale>([](CAttrDlgMScale&) {}, IDCANCEL);
    // The result is 1 although the dialog ends with IDCANCEL, so it does not tell which button was
    // used. The spectrum scale below hands back the button itself.
    EXPECT_EQ(mScale->ShowPropertiesDlg(), 1);
    EXPECT_EQ(mScale->GetSvSize(), 40040);

    entries.clear();
    zones.clear();
    auto* spectrum = scale<CZoneSpectrumScale>("Spectrum Scale");
    setColor(0, "Trace Color", RGB(255, 255, 255));
    // Reads the variable from the entry at each call, so the checks see what was stored and not
    // what the picker showed.
    const auto traceColor = [&] { return entry(0).variables.ReadColor("Trace Color")->GetValue(); };
    zones_test::whileZoneDialogRuns<CAttrDlgDopScale>(
        [](CAttrDlgDopScale& dialog) {
            EXPECT_EQ(dialog.m_tracePicker.GetBkColour(), RGB(255, 255, 255));
            // The colour is changed even though the dialog is cancelled. An unchanged picker could
            // not prove that cancelling discards the choice.
            dialog.m_tracePicker.SetBkColour(RGB(10, 20, 30));
        },
        IDCANCEL);
    EXPECT_EQ(spectrum->ShowPropertiesDlg(), IDCANCEL);
    EXPECT_EQ(traceColor(), UColor(RGB(255, 255, 255)));
    zones_test::whileZoneDialogRuns<CAttrDlgDopScale>(
        [](CAttrDlgDopScale& dialog) { dialog.m_tracePicker.SetBkColour(RGB(10, 20, 30)); }, IDOK);
    EXPECT_EQ(spectrum->ShowPropertiesDlg(), IDOK);
    EXPECT_EQ(traceColor(), UColor(RGB(10, 20, 30)));
}

TEST_F(ScaleZoneTest, AFactoryMadeCopyDrawsLikeTheLiveZone)
{
    for (const char* type : {"M Scale", "Spectrum Scale", "Vector Doppler Scale"}) {
        entries.clear();
        zones.clear();
        auto* live = scale<CZoneMScale>(type);
        live->SetCursorPosition(12);
        // Made by the factory from the entry's info alone. The cursor column is not part of that
        // info and reaches the copy only through CopyInit.
        ZoneFactory::ZonePtr made = ZoneFactory::CreateZoneObject(entry(0).info);
        auto* copy = dynamic_cast<CZoneMScale*>(made.get());
        ASSERT_NE(copy, nullptr) << type;
        copy->CopyInit(live);
        EXPECT_EQ(copy->GetCursorPosition(), 12) << type;
        auto shown = drawn(live);
        // Sized by hand to the 60 by 200 default of scale(), because sameAs needs both drawings to
        // cover the same area.
        DrawingProbe copied(60, 200);
        copy->Draw(&copied.dc);
        EXPECT_TRUE(copied.sameAs(*shown)) << type;
        // Two blank drawings would also be equal, so the live zone must have drawn something for
        // the comparison to mean anything.
        EXPECT_GT(shown->drawnCount(), 50) << type;
        // Copying from nothing clears the synchronisation and the cursor column.
        copy->CopyInit(nullptr);
        EXPECT_EQ(copy->GetCursorPosition(), 0);
        EXPECT_EQ(copy->GetCineDirection(), ZoneCineJustFrozen);
    }
}
