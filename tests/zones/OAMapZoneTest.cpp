/*
 * Checks a colour bar zone that shows one map out of a shared set and lets actions or the wheel
 * step through the map ids. The maps are written as small images whose pixels encode their row and
 * id, so a drawn pixel tells which map and which row it came from. The set is global: tests load
 * it before making a zone, and TearDown empties it after the zones are gone. "Map ID" holds the
 * choice, and the zone follows it in Update.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneOAMap.h"
#include "imgchain/mapCollections.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <initializer_list>

using zones_test::ImageZoneTest;
using zones_test::standardVariables;
using zones_test::turnWheel;
using zones_test::movePointer;
using zones_test::zoneEntry;

namespace {

// Its green of 8 differs from the 3 in the maps, so screen and bar pixels cannot be confused.
constexpr COLORREF kOAMapScreen = RGB(9, 8, 7);

class OAMapZoneTest : public ImageZoneTest {
protected:
    void TearDown() override
    {
        // The zones go before the maps they show, and the set is emptied because the next test
        // would otherwise see it.
        zones.clear();
        mapCollections::m_oaMaps.removeAll();
        ImageZoneTest::TearDown();
    }
    // A map file per id: one column of 256 rows, row r of red r and blue id.
    void loadMaps(std::initializer_list<int> ids)
    {
        const std::filesystem::path maps = folder.path() / "oa";
        // A second call replaces the first set; without this, ids 0 to 2 would linger beside a new
        // set of 0, 1 and 5.
        std::filesystem::remove_all(maps);
        std::filesystem::create_directories(maps);
        for (int id : ids) {
            QImage column(1, 256, QImage::Format_RGB32);
            for (int y = 0; y < 256; ++y)
                column.setPixel(0, y, qRgb(y, 3, id));
            // The file's name carries the id, and PNG keeps the colours exact.
            ASSERT_TRUE(column.save(QString::fromStdWString((maps / (std::to_wstring(id) + L".png")).wstring())));
        }
        ASSERT_TRUE(mapCollections::m_oaMaps.load(maps.wstring(), false));
    }
    CZoneOAMap* oaMap(const CRect& rect = CRect(0, 0, 32, 256))
    {
        modes.SetBkgColor(kOAMapScreen);
        load(zoneEntry(R"(id="m" name="OA Bar" type="OA Map" container="0")",
                       standardVariables() + R"(<variable id="Map ID" type="integer" value="0"/>
)"));
        setRect(0, rect);
        auto* zone = make<CZoneOAMap>(0);
        zone->Update(true);
        return zone;
    }
    // Starts from a given id, lets the zone take it over, performs the action and returns the
    // resulting id.
    int step(CZoneOAMap* zone, int from, int action)
    {
        setInt(0, "Map ID", from);
        zone->Update(false);
        zone->DoAction(action, 0);
        return intOf(0, "Map ID");
    }
};

} // namespace

TEST_F(OAMapZoneTest, StepsWrapAtTheEndsAndAtGaps)
{
    loadMaps({0, 1, 2});
    CZoneOAMap* zone = oaMap();
    // Action 0 goes up and 1 goes down, wrapping between 2 and 0; action 7 does nothing.
    EXPECT_EQ(step(zone, 2, 0), 0);
    EXPECT_EQ(step(zone, 2, 1), 1);
    EXPECT_EQ(step(zone, 0, 1), 2);
    EXPECT_EQ(step(zone, 0, 0), 1);
    EXPECT_EQ(step(zone, 1, 7), 1);
    loadMaps({0, 1, 5});
    // With 0, 1 and 5 loaded, up from 1 finds no 2 and goes to the lowest id. Down from 5 finds no
    // 4 and goes to the highest, which is 5 again.
    EXPECT_EQ(step(zone, 1, 0), 0);
    EXPECT_EQ(step(zone, 5, 1), 5);
    // Not activable: nothing moves.
    setInt(0, "Activation value", 1);
    EXPECT_EQ(step(zone, 1, 0), 1);
}

TEST_F(OAMapZoneTest, TheWheelStepsOnlyWhileTheZoneIsActivated)
{
    loadMaps({0, 1, 2});
    CZoneOAMap* zone = oaMap();
    setInt(0, "Map ID", 1);
    zone->Update(false);
    turnWheel(zone, 120);
    EXPECT_EQ(intOf(0, "Map ID"), 1);
    movePointer(zone, QPoint(5, 5));
    ASSERT_TRUE(zone->ZoneActivated());
    turnWheel(zone, 120);
    EXPECT_EQ(intOf(0, "Map ID"), 2);
    // The zone takes over the new id before the next turn steps from it.
    zone->Update(false);
    turnWheel(zone, -120);
    EXPECT_EQ(intOf(0, "Map ID"), 1);
    zone->Update(false);
    // A turn of 0 counts as down, from 1 to 0.
    zone->WheelChangeVariableValue(0);
    EXPECT_EQ(intOf(0, "Map ID"), 0);
}

TEST_F(OAMapZoneTest, TheBarFillsTheZoneBetweenItsMargins)
{
    loadMaps({0, 1, 2});
    CZoneOAMap* zone = oaMap();
    CRect standard;
    zone->GetDefaultRect(&standard);
    EXPECT_EQ(standard, CRect(0, 0, 32, 256));
    setInt(0, "Map ID", 2);
    zone->Update(false);
    BITMAP info{};
    ASSERT_TRUE(zone->GetBar().GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 32);
    // The 256 rows less a margin of 15 at the top and at the bottom, so the bar covers rows 15 to
    // 240.
    EXPECT_EQ(info.bmHeight, 226);
    DrawingProbe drawn(32, 256);
    zone->Draw(&drawn.dc);
    // Both outer columns are checked, as the map's single column is stretched across the full
    // width.
    for (int x : {0, 31}) {
        EXPECT_EQ(drawn.at(x, 14), kOAMapScreen);
        // The map's first row at the bar's top, its last at the bottom.
        EXPECT_EQ(drawn.at(x, 15), RGB(0, 3, 2));
        EXPECT_EQ(drawn.at(x, 240), RGB(255, 3, 2));
        EXPECT_EQ(drawn.at(x, 241), kOAMapScreen);
    }
    // Rows in between are the map's, in order, none blended.
    for (int y = 16; y <= 240; ++y) {
        // 226 rows are picked from 256, so red must rise with each row. An unchanged green shows
        // that no screen colour was mixed in.
        EXPECT_GT(GetRValue(drawn.at(0, y)), GetRValue(drawn.at(0, y - 1))) << y;
        EXPECT_EQ(GetGValue(drawn.at(0, y)), 3) << y;
    }
    // An id the set does not hold shows the set's default map; "Map ID" keeps it.
    setInt(0, "Map ID", 9);
    zone->Update(false);
    EXPECT_EQ(intOf(0, "Map ID"), 9);
    EXPECT_TRUE(zone->GetBar().GetBitmap(&info));
}

// The two margins of 15 use up all 30 rows, so no bitmap is made and the zone is plain background.
TEST_F(OAMapZoneTest, AZoneThirtyPixelsHighHasNoBar)
{
    loadMaps({0});
    CZoneOAMap* zone = oaMap(CRect(0, 0, 32, 30));
    BITMAP info{};
    EXPECT_FALSE(zone->GetBar().GetBitmap(&info));
    DrawingProbe drawn(32, 30);
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.count(kOAMapScreen), 32 * 30);
}
