/*
 * Checks OAProcessor from its settings to its merged pixels. Settings go out as a packed byte
 * block that the simulated link keeps for inspection, and can be read back from the processor. The
 * merges lay a colour image, or a parameter image looked up in a colour table, over a grey palette
 * according to opacity. The colour tables belong to Optoacoustic and are shared, so the fixture
 * initialises them and resets the link before each test. The tests write straight into the
 * processor's image buffers, which exist once dimensions are set.
 */
#include "imgchain/ColorMap.h"
#include "imgchain/OAProcessor.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsOA.h"
#include "optoacoustic/Optoacoustic.h"
#include "simulators/OaLinkSimulated.h"
#include "sysutil/KvzProbe.h"

#include <QSize>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Puts four bytes together, lowest first. The work is done unsigned so that the top byte may set
// the sign bit, and byte by byte because an offset such as 94 is not aligned for a 32-bit read.
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::int32_t(std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
                        std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24);
}

// The values differ from each other, so two swapped fields cannot cancel out. Two are negative to
// check the sign, and the layout code needs more than 16 bits to show what the block keeps of it.
prmsOA distinctSettings()
{
    prmsOA p;
    p.m_probeId = 7;
    p.m_imageWidth = 640;
    p.m_imageHeight = 480;
    p.m_microns = UPoint(101, 102);
    p.m_origin = UPoint(-3, 44);
    p.m_soundVelocity = 1540;
    p.m_focusHeight = 12000;
    p.m_focusDepth = 25000;
    p.m_gain = -6;
    p.m_layoutCode = 0x12345;
    p.m_depthMm = 55;
    return p;
}

class OAProcessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Optoacoustic::init();
        COALinkSimulated::instance()->resetSimulation();
        // Four pixels make 8 bytes in a 16-bit image buffer and 16 bytes in the combined colour
        // buffer, the sizes copied in by the tests below.
        ASSERT_TRUE(oa.SetImageDimensions(4, 1));
        // Grey palette: entry b shows grey b.
        for (int b = 0; b < 256; ++b)
            palette[b] = b * 0x010101;
    }

    OAProcessor oa;
    std::int32_t palette[256];
    const ColorMap map; // 256 rows
};

TEST_F(OAProcessorTest, SettingsBlockCarriesEveryFieldAtItsOffset)
{
    KvzProbe probe;
    probe.setName(L"L7-Optic");
    // The probe is set first because its name travels in the block that SetOAParams sends.
    oa.SetProbe(&probe);
    oa.SetOAParams(distinctSettings());

    const std::vector<std::uint8_t> sent = COALinkSimulated::instance()->lastParamBytes();
    // The block is packed without gaps: 4 bytes of probe id, 48 of name, ten 4-byte fields, 2 of
    // layout code and 4 of depth make 98.
    ASSERT_EQ(sent.size(), 98u);
    EXPECT_EQ(int32At(sent, 0), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[4])), "L7-Optic");
    const std::int32_t expected[] = {640, 480, 101, 102, -3, 44, 1540, 12000, 25000, -6};
    // The ten fields lie at offsets 52 to 88, so the last one ends where the layout code begins at
    // 92.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(int32At(sent, 52 + 4 * i), expected[i]) << "offset " << 52 + 4 * i;
    // Just the low 16 bits of 0x12345 fit the field, low byte first: 0x45, then 0x23.
    EXPECT_EQ(sent[92] | sent[93] << 8, 0x2345);
    EXPECT_EQ(int32At(sent, 94), 55);
}

TEST_F(OAProcessorTest, ProbeNameFillsTheFieldUnterminatedAndStaysWithoutAProbe)
{
    KvzProbe probe;
    // 60 characters are more than the 48-byte field takes, so the name is cut and no terminating
    // zero remains.
    probe.setName(std::wstring(60, L'N'));
    oa.SetProbe(&probe);
    oa.SetOAParams(distinctSettings());
    std::vector<std::uint8_t> sent = COALinkSimulated::instance()->lastParamBytes();
    // The field is compared by its fixed range, because reading it as a C string would run on into
    // the image width.
    EXPECT_EQ(std::string(sent.begin() + 4, sent.begin() + 52), std::string(48, 'N'));
    EXPECT_EQ(int32At(sent, 52), 640) << "the name ran into the next field";

    // The name changes on the probe already set, and the settings are the same as before. The new
    // name must still go out, and the 43 bytes behind it must be zeroed so that no old N is left.
    probe.setName(L"short");
    oa.SetOAParams(distinctSettings());
    sent = COALinkSimulated::instance()->lastParamBytes();
    EXPECT_EQ(std::string(sent.begin() + 4, sent.begin() + 52), "short" + std::string(43, '\0'));

    // Without a probe the last name stays in the block, while the new id 9 proves that a fresh
    // block was sent.
    oa.SetProbe(nullptr);
    prmsOA other = distinctSettings();
    other.m_probeId = 9;
    oa.SetOAParams(other);
    sent = COALinkSimulated::instance()->lastParamBytes();
    EXPECT_EQ(int32At(sent, 0), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[4])), "short");
}

TEST_F(OAProcessorTest, ReadingBackFillsTheListedFieldsOnly)
{
    prmsOA sent = distinctSettings();
    // The code must come back as 65528 and not as -8, so the 16-bit field has to be widened
    // without its sign.
    sent.m_layoutCode = 0xFFF8; // negative as 16 bits
    oa.SetOAParams(sent);

    // These three fields get marks before the read-back, since a fresh record's defaults could not
    // show whether they were overwritten.
    prmsOA back;
    back.m_modeId = 3;
    back.m_colorOpacity = 77;
    back.m_numSamples = 999;
    oa.GetOAParams(back);
    EXPECT_EQ(back.m_probeId, 7);
    EXPECT_EQ(back.m_imageWidth, 640);
    EXPECT_EQ(back.m_imageHeight, 480);
    EXPECT_EQ(back.m_microns, UPoint(101, 102));
    EXPECT_EQ(back.m_origin, UPoint(-3, 44));
    EXPECT_EQ(back.m_soundVelocity, 1540);
    EXPECT_EQ(back.m_focusHeight, 12000);
    EXPECT_EQ(back.m_focusDepth, 25000);
    EXPECT_EQ(back.m_gain, -6);
    EXPECT_EQ(back.m_depthMm, 55);
    EXPECT_EQ(back.m_layoutCode, 0xFFF8);
    EXPECT_EQ(back.m_modeId, 3);
    EXPECT_EQ(back.m_colorOpacity, 77);
    EXPECT_EQ(back.m_numSamples, 999);
}

TEST_F(OAProcessorTest, CombinedColourBlendsOverTheGreyByItsOpacity)
{
    // Pixels: opaque, transparent, half, opaque over another grey.
    const std::uint8_t combined[16] = {10, 20, 30, 255, 10, 20, 30, 0, 0, 0, 255, 128, 200, 100, 50, 255};
    // The bytes of a pixel are blue, green, red, opacity, so 10, 20, 30 appears as 0x1E140A in the
    // output.
    std::memcpy(oa.GetOAImageColorCombined(), combined, sizeof combined);
    const std::uint8_t b[4] = {99, 99, 100, 7};
    std::int32_t out[4] = {};
    ASSERT_TRUE(oa.MergeToXRGBOACombined(0, b, out, palette, map, nullptr));
    // Opacity 255 shows the colour alone and opacity 0 the grey alone: 99 becomes 0x636363.
    EXPECT_EQ(out[0], 0x1E140A);
    EXPECT_EQ(out[1], 0x636363);
    // (127 * 100 + 255 * 128) / 255 = 177 red; 127 * 100 / 255 = 49 elsewhere.
    EXPECT_EQ(out[2], 177 << 16 | 49 << 8 | 49);
    EXPECT_EQ(out[3], 0x3264C8);

    EXPECT_FALSE(oa.MergeToXRGBOACombined(0, nullptr, out, palette, map, nullptr));
    EXPECT_FALSE(oa.MergeToXRGBOACombined(0, b, nullptr, palette, map, nullptr));
    EXPECT_FALSE(oa.MergeToXRGBOACombined(0, b, out, nullptr, map, nullptr));
}

TEST_F(OAProcessorTest, ParameterImagesIndexTheirTableByMagnitude)
{
    RGBQUAD* hg = Optoacoustic::getOAColorTableHG();
    RGBQUAD* ox = Optoacoustic::getOAColorTableOX();
    // RGBQUAD also starts with blue, so {1, 2, 3} is seen as 0x030201. Entry 0 gets a colour with
    // opacity 0, which must not be visible.
    hg[4095] = RGBQUAD{1, 2, 3, 255};
    hg[3] = RGBQUAD{4, 5, 6, 255};
    hg[0] = RGBQUAD{9, 9, 9, 0};
    ox[100] = RGBQUAD{7, 8, 9, 255};
    // The table index is the value without its sign, held to the last entry: -5000 reads entry
    // 4095, and -3 and 3 both read entry 3.
    const std::int16_t values[4] = {-5000, -3, 3, 0};
    std::memcpy(oa.GetOAImageColorHemoglobin(), values, sizeof values);
    const std::int16_t oxygen[4] = {100, -100, 100, 100};
    std::memcpy(oa.GetOAImageColorOxygenation(), oxygen, sizeof oxygen);
    const std::uint8_t b[4] = {40, 40, 40, 40};
    std::int32_t out[4] = {};

    // With both bits set the hemoglobin image is the one shown.
    ASSERT_TRUE(oa.MergeToXRGBOA_HG_OX(8 | 4, b, out, palette, map, nullptr));
    EXPECT_EQ(out[0], 0x030201);
    EXPECT_EQ(out[1], 0x060504);
    EXPECT_EQ(out[2], 0x060504);
    EXPECT_EQ(out[3], 0x282828) << "opacity 0 shows the grey";

    // Bit 4 alone selects oxygenation, and -100 reads the same entry as 100.
    ASSERT_TRUE(oa.MergeToXRGBOA_HG_OX(4, b, out, palette, map, nullptr));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0x090807) << i;
}

TEST_F(OAProcessorTest, ParameterMergeRefusesWhatItCannotShow)
{
    const std::uint8_t b[4] = {};
    std::int32_t out[4] = {};
    const std::uint32_t shortTable[10] = {};
    const ColorMap shortMap(1, QSize(1, 10), shortTable);
    // None of these modes contains bit 4 or bit 8, so there is no parameter image to show.
    for (int mode : {0, 1, 2, 16, 0x100})
        EXPECT_FALSE(oa.MergeToXRGBOA_HG_OX(mode, b, out, palette, map, nullptr)) << mode;
    EXPECT_FALSE(oa.MergeToXRGBOA_HG_OX(8, nullptr, out, palette, map, nullptr));
    EXPECT_FALSE(oa.MergeToXRGBOA_HG_OX(8, b, nullptr, palette, map, nullptr));
    EXPECT_FALSE(oa.MergeToXRGBOA_HG_OX(8, b, out, nullptr, map, nullptr));
    // A map with 10 rows is refused, since the merge cannot use it for the full range of grey
    // values.
    EXPECT_FALSE(oa.MergeToXRGBOA_HG_OX(8, b, out, palette, shortMap, nullptr));

    // An empty size is accepted, but the merges must then refuse rather than read through missing
    // buffers.
    ASSERT_TRUE(oa.SetImageDimensions(0, 0)); // no image buffers at all
    EXPECT_FALSE(oa.MergeToXRGBOA_HG_OX(8, b, out, palette, map, nullptr));
    EXPECT_FALSE(oa.MergeToXRGBOACombined(0, b, out, palette, map, nullptr));
}

TEST_F(OAProcessorTest, GreyMergePicksTheWavelengthByFlags)
{
    const std::uint8_t shortWl[4] = {1, 2, 3, 4};
    const std::uint8_t longWl[4] = {0x10, 0x20, 0x30, 0x40};
    std::memcpy(oa.GetOAImageBWShortWL(), shortWl, 4);
    std::memcpy(oa.GetOAImageBWLongWL(), longWl, 4);
    struct Case {
        int flags;
        std::int32_t first;
    };
    // The short wavelength needs both 0x100 and 0x001. Either bit alone gives the long one, and
    // the further bit in 0x301 makes no difference.
    for (const Case c : {Case{0x101, 0x010101}, Case{0x100, 0x101010}, Case{0x001, 0x101010}, Case{0x301, 0x010101}}) {
        std::int32_t out[5] = {-1, -1, -1, -1, -1};
        // A count of 3 leaves the fourth entry at -1 although the source image has four pixels.
        ASSERT_TRUE(oa.MergeToXRGBBW(c.flags, out, palette, nullptr, 3));
        EXPECT_EQ(out[0], c.first) << c.flags;
        EXPECT_EQ(out[3], -1) << "wrote past the count";
    }
    std::int32_t out[4];
    EXPECT_FALSE(oa.MergeToXRGBBW(0x101, nullptr, palette, nullptr, 4));
    EXPECT_FALSE(oa.MergeToXRGBBW(0x101, out, nullptr, nullptr, 4));

    // A count beyond the source buffer is cut at its end.
    std::vector<std::int32_t> big(100, -1);
    // The source is 8 bytes long for four pixels. Entries 4 to 7 therefore come from zero bytes
    // and show palette[0], and from entry 8 on the output is left alone.
    ASSERT_TRUE(oa.MergeToXRGBBW(0x101, big.data(), palette, nullptr, 100));
    EXPECT_EQ(big[7], 0);
    EXPECT_EQ(big[8], -1);
}

TEST_F(OAProcessorTest, OpacityBuffersLoadIntoTheSharedTables)
{
    ASSERT_EQ(oa.OAAlphaChannelRelativeSize(), 8192u);
    ASSERT_EQ(oa.OAAlphaChannelTotalSize(), 8192u);
    // One opacity is written per table entry, 4096 in each 8192-byte buffer. The casts wrap, so
    // entry 100 gets 700 - 512 = 188 in the relative buffer and 155 in the total one.
    for (int i = 0; i < 4096; ++i) {
        oa.GetOAAlphaChannelRelative()[i] = std::uint8_t(i * 7);
        oa.GetOAAlphaChannelTotal()[i] = std::uint8_t(255 - i);
    }
    // This is a copy taken beforehand, so the check below can tell that loading the relative
    // opacities leaves the hemoglobin table alone.
    const RGBQUAD hgBefore = Optoacoustic::getOAColorTableHG()[10];
    oa.SetOAAlphaChannelRelative();
    RGBQUAD* ox = oa.GetOATableOX();
    ASSERT_EQ(ox, Optoacoustic::getOAColorTableOX());
    for (int i : {0, 1, 100, 4095})
        EXPECT_EQ(ox[i].rgbReserved, std::uint8_t(i * 7)) << i;
    EXPECT_EQ(Optoacoustic::getOAColorTableHG()[10].rgbReserved, hgBefore.rgbReserved);

    oa.SetOAAlphaChannelTotal();
    RGBQUAD* hg = oa.GetOATableHG();
    ASSERT_EQ(hg, Optoacoustic::getOAColorTableHG());
    for (int i : {0, 1, 100, 4095})
        EXPECT_EQ(hg[i].rgbReserved, std::uint8_t(255 - i)) << i;
}

// Counts the rebuilds that CalcAll triggers through the virtual call, and still passes each one on
// so that the map is really built.
class CountingOAProcessor : public OAProcessor {
public:
    void CalcMapCompression() override
    {
        ++rebuilds;
        OAProcessor::CalcMapCompression();
    }
    int rebuilds = 0;
};

TEST(OAProcessorGreyMap, RebuildsOnlyAfterAChangeAndMapsModeEightInPlace)
{
    CountingOAProcessor oa;
    oa.CalcAll();
    // A new processor has no rebuild pending.
    EXPECT_EQ(oa.rebuilds, 0);

    prmsMapB inverted;
    inverted.m_gamma = 100;
    inverted.m_mapCenter = 128;
    inverted.m_invert = 1;
    oa.SetMapCompressionParams(inverted);
    oa.CalcAll();
    // An equal record raises nothing, so the second CalcAll adds no rebuild.
    oa.SetMapCompressionParams(inverted);
    oa.CalcAll();
    EXPECT_EQ(oa.rebuilds, 1);

    std::uint8_t data[3] = {0, 100, 255};
    // Process returns false even in mode 8, where it does change the data, so the result is no
    // sign of whether mapping took place.
    EXPECT_FALSE(oa.Process(data, 3, 4));
    EXPECT_EQ(data[1], 100) << "only mode 8 maps";
    EXPECT_FALSE(oa.Process(data, 3, 8));
    EXPECT_GT(data[0], data[2]) << "the inverted map was not applied";
    EXPECT_FALSE(oa.Process(nullptr, 3, 8));
}

TEST(OAProcessorBuffers, DimensionsSizeAndClearingEmptiesEveryBuffer)
{
    OAProcessor oa;
    ASSERT_TRUE(oa.SetImageDimensions(30, 20));
    EXPECT_FALSE(oa.SetImageDimensions(-1, 20));

    struct Buffer {
        unsigned char* data;
        std::size_t bytes;
    };
    // 30 x 20 is 600 pixels, at 2 bytes each for the grey and parameter images and 4 for the
    // combined one. The opacity buffers have a fixed size that does not depend on the image.
    const Buffer buffers[] = {
        {oa.GetOAImageBWShortWL(), 1200},
        {oa.GetOAImageBWLongWL(), 1200},
        {reinterpret_cast<unsigned char*>(oa.GetOAImageColorHemoglobin()), 1200},
        {reinterpret_cast<unsigned char*>(oa.GetOAImageColorOxygenation()), 1200},
        {oa.GetOAImageColorCombined(), 2400},
        {oa.GetOAAlphaChannelRelative(), 8192},
        {oa.GetOAAlphaChannelTotal(), 8192},
    };
    for (const Buffer& b : buffers) {
        ASSERT_NE(b.data, nullptr);
        // The filling also makes the clearing visible, as a buffer that is already zero would pass
        // without it.
        std::memset(b.data, 0xAB, b.bytes); // the sanitizer catches a short buffer
    }
    oa.ClearImageBuffers();
    for (const Buffer& b : buffers)
        for (std::size_t i = 0; i < b.bytes; ++i)
            ASSERT_EQ(b.data[i], 0) << i;
}
} // namespace
