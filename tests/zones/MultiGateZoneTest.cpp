/*
 * Checks how a multi-gate zone turns images handed to a static handler into a coloured strip along
 * one scan line. The fixture describes the line, gate and probe geometry, and works out the
 * expected pixels with the same coordinate function for comparison with what the zone draws.
 * Single-threaded tests push one flat image and inspect strip, mask and palette. The last test
 * pushes from a second thread while zones are created and destroyed, and relies on flat images to
 * reveal a mix of two.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneMultiGate.h"
#include "imgchain/ColorMap.h"
#include "imgchain/mapCollections.h"
#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

using zones_test::imageVariables;
using zones_test::ImageZoneTest;
using zones_test::zoneEntry;

namespace {

// Notes every paint and whether the strip's centre column held one value.
class WatchedMultiGate : public CZoneMultiGate {
public:
    using CZoneMultiGate::CZoneMultiGate;
    // Lets the base class paint, then reads the result back along one column. Each row that
    // differs from the top one adds to torn. The atomic draws goes up last, so whoever sees it
    // reach a number finds the other counts for those paints done.
    void Draw(CDC* dc) override
    {
        CZoneMultiGate::Draw(dc);
        if (column < 0)
            return;
        const COLORREF first = dc->GetPixel(column, top);
        for (int y = top; y < bottom; ++y)
            if (dc->GetPixel(column, y) != first)
                ++torn;
        // Black means no image was showing. Such a paint is uniform too, so strips are counted
        // separately to prove that real images were checked.
        if (first != RGB(0, 0, 0))
            ++strips;
        ++draws;
    }
    // Negative until a test has set the strip's position; paints before that are not counted.
    int column = -1;
    int top = 0;
    int bottom = 0;
    std::atomic<int> draws{0};
    int strips = 0;
    int torn = 0;
};

class MultiGateZoneTest : public ImageZoneTest {
protected:
    // A gate of 100 samples from sample 20 on the line at element 96; 500 um
    // samples at 600 um pixels.
    void describe()
    {
        // With 500 um samples, a start of 10000 um is sample 20 and a size of 50000 um is 100
        // samples.
        load(zoneEntry(R"(id="m" name="Gates" type="MultiGate PW" container="0")",
                       imageVariables(R"x(<variable id="Line position" type="integer" value="96"/>
<variable id="Line angle" type="integer" value="0"/>
<variable id="SV Start" type="integer" value="10000"/>
<variable id="SV Size" type="integer" value="50000"/>
<variable id="Image Flip" type="integer" value="0"/>
<variable id="Baseline" type="integer" value="0"/>
<variable id="Width Ratio" type="integer" value="0"/>
<variable id="Map" type="integer" value="2"/>
)x")));
        useGeometry(0, linearSetup());
        setPoint(0, "Microns", UPoint(600, 600));
    }
    CZoneMultiGate* multiGate()
    {
        describe();
        auto* zone = make<CZoneMultiGate>(0);
        zone->Update(true);
        return zone;
    }
    UPoint pixel(int sample)
    {
        return sysutil::GetPixelCoordinates(96, sample, geometry.origin, UPoint(600, 600), geometry.samplingFrequency,
                                            0, 0, &geometry.probe, 1540, 0, 160, 130, 0);
    }
    // The box (right and bottom inclusive) of the pixels of that colour.
    static CRect boxOf(const DrawingProbe& probe, COLORREF colour)
    {
        const auto box = probe.boxWhere(RECT{0, 0, 160, 130}, [&](int x, int y) { return probe.at(x, y) == colour; });
        // Without a matching pixel the box is empty, so a strip that wasn't drawn fails the
        // comparison.
        return box ? CRect(*box) : CRect();
    }
    static void push(unsigned char value, int width = 32, int height = 200)
    {
        std::vector<unsigned char> image(static_cast<std::size_t>(width) * height, value);
        MultiGateHandler::UpdateImage(image.data(), width, height);
    }
};

} // namespace

TEST_F(MultiGateZoneTest, TheStripFillsTheGateAndThirtyPercentOfTheWidth)
{
    CZoneMultiGate* zone = multiGate();
    EXPECT_EQ(zone->GetGateStart(), 20);
    EXPECT_EQ(zone->GetGateSamples(), 100);
    push(200);
    const COLORREF colour = zone->GetPaletteEntry(200);
    const UPoint p0 = pixel(20);
    // Sample 20 + 100 = 120 is the first one past the gate, so the strip's last row is the one
    // above it.
    const UPoint p1 = pixel(120);
    const int mid = (p0.y + p1.y) / 2;
    DrawingProbe drawn(160, 130);
    zone->Draw(&drawn.dc);
    // 48 columns from 24 left of the line, rows from the gate's start to its end.
    EXPECT_EQ(boxOf(drawn, colour), CRect(p0.x - 24, p0.y, p0.x + 23, p1.y - 1));
    // Thirty percent of 160 columns is 48, covering offsets -24 to 23; offset 24 is the first
    // column outside.
    EXPECT_EQ(drawn.at(p0.x + 24, mid), RGB(0, 0, 0));
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    // The mask is black where the strip lies and white elsewhere.
    EXPECT_EQ(mask.at(p0.x, mid), RGB(0, 0, 0));
    EXPECT_EQ(mask.at(p0.x + 30, mid), RGB(255, 255, 255));
    // A baseline of 8 of 32 columns moves the strip a quarter of its width.
    setInt(0, "Baseline", 8);
    // 8 / 32 of 48 columns is 12, so the edges move from -24 and 23 to -36 and 11.
    zone->Update(false);
    DrawingProbe shifted(160, 130);
    zone->Draw(&shifted.dc);
    EXPECT_EQ(boxOf(shifted, colour), CRect(p0.x - 36, p0.y, p0.x + 11, p1.y - 1));
}

TEST_F(MultiGateZoneTest, APaletteComesFromTheVelocityMap)
{
    // Map 3: a column of 256 rows, row i of red i; the set's default map for any other id.
    std::filesystem::create_directories(folder.path() / "maps");
    QImage column(2, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 2; ++x)
            column.setPixel(x, y, qRgb(y, x * 50, 7));
    ASSERT_TRUE(column.save(QString::fromStdWString(folder.path().wstring() + L"/maps/3.png")));
    ASSERT_TRUE(mapCollections::m_velocityMaps.load(folder.path().wstring() + L"/maps", false));
    CZoneMultiGate* zone = multiGate();
    setInt(0, "Map", 3);
    zone->Update(false);
    for (int value : {0, 100, 255})
        EXPECT_EQ(zone->GetPaletteEntry(value), RGB(value, 0, 7)) << value;
    setInt(0, "Map", 7);
    zone->Update(false);
    const ColorMap* fallback = mapCollections::m_velocityMaps.map(7);
    ASSERT_NE(fallback, nullptr);
    for (int value : {0, 100, 255}) {
        // Multiplying by the width lands on the first pixel of that row. The map stores red in the
        // high byte, whereas COLORREF has it in the low one, hence the unpacking.
        const std::uint32_t xrgb = fallback->data()[static_cast<std::size_t>(value) * fallback->width()];
        EXPECT_EQ(zone->GetPaletteEntry(value), RGB((xrgb >> 16) & 0xFF, (xrgb >> 8) & 0xFF, xrgb & 0xFF)) << value;
    }
    mapCollections::m_velocityMaps.removeAll();
}

TEST_F(MultiGateZoneTest, AnInactiveZoneShowsNothing)
{
    CZoneMultiGate* zone = multiGate();
    push(200);
    setInt(0, "Activation value", 1);
    zone->Update(false);
    // The probe starts in another colour, so black everywhere shows that the zone painted its
    // background.
    DrawingProbe drawn(160, 130, RGB(1, 2, 3));
    zone->Draw(&drawn.dc);
    EXPECT_EQ(drawn.count(RGB(0, 0, 0)), 160 * 130);
    DrawingProbe mask(160, 130);
    zone->DrawMask(&mask.dc);
    EXPECT_EQ(mask.count(RGB(255, 255, 255)), 160 * 130);
}

TEST_F(MultiGateZoneTest, ImagesFromAnotherThreadArriveWholeWhileTheZoneComesAndGoes)
{
    std::atomic<bool> stop{false};
    std::thread chain([&] {
        // Each image one flat value, so a torn strip shows two.
        for (unsigned char value = 60; !stop; value = value == 60 ? 180 : 60)
            push(value);
    });
    const UPoint p0 = pixel(20);
    const UPoint p1 = pixel(120);
    int strips = 0;
    for (int round = 0; round < 4; ++round) {
        // Each round loads a new description, and the last entry is the one used.
        describe();
        zones.emplace_back(new WatchedMultiGate(entry(entries.size() - 1).info));
        auto* zone = static_cast<WatchedMultiGate*>(zones.back().get());
        // Set before Create, so that the first paint is already checked.
        zone->column = p0.x;
        zone->top = p0.y;
        zone->bottom = p1.y - 1;
        ASSERT_TRUE(zone->Create(&entry(entries.size() - 1).variables));
        zone->Update(true);
        EXPECT_TRUE(runQtUntil([&] { return zone->draws >= 5; })) << round;
        EXPECT_EQ(zone->torn, 0) << round;
        strips += zone->strips;
        // The zone was created with the address of its entry's variables, so zones are destroyed
        // before entries.
        zones.clear();
        entries.clear();
    }
    stop = true;
    // The thread uses the local stop flag, so it has to end before the flag does.
    chain.join();
    EXPECT_GT(strips, 0);
    // Without a zone the images go nowhere.
    push(10);
}
