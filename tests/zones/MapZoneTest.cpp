/*
 * Draws the zones for colour, grey, Doppler, elasto and log compression maps and checks their
 * pixels, labels and variables. MapZoneTest writes small PNG maps into the test folder and loads
 * them into the shared mapCollections; mapZone() then builds a zone from one XML entry. Tests
 * change variables of entry 0, call Update() so the zone takes them up, then check what it shows.
 * DoAction() runs the other way: it writes variables, which intValue() and boolValue() read back.
 * TearDown() empties the shared collections.
 */
#include "ZoneFixture.h"

#include "Zones/CZoneColorMap.h"
#include "Zones/CZoneDopplerMap.h"
#include "Zones/CZoneElastoMap.h"
#include "Zones/CZoneGrayMap.h"
#include "Zones/CZoneLogComp.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/LocalizedText.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/GammaMap.h"
#include "imgchain/mapCollections.h"
#include "platformgui/DrawingProbe.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

std::string mapInt(const char* id, int value)
{
    return std::string(R"(<variable id=")") + id + R"(" type="integer" value=")" + std::to_string(value) + R"("/>
)";
}

// The touch screen's side of the published states.
class MapZoneFeedback : public IActionStateConsumer {
public:
    void listen(const ActionStateInfo& key) { RegisterActionSignal(key); }
    // Keyed by the type alone: keys that differ just in name or method share one slot, and the
    // later signal wins.
    void OnActionState(const ActionStateInfo& key, int state) override { states[key.type] = state; }
    void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override
    {
        texts[key.method] = {label, value};
    }
    std::map<int, int> states;
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> texts;
};

// The light pixels of the area.
bool litIn(const DrawingProbe& probe, const CRect& area)
{
    // A pixel counts when its channels add up to more than 200. The plain green test maps reach 73
    // at most, so they do not pass. The ramp does from row 101 on (101 + 0 + 100 = 201), so an
    // area given here must keep off the ramp's bar.
    return probe
        .boxWhere(area,
                  [&](int x, int y) {
                      const COLORREF c = probe.at(x, y);
                      return GetRValue(c) + GetGValue(c) + GetBValue(c) > 200;
                  })
        .has_value();
}

// The row colours of the test maps: map 1 of the velocity set a ramp of red
// over its 256 rows, every other map one colour of its own.
COLORREF rampRow(int row)
{
    // The constant blue keeps row 0, RGB(0, 0, 100), apart from the black background, and red
    // tells which map row a pixel came from.
    return RGB(row, 0, 100);
}

// The colours written in SetUp() are the expected values of the tests, so changing one means
// changing both places.
class MapZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        enableModes();
        writeMap(L"velocity", 1, -1);
        writeMap(L"velocity", 2, RGB(0, 10, 0));
        writeMap(L"variance", 1, RGB(0, 20, 0));
        writeMap(L"power", 1, RGB(0, 30, 0));
        writeMap(L"directional", 1, RGB(0, 40, 0));
        writeMap(L"tdi", 1, RGB(0, 50, 0));
        writeMap(L"flow", 1, RGB(0, 60, 0));
        for (int id = 1; id <= 3; ++id)
            writeMap(L"elasto", id, RGB(0, 70 + id, 0));
        // Loading comes after writing, since load() is given the folder. The collections are
        // static members and keep their maps until TearDown() removes them.
        mapCollections::m_velocityMaps.load(root() + L"/velocity", true);
        mapCollections::m_velocityVarianceMaps.load(root() + L"/variance", true);
        mapCollections::m_powerMaps.load(root() + L"/power", true);
        mapCollections::m_directionalPowerMaps.load(root() + L"/directional", true);
        mapCollections::m_tdiMaps.load(root() + L"/tdi", true);
        mapCollections::m_flowMaps.load(root() + L"/flow", true);
        mapCollections::m_elastoMaps.load(root() + L"/elasto", true);
        modes.SetBkgColor(RGB(0, 0, 0));
    }
    void TearDown() override
    {
        // Static collections outlive the fixture, so maps left in one would still be there for the
        // next test in the same process. A set loaded in SetUp() has to be listed here too.
        for (MapCollection* maps :
             {&mapCollections::m_velocityMaps, &mapCollections::m_velocityVarianceMaps, &mapCollections::m_powerMaps,
              &mapCollections::m_directionalPowerMaps, &mapCollections::m_tdiMaps, &mapCollections::m_flowMaps,
              &mapCollections::m_elastoMaps})
            maps->removeAll();
        ZoneTest::TearDown();
    }
    std::wstring root() const { return folder.path().wstring(); }
    // One column of 256 rows: the ramp for a colour of -1.
    void writeMap(const std::wstring& set, int id, int colour)
    {
        QImage image(1, 256, QImage::Format_RGB32);
        for (int row = 0; row < 256; ++row) {
            // A COLORREF made by RGB() is not negative as an int, its top byte being 0, which
            // leaves -1 free to ask for the ramp.
            const COLORREF c = colour < 0 ? rampRow(row) : static_cast<COLORREF>(colour);
            image.setPixel(0, row, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
        const std::wstring dir = root() + L"/" + set;
        QDir().mkpath(QString::fromStdWString(dir));
        // The file name is the map id, for example 3.png for id 3. A failed save ends just this
        // function; SetUp() carries on, and GoogleTest then skips the test body because of the
        // fatal failure.
        ASSERT_TRUE(image.save(QString::fromStdWString(dir + L"/" + std::to_wstring(id) + L".png")));
    }

    // The entry is loaded and its rectangle set before the zone is made from it, and Update(true)
    // comes last. Tests empty entries and zones before they build a second zone, and do not touch
    // the old pointer afterwards.
    template <typename Zone>
    Zone* mapZone(const char* type, const std::string& variables, const CRect& rect)
    {
        load(zoneEntry(std::string(R"(id="m" name="Bar" type=")") + type + R"(" container="0")",
                       standardVariables() + variables));
        setRect(0, rect);
        auto* zone = make<Zone>(0);
        zone->Update(true);
        return zone;
    }
    std::unique_ptr<DrawingProbe> drawn(CZone* zone)
    {
        CRect client;
        zone->GetClientRect(&client);
        auto probe = std::make_unique<DrawingProbe>(client.Width(), client.Height(), RGB(7, 7, 7));
        zone->Draw(&probe->dc);
        return probe;
    }
    // Reads the stored variable and not the zone, so it shows what an action wrote. The id must be
    // among the loaded variables, as the result is dereferenced straight away.
    int intValue(const char* id) { return entry(0).variables.ReadInt(id)->GetValue(); }
    bool boolValue(const char* id) { return entry(0).variables.ReadBoolean(id)->GetValue(); }

    // Starts in mode 1, velocity, without a "Color Invert" variable; a test that wants one passes
    // it in more. The height of 301 is 15 rows for the upper label, 256 for the bar and 30 for the
    // lower label and the unit, so one map row falls on one bar row.
    CZoneColorMap* colourMap(const std::string& more = "")
    {
        return mapZone<CZoneColorMap>("Map",
                                      mapInt("Map ID", 1) + mapInt("Color Mode", 1) + mapInt("Color PRP", 1000) +
                                          mapInt("Color PRP 2", 100) + mapInt("Color PRP Select", 0) +
                                          mapInt("Sound Velocity", 1540) + mapInt("Color Freq", 5000000) +
                                          mapInt("Color Baseline", 0) + mapInt("Map ID #2 (Power)", 1) +
                                          mapInt("Map ID #3 (TDI)", 1) + mapInt("Map ID #4 (BFI)", 1) +
                                          R"(<variable id="Directional Power" type="boolean" value="false"/>
<variable id="Velocity Variance" type="boolean" value="false"/>
)" + more,
                                      CRect(0, 0, 32, 301));
    }
};

} // namespace

TEST_F(MapZoneTest, ColourMapVelocityLabelsKeepADecimalUpToNinePointNine)
{
    // The label is speed of sound / (4 * frequency * period): 1540 / (4 * 5000000 * 0.001) = 0.077
    // m/s, or 7.7 cm/s. Without a baseline shift both ends get the same value.
    CZoneColorMap* zone = colourMap();
    // 1540 m/s at 5 MHz and a 1000 µs period: 0.000602 m/s a row, 7.7 cm/s over 128.
    EXPECT_EQ(zone->GetTopText(), L"7.7");
    EXPECT_EQ(zone->GetBottomText(), L"7.7");
    setInt(0, "Color PRP Select", 1); // the second period, 100 µs
    zone->Update(false);
    EXPECT_EQ(zone->GetTopText(), L"77");
    setInt(0, "Color PRP Select", 0);
    setInt(0, "Color Baseline", 28);
    zone->Update(false);
    // A baseline of 28 leaves 128 - 28 = 100 rows above and 128 + 28 = 156 below: 100 * 0.0602 =
    // 6.0 and 156 * 0.0602 = 9.4 cm/s.
    EXPECT_EQ(zone->GetTopText(), L"6.0");
    EXPECT_EQ(zone->GetBottomText(), L"9.4");
    auto probe = drawn(zone);
    EXPECT_TRUE(litIn(*probe, CRect(0, 0, 32, 15)));
    EXPECT_TRUE(litIn(*probe, CRect(0, 301 - 30, 32, 301 - 15)));
    EXPECT_TRUE(litIn(*probe, CRect(0, 301 - 15, 32, 301))); // "cm/s"
    EXPECT_EQ(zone->GetBarRect(), CRect(0, 15, 32, 271));
}

TEST_F(MapZoneTest, ColourInvertUnassignedKeepsTheMapAndZeroReversesIt)
{
    CZoneColorMap* plain = colourMap();
    auto probe = drawn(plain);
    // The bar is 256 rows: map row r at bar row 15 + r.
    EXPECT_EQ(probe->at(10, 15), rampRow(0));
    EXPECT_EQ(probe->at(10, 15 + 200), rampRow(200));
    entries.clear();
    zones.clear();
    // The value is 0, yet the map is reversed: a missing variable and one of 0 are two different
    // cases here.
    CZoneColorMap* inverted = colourMap(mapInt("Color Invert", 0));
    probe = drawn(inverted);
    EXPECT_EQ(probe->at(10, 15), rampRow(255));
    EXPECT_EQ(probe->at(10, 15 + 255), rampRow(0));
    // The baseline is negated too: 28 rows up becomes 28 down.
    setInt(0, "Color Baseline", 28);
    inverted->Update(false);
    // The same numbers as without inversion but swapped: 156 rows now lie above the baseline and
    // 100 below.
    EXPECT_EQ(inverted->GetTopText(), L"9.4");
    EXPECT_EQ(inverted->GetBottomText(), L"6.0");
}

TEST_F(MapZoneTest, ColourModesChooseTheMapSetAndTheToggle)
{
    MapZoneFeedback touch;
    // Listening starts before colourMap(), whose Update(true) sends the first states checked
    // below.
    for (int type = 0; type <= 2; ++type)
        touch.listen(ActionStateInfo(L"Bar", ActionStateType(type)));
    CZoneColorMap* zone = colourMap();
    // Type 2 carries whether the toggle is offered, type 1 whether it is on.
    EXPECT_EQ(touch.states[2], 1);
    EXPECT_EQ(touch.states[1], 0);
    EXPECT_EQ(touch.texts[L""].first, GetStr("zone.colormap.variance").str());
    // toggle is null for a mode that has none; the loop then expects action 2 to leave both
    // booleans as they were.
    struct Case {
        int mode;
        const char* toggle;
        COLORREF colour; // of the map shown, with the toggle set
        int visible;
    };
    // For modes 0 and 1 the colour belongs to the map set the toggle switches to, not to the plain
    // power (30) or velocity map.
    for (const Case c : {Case{0, "Directional Power", RGB(0, 40, 0), 1}, Case{1, "Velocity Variance", RGB(0, 20, 0), 1},
                         Case{2, nullptr, RGB(0, 50, 0), 0}, Case{3, nullptr, RGB(0, 60, 0), 0}}) {
        setInt(0, "Color Mode", c.mode);
        zone->Update(false);
        const bool before[2] = {boolValue("Directional Power"), boolValue("Velocity Variance")};
        zone->DoAction(2, 0);
        zone->Update(false);
        EXPECT_EQ(touch.states[2], c.visible) << c.mode;
        if (c.toggle) {
            EXPECT_TRUE(boolValue(c.toggle)) << c.mode;
            EXPECT_EQ(touch.states[1], 1) << c.mode;
        } else {
            EXPECT_EQ(boolValue("Directional Power"), before[0]) << c.mode;
            EXPECT_EQ(boolValue("Velocity Variance"), before[1]) << c.mode;
        }
        auto probe = drawn(zone);
        // Row 20 lies inside the bar in both layouts, whether it starts at row 0 or at row 15.
        EXPECT_EQ(probe->at(10, 20), c.colour) << c.mode;
        // Power and flow: no labels and the bar over the whole height.
        const bool full = c.mode == 0 || c.mode == 3;
        EXPECT_EQ(zone->GetBarRect(), full ? CRect(0, 0, 32, 301) : CRect(0, 15, 32, 271)) << c.mode;
        EXPECT_EQ(probe->at(10, 2) == c.colour, full) << c.mode;
        zone->DoAction(2, 0); // back off for the next mode
    }
}

TEST_F(MapZoneTest, ColourMapStepsTheMapOfTheMode)
{
    CZoneColorMap* zone = colourMap();
    zone->DoAction(0, 0);
    EXPECT_EQ(intValue("Map ID"), 2);
    zone->Update(false);
    EXPECT_EQ(drawn(zone)->at(10, 20), RGB(0, 10, 0));
    zone->DoAction(1, 0);
    EXPECT_EQ(intValue("Map ID"), 1);
    setInt(0, "Color Mode", 0);
    zone->Update(false);
    zone->DoAction(0, 0);
    // There is a power file for id 1 alone, and still the id goes on to 2. "Map ID" keeps the 1 of
    // the velocity mode.
    EXPECT_EQ(intValue("Map ID #2 (Power)"), 2);
    EXPECT_EQ(intValue("Map ID"), 1);
    // An id without a map shows the set's default.
    zone->Update(false);
    EXPECT_EQ(zone->GetMapID(), 2);
    // With this variable at 1 while the mode is 0, the same step must leave the id at 2.
    setInt(0, "Activation value", 1);
    zone->Update(false);
    zone->DoAction(0, 0);
    EXPECT_EQ(intValue("Map ID #2 (Power)"), 2);
}

TEST_F(MapZoneTest, GrayMapPublishesItsValuesAndStepsThem)
{
    MapZoneFeedback touch;
    for (const wchar_t* id : {L"Gamma", L"Brightness", L"Contrast", L"Center"})
        touch.listen(ActionStateInfo(L"Bar", ActionStateType(0), id));
    auto* zone = mapZone<CZoneGrayMap>("Gray Map",
                                       mapInt("Map Type", 0) + mapInt("Gamma", 120) + mapInt("Brightness", 5) +
                                           mapInt("Contrast", 6) + mapInt("Center", 128) + mapInt("Priority", -1) +
                                           mapInt("Chroma", 0) + mapInt("Saturation", 0) + mapInt("Hue", 0),
                                       CRect(0, 0, 20, 257));
    EXPECT_EQ(touch.texts[L"Gamma"], std::make_pair(GetStr("zone.graymap.gamma").str(), std::wstring(L"120")));
    EXPECT_EQ(touch.texts[L"Center"].second, L"128");
    GammaMap expected;
    expected.Init(120, 5, 6, 128, false);
    EXPECT_EQ(std::memcmp(zone->GetGreyTable(), expected.GetMap(), 256), 0);
    const char* ids[] = {"Gamma", "Brightness", "Contrast", "Center"};
    const int* defaults[] = {&GammaMap::DefaultGamma, &GammaMap::DefaultBrightness, &GammaMap::DefaultContrast,
                             &GammaMap::DefaultCenter};
    // The actions come in threes for each value v: 3v raises, 3v + 1 lowers, 3v + 2 restores the
    // default. Gamma, starting at 120, goes to 121, then to 119 after two steps down, then to its
    // default; Contrast, v = 2, uses actions 6, 7 and 8.
    for (int v = 0; v < 4; ++v) {
        const int start = intValue(ids[v]);
        zone->DoAction(3 * v, 0);
        EXPECT_EQ(intValue(ids[v]), start + 1) << ids[v];
        zone->DoAction(3 * v + 1, 0);
        zone->DoAction(3 * v + 1, 0);
        EXPECT_EQ(intValue(ids[v]), start - 1) << ids[v];
        zone->DoAction(3 * v + 2, 0);
        EXPECT_EQ(intValue(ids[v]), *defaults[v]) << ids[v];
    }
    // 12 is the first number after the four groups of three (0 to 11). Gamma is at its default
    // already and has to stay there.
    zone->DoAction(12, 0);
    EXPECT_EQ(intValue("Gamma"), GammaMap::DefaultGamma);
}

TEST_F(MapZoneTest, GrayMapBarCurveAndPriorityLine)
{
    auto* zone = mapZone<CZoneGrayMap>("Gray Map",
                                       mapInt("Map Type", 0) + mapInt("Gamma", 100) + mapInt("Brightness", 0) +
                                           mapInt("Contrast", 0) + mapInt("Center", 128) + mapInt("Priority", 128) +
                                           mapInt("Chroma", 3) + mapInt("Saturation", 0) + mapInt("Hue", 0),
                                       CRect(0, 0, 20, 257));
    // Table entries hold red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has
    // red lowest, so the two ends are swapped before comparing.
    const auto colourOf = [&](int i) {
        const auto e = static_cast<std::uint32_t>(zone->GetColourTable()[i]);
        return RGB((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF);
    };
    // h = 256: entry r at row 256 - r, entry 0 at the bottom.
    setMode(0);
    auto probe = drawn(zone);
    EXPECT_EQ(probe->at(10, 256), colourOf(0));
    EXPECT_EQ(probe->at(10, 56), colourOf(200));
    // The priority line in the colour modes only, at 256 - 128 * 256 / 256.
    const int modeLines[][2] = {{0, 0}, {1, 0}, {3, 0}, {2, 1}, {4, 1}, {9, 1}, {12, 1}, {14, 1}, {15, 1}};
    for (const auto& m : modeLines) {
        setMode(m[0]);
        probe = drawn(zone);
        // The line is one row high and as wide as the zone, so there are 20 red pixels or none.
        EXPECT_EQ(probe->count(RGB(255, 0, 0)), 20 * m[1]) << m[0];
        EXPECT_EQ(probe->at(10, 128) == RGB(255, 0, 0), m[1] == 1) << m[0];
    }
    // -1 switches the line off even in mode 15, which the loop left set and which showed it.
    setInt(0, "Priority", -1);
    zone->Update(false);
    EXPECT_EQ(drawn(zone)->count(RGB(255, 0, 0)), 0);

    // A map type draws the grey table as a white curve instead.
    setInt(0, "Map Type", 1);
    // Mode and priority would both allow the line now, so its absence is due to the map type.
    setInt(0, "Priority", 128);
    zone->Update(false);
    probe = drawn(zone);
    EXPECT_GT(probe->count(RGB(255, 255, 255)), 10);
    EXPECT_EQ(probe->count(RGB(255, 0, 0)), 0);
    EXPECT_EQ(probe->at(10, 150), RGB(0, 0, 0));
}

TEST_F(MapZoneTest, MapZonesWiderThan2560PixelsAlwaysDrawTheBar)
{
    // One width on either side of the limit. Map Type 1 asks for the curve, so a filled bar at
    // 2561 comes from the width alone.
    for (const int width : {2560, 2561}) {
        entries.clear();
        zones.clear();
        auto* zone = mapZone<CZoneDopplerMap>("Doppler Map",
                                              mapInt("Map Type", 1) + mapInt("Gamma", 100) +
                                                  mapInt("Noise Level", 50) + mapInt("Saturation Level", 200) +
                                                  mapInt("Chroma", 0) + mapInt("Saturation", 0) + mapInt("Hue", 0),
                                              CRect(0, 0, width, 11));
        DrawingProbe probe(width, 11, RGB(7, 7, 7));
        zone->Draw(&probe.dc);
        // The bar fills its upper rows right across; the curve crosses them once.
        int lit = 0;
        // A curve leaves most of row 2 black, while the bar colours it from end to end, so lit ==
        // width tells the two apart.
        for (int x = 0; x < width; ++x)
            lit += probe.at(x, 2) != RGB(0, 0, 0);
        const bool bar = lit == width;
        EXPECT_EQ(bar, width > 2560) << width;
        // The map: 0 below the noise level, full from the saturation level on.
        const std::uint8_t* grey = zone->GetGreyTable();
        EXPECT_EQ(grey[49], 0);
        EXPECT_EQ(grey[200], 255);
        EXPECT_GT(grey[125], 0);
        EXPECT_LT(grey[125], 255);
    }
}

TEST_F(MapZoneTest, ElastoMapStepsGoRoundAndTheThresholdBoxSitsOnItsRows)
{
    // A zone 256 high leaves 226 rows between two labels of 15 each. Threshold 0 belongs at the
    // bottom, row 241, and 255 at the top, row 15.
    auto* zone = mapZone<CZoneElastoMap>("Elasto Map", mapInt("Map ID", 3) + mapInt("Thresh 1", 0) +
                                                           mapInt("Thresh 2", 255),
                                         CRect(0, 0, 32, 256));
    auto probe = drawn(zone);
    // H = 226: y1 = 241 - 0, y2 = 241 - 226.
    const auto dotted = [&](int row) {
        // One pixel of the threshold colour is enough, as a dotted line does not fill its row.
        // probe is captured by reference, so after the reassignment below the same lambda reads
        // the new picture.
        return probe->boxWhere(CRect(0, row, 31, row + 1), [&](int x, int y) {
            return probe->at(x, y) == CZoneElastoMap::kThresholdColor;
        });
    };
    EXPECT_TRUE(dotted(241));
    EXPECT_TRUE(dotted(15));
    EXPECT_FALSE(dotted(100));
    EXPECT_EQ(probe->at(10, 100), RGB(0, 73, 0)); // map 3 between the labels
    EXPECT_TRUE(litIn(*probe, CRect(0, 0, 32, 15)));
    EXPECT_TRUE(litIn(*probe, CRect(0, 241, 32, 256)));

    zone->DoAction(0, 0);
    EXPECT_EQ(intValue("Map ID"), 1); // after the last, the first
    zone->DoAction(1, 0);
    EXPECT_EQ(intValue("Map ID"), 3); // before the first, the last
    zone->DoAction(1, 0);
    EXPECT_EQ(intValue("Map ID"), 2);
    // Both thresholds are 255 now, so the lower line moves from row 241 to 241 - 226 = 15 as well.
    setInt(0, "Thresh 1", 255);
    zone->Update(false);
    probe = drawn(zone);
    EXPECT_FALSE(dotted(241));
}

TEST_F(MapZoneTest, LogCompressionAxesAndANarrowZone)
{
    // The two colours come without a value; setColor() fills in the line colour once the zone
    // exists, which is why Update(true) runs a second time.
    const std::string variables = R"(<variable id="border color" type="color"/>
<variable id="line color" type="color"/>
)" + mapInt("OutputPivot", 128) + mapInt("DynRange 1", 60) +
                                  mapInt("DynRange 2", 60) + mapInt("New Reject Level", 10);
    auto* zone = mapZone<CZoneLogComp>("Log Comp", variables, CRect(0, 0, 200, 120));
    setColor(0, "line color", RGB(0, 255, 0));
    zone->Update(true);
    EXPECT_TRUE(zone->IsLinearInput());
    // Linear input maps x in a width of n to 32766 * x / (n - 1): the last column, 195 of 196,
    // gives 32766, and 98 of 197 gives half, 16383.
    EXPECT_EQ(zone->InputIndexAt(195, 196), 0x7ffe);
    EXPECT_EQ(zone->InputIndexAt(98, 197), 16383);
    auto linear = drawn(zone);
    EXPECT_GT(linear->count(RGB(0, 255, 0)), 50);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPoint(5, 5), zone->widget()->mapToGlobal(QPoint(5, 5)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &click);
    }
    EXPECT_FALSE(zone->IsLinearInput());
    // On the logarithmic axis the same column gives 32766 * (10^0.5 - 1) / 9 = 7872 instead of
    // 16383.
    EXPECT_EQ(zone->InputIndexAt(98, 197), std::lround(32766 * (std::sqrt(10.0) - 1) / 9));
    EXPECT_FALSE(drawn(zone)->sameAs(*linear));

    entries.clear();
    zones.clear();
    auto* narrow = mapZone<CZoneLogComp>("Log Comp", variables, CRect(0, 0, 4, 120));
    setColor(0, "line color", RGB(0, 255, 0));
    narrow->Update(true);
    auto probe = drawn(narrow);
    EXPECT_EQ(probe->count(RGB(0, 255, 0)), 0); // only the start point
    // The zone must still paint something besides ground and default colour, so the missing line
    // does not mean an empty picture.
    EXPECT_TRUE(probe->boxWhere(CRect(1, 80, 4, 119), [&](int x, int y) {
        return probe->at(x, y) != RGB(0, 0, 0) && probe->at(x, y) != CZoneLogComp::kDefaultColor;
    }));
}
