#include "imgchain/ColorMap.h"
#include "imgchain/MapCollection.h"
#include "imgchain/mapCollections.h"

#include "platform/ScratchFolder.h"

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
std::vector<std::uint32_t> entries(const ColorMap& map)
{
    return std::vector<std::uint32_t>(map.data(), map.data() + std::size_t(map.width()) * map.height());
}

// A 2 x rows map whose first column has red alternating 255 / 0 and green
// counting the rows, so that a blend of two rows shows in both.
ColorMap colourRamp(int rows)
{
    std::vector<std::uint32_t> table;
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t pixel = (r % 2 ? 0xFF0000u : 0u) | std::uint32_t(r & 0xFF) << 8;
        table.push_back(pixel);
        table.push_back(0x0000FFu);
    }
    return ColorMap(9, QSize(2, rows), table.data());
}

std::uint32_t at(const ColorMap& map, int row)
{
    return map.data()[std::size_t(row) * map.width()];
}

// A one-column image of the given colours, saved as PNG in format (a
// paletted one with the colours as its palette).
void savePng(const ScratchFolder& folder, const std::string& name, const std::vector<QRgb>& colours,
             QImage::Format format = QImage::Format_ARGB32)
{
    const int rows = int(colours.size());
    QImage image(1, rows, format == QImage::Format_Indexed8 ? format : QImage::Format_ARGB32);
    if (format == QImage::Format_Indexed8)
        image.setColorTable(QVector<QRgb>(colours.begin(), colours.end()));
    for (int y = 0; y < rows; ++y)
        image.setPixel(0, y, format == QImage::Format_Indexed8 ? uint(y) : colours[y]);
    ASSERT_TRUE(image.convertToFormat(format).save(QString::fromStdString((folder.path() / name).string()), "PNG"));
}
} // namespace

TEST(ColorMap, BuiltInMapRunsFromCyanThroughBlueAndRedToYellow)
{
    const ColorMap map;
    EXPECT_EQ(map.width(), 1);
    EXPECT_EQ(map.height(), 256);
    EXPECT_EQ(map.id(), 0);
    EXPECT_EQ(at(map, 0), 0x00FFFFu);
    EXPECT_EQ(at(map, 127), 0x0001FFu);
    EXPECT_EQ(at(map, 128), 0xFF0100u);
    EXPECT_EQ(at(map, 255), 0xFFFF00u);
}

TEST(ColorMap, ImagesOfAnyFormatLoadWithTheTopByteCleared)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, 0x80123456);
    argb.setPixel(1, 0, 0xFFABCDEF);
    EXPECT_EQ(entries(ColorMap(4, argb)), (std::vector<std::uint32_t>{0x123456, 0xABCDEF}));

    QImage paletted(2, 1, QImage::Format_Indexed8);
    paletted.setColorTable({0xFF102030, 0xFF405060});
    paletted.setPixel(0, 0, 1);
    paletted.setPixel(1, 0, 0);
    EXPECT_EQ(entries(ColorMap(4, paletted)), (std::vector<std::uint32_t>{0x405060, 0x102030}));

    QImage rgb24(1, 1, QImage::Format_RGB888);
    rgb24.setPixel(0, 0, 0xFF0A0B0C);
    const ColorMap fromRgb(6, rgb24);
    EXPECT_EQ(fromRgb.id(), 6);
    EXPECT_EQ(entries(fromRgb), (std::vector<std::uint32_t>{0x0A0B0C}));
}

TEST(MapCollection, LoadsNumberedPngsInNameOrderIgnoringCase)
{
    ScratchFolder folder;
    savePng(folder, "3.png", {0xFF000003});
    savePng(folder, "abc.png", {0xFF0000AB});
    savePng(folder, "B.png", {0xFF00000B}); // after abc ignoring case, before it otherwise
    savePng(folder, "10.png", {0xFF000010, 0xFF000011}, QImage::Format_Indexed8);
    savePng(folder, "2.png", {0xFF000002}, QImage::Format_RGB888);
    folder.store("7.png", "not an image at all");
    folder.store("5.txt", "");

    MapCollection maps;
    EXPECT_EQ(maps.map(0), nullptr); // never loaded
    EXPECT_TRUE(maps.load(folder.path().wstring(), false));
    EXPECT_EQ(maps.size(), 5);
    EXPECT_EQ(maps.firstID(), 10);
    EXPECT_EQ(maps.lastID(), 0);
    EXPECT_TRUE(maps.exists(3));
    EXPECT_FALSE(maps.exists(7));

    EXPECT_EQ(entries(*maps.map(0)), (std::vector<std::uint32_t>{0xAB}));
    EXPECT_EQ(entries(*maps.map(10)), (std::vector<std::uint32_t>{0x10, 0x11}));
    EXPECT_EQ(entries(*maps.map(2)), (std::vector<std::uint32_t>{0x02}));
    EXPECT_EQ(maps.map(3)->id(), 3);
    const ColorMap* fallback = maps.map(7);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(entries(*fallback), entries(ColorMap()));

    maps.removeAll();
    EXPECT_EQ(maps.size(), 0);
    EXPECT_EQ(maps.firstID(), 0);
    EXPECT_EQ(maps.map(3), fallback);
}

TEST(MapCollection, MissingFolderLeavesOnlyTheFallback)
{
    ScratchFolder folder;
    MapCollection maps;
    EXPECT_TRUE(maps.load(folder.wide(L"/no such folder"), false));
    EXPECT_EQ(maps.size(), 0);
    EXPECT_EQ(maps.firstID(), 0);
    EXPECT_EQ(maps.lastID(), 0);
    ASSERT_NE(maps.map(4), nullptr);
    EXPECT_EQ(maps.map(4)->height(), 256);
}

TEST(MapCollection, ProcessWideCollectionsStartEmpty)
{
    for (const MapCollection* maps :
         {&mapCollections::m_velocityMaps, &mapCollections::m_velocityVarianceMaps, &mapCollections::m_powerMaps,
          &mapCollections::m_directionalPowerMaps, &mapCollections::m_tdiMaps, &mapCollections::m_flowMaps,
          &mapCollections::m_elastoMaps, &mapCollections::m_oaMaps}) {
        EXPECT_EQ(maps->size(), 0);
        EXPECT_EQ(maps->map(0), nullptr);
    }
}

TEST(ColorMapResample, NoShiftWithInvertTurnsTheMapUpsideDown)
{
    const ColorMap source = colourRamp(6);
    const ColorMap flipped(source, 0, true);
    EXPECT_EQ(flipped.id(), 9);
    ASSERT_EQ(flipped.height(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(at(flipped, r), at(source, 5 - r)) << r;
    EXPECT_EQ(entries(ColorMap(source, 0, false)), entries(source));

    ColorMap self = source;
    self.resample(self, 0, true);
    EXPECT_EQ(entries(self), entries(flipped));
}

TEST(ColorMapResample, ShiftStretchesEachHalfWithIntegerBlends)
{
    const ColorMap source = colourRamp(256);
    const ColorMap shifted(source, 10, false);
    // Rows 0..127 fill rows 0..137, rows 128..255 fill rows 138..255.
    EXPECT_EQ(at(shifted, 0), at(source, 0));
    EXPECT_EQ(at(shifted, 137), at(source, 127));
    EXPECT_EQ(at(shifted, 138), at(source, 128));
    EXPECT_EQ(at(shifted, 255), at(source, 255));
    // Row 69 lies between source rows 63 and 64 (weights 5 and 132 of 137).
    EXPECT_EQ(at(shifted, 69), 0x093F00u);
    // Row 200 lies between source rows 195 and 196 (weights 82 and 35 of 117).
    EXPECT_EQ(at(shifted, 200), 0xB2C300u);
    EXPECT_EQ(shifted.data()[69 * 2 + 1], 0x0000FFu);

    const ColorMap inverted(source, 10, true);
    EXPECT_EQ(at(inverted, 255 - 69), 0x093F00u);
}

TEST(ColorMapResample, ShiftIsKeptInsideTheMap)
{
    const ColorMap source = colourRamp(256);
    EXPECT_EQ(entries(ColorMap(source, 128, false)), entries(ColorMap(source, 127, false)));
    EXPECT_EQ(entries(ColorMap(source, -900, false)), entries(ColorMap(source, -127, false)));
    const ColorMap down(source, -127, false);
    EXPECT_EQ(at(down, 0), at(source, 127)); // the upper half shrinks to one row
    EXPECT_EQ(at(down, 1), at(source, 128));

    // An odd height keeps the last row, which no half reaches.
    const ColorMap odd = colourRamp(7);
    const ColorMap oddShifted(odd, 1, false);
    EXPECT_EQ(at(oddShifted, 6), at(odd, 6));
    EXPECT_EQ(at(oddShifted, 3), at(odd, 2));
    // Too small to shift at all.
    EXPECT_EQ(entries(ColorMap(colourRamp(3), 1, false)), entries(colourRamp(3)));
}
