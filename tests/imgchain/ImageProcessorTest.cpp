/*
 * Exercises ImageProcessor through a small subclass that keeps one parameter record per stage, and
 * calls the table look-up of OptimizedFilters directly. A setter raises its stage's flag when the
 * record differs from the stored one, CalcAll lowers the flags again, and the tests read them
 * between those steps. The merging tests need dimensions and a frame handed to Process first,
 * because MergeToXRGB refuses to run without a frame. The look-up tests compare each output pixel
 * with a plain table access.
 */
#include "imgchain/ImageProcessor.h"
#include "imgchain/OptimizedFilters.h"
#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace
{
// A processor with one record per stage that counts how often each stage
// is rebuilt, as every real processor's CalcAll does.
class CountingProcessor : public ImageProcessor {
public:
    void SetScParams(const prmsScanConvert& p) { TakeRecord(m_sc, p, m_needScanConversion); }
    void SetMapParams(const prmsMapB& p) { TakeRecord(m_map, p, m_needMapCompression); }
    void SetFilterParams(const prmsFilterB& p) { TakeRecord(m_filter, p, m_needFilter); }

    // The flags have to be added up before the base call, because ImageProcessor::CalcAll lowers
    // them and the counters would then stay at 0. A raised flag adds 1 and a lowered one adds 0.
    void CalcAll() override
    {
        scanConversions += m_needScanConversion;
        mapCompressions += m_needMapCompression;
        filterResets += m_needFilter;
        ImageProcessor::CalcAll();
    }

    void Process(const std::vector<std::uint8_t>& frame)
    {
        // The frame is copied first and the pointer taken afterwards, since the assignment may
        // move the vector's storage. The copy also lets the caller's vector go away while m_image
        // is still in use.
        m_frame = frame;
        m_image = m_frame.data();
    }

    int scanConversions = 0;
    int mapCompressions = 0;
    int filterResets = 0;

private:
    prmsScanConvert m_sc;
    prmsMapB m_map;
    prmsFilterB m_filter;
    std::vector<std::uint8_t> m_frame;
};

// The order is scan conversion, map compression, filter, and the expected triples in the tests
// follow it.
std::array<bool, 3> flags(const ImageProcessor& p)
{
    return {p.NeedScanConversionCalc(), p.NeedMapCompressionCalc(), p.NeedFilterCalc()};
}

constexpr std::array<bool, 3> none{false, false, false};
} // namespace

TEST(ImageProcessor, ImageSizeLimits)
{
    struct Case
    {
        int width, height;
        bool accepted;
    };
    // The limit of 5000 is inclusive and 0 is a legal size. One step outside, 5001 or -1, is tried
    // on each side alone, so a check that covers one side does not hide the other.
    const Case cases[] = {{5000, 5000, true}, {0, 0, true},       {5001, 10, false},
                          {-1, 10, false},    {10, 5001, false},  {10, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CountingProcessor p;
        ASSERT_TRUE(p.SetImageDimensions(20, 30));
        // This lowers the flag raised by the first resize, so the flags read below come from the
        // second resize alone.
        p.CalcAll();
        EXPECT_EQ(p.SetImageDimensions(c.width, c.height), c.accepted);
        // The value -7 is neither an old nor a new size, so a getter that leaves an argument
        // unwritten shows up.
        int width = -7, height = -7;
        p.GetImageDimensions(width, height);
        EXPECT_EQ(width, c.accepted ? c.width : 20);
        EXPECT_EQ(height, c.accepted ? c.height : 30);
        // An accepted resize asks for a new scan conversion and nothing else. A refused one leaves
        // both the old 20 x 30 size and the lowered flags as they were.
        EXPECT_EQ(flags(p), (std::array<bool, 3>{c.accepted, false, false}));
    }
}

TEST(ImageProcessor, FlagsOfResizeForceCalcAndProbe)
{
    CountingProcessor p;
    EXPECT_EQ(flags(p), none);
    KvzProbe probe;
    p.SetProbe(&probe);
    EXPECT_EQ(flags(p), none);
    p.ForceAllCalcs();
    EXPECT_EQ(flags(p), (std::array<bool, 3>{true, true, true}));
    // The qualified call goes past the counting override, so this shows that the base class lowers
    // the flags by itself.
    p.ImageProcessor::CalcAll();
    EXPECT_EQ(flags(p), none);
    p.SetProbe(nullptr);
    EXPECT_EQ(flags(p), none);
}

TEST(ImageProcessor, SettersBetweenTwoCalcAllsCostOneRunPerChangedStage)
{
    CountingProcessor p;
    p.CalcAll();

    prmsMapB map;
    prmsFilterB filter;
    // These are 21 different records in a row, yet they must cost a single rebuild at the next
    // CalcAll.
    for (int gamma = 90; gamma <= 110; ++gamma) {
        map.m_gamma = gamma;
        p.SetMapParams(map);
        p.SetScParams(prmsScanConvert()); // unchanged: raises nothing
        p.SetFilterParams(filter);
    }
    // Handing back the old value later does not lower the flag either.
    map.m_gamma = 0;
    p.SetMapParams(map);
    filter.m_reservedFilter = 1;
    p.SetFilterParams(filter);
    p.SetFilterParams(filter);
    p.CalcAll();
    EXPECT_EQ(p.scanConversions, 0);
    EXPECT_EQ(p.mapCompressions, 1);
    EXPECT_EQ(p.filterResets, 1);

    // The stored records already equal these, so no flag goes up and the counts stay at 1.
    p.SetMapParams(map);
    p.SetFilterParams(filter);
    p.CalcAll();
    EXPECT_EQ(p.mapCompressions, 1);
    EXPECT_EQ(p.filterResets, 1);

    // Forcing raises the three flags without any change of a record, so each counter goes up by
    // exactly one.
    p.ForceAllCalcs();
    p.CalcAll();
    EXPECT_EQ(p.scanConversions, 1);
    EXPECT_EQ(p.mapCompressions, 2);
    EXPECT_EQ(p.filterResets, 2);
}

TEST(ImageProcessor, MergeMapsEveryPixelWhateverTheMask)
{
    CountingProcessor p;
    ASSERT_TRUE(p.SetImageDimensions(7, 3));
    std::array<std::int32_t, 256> identity;
    std::iota(identity.begin(), identity.end(), 0);
    // The -1 filling shows that a refused merge leaves the output untouched.
    std::vector<std::int32_t> out(21, -1);
    EXPECT_FALSE(p.MergeToXRGB(out.data(), identity.data(), nullptr)); // no frame yet
    EXPECT_EQ(out, std::vector<std::int32_t>(21, -1));

    std::vector<std::uint8_t> frame(21);
    // The values run from 3 to 20 * 12 + 3 = 243, so they are all different and fit a byte without
    // wrapping.
    for (int i = 0; i < 21; ++i)
        frame[i] = static_cast<std::uint8_t>(i * 12 + 3);
    p.Process(frame);
    EXPECT_FALSE(p.MergeToXRGB(nullptr, identity.data(), nullptr));
    EXPECT_FALSE(p.MergeToXRGB(out.data(), nullptr, nullptr));

    const std::vector<std::uint8_t> zeros(21, 0);
    std::vector<std::uint8_t> mixed(21, 0);
    for (int i = 0; i < 21; i += 3)
        mixed[i] = 1;
    // With the identity table each pixel comes out as its own byte widened to 32 bits.
    const std::vector<std::int32_t> widened(frame.begin(), frame.end());
    for (const std::uint8_t* mask : {static_cast<const std::uint8_t*>(nullptr), zeros.data(),
                                     static_cast<const std::uint8_t*>(mixed.data())}) {
        // Refilling keeps the result of the previous mask from passing for that of the next.
        std::fill(out.begin(), out.end(), -1);
        EXPECT_TRUE(p.MergeToXRGB(out.data(), identity.data(), mask));
        EXPECT_EQ(out, widened);
    }
}

TEST(ImageProcessor, ChromaFillGoesExactlyWhereTheMaskIsZero)
{
    std::array<std::uint32_t, 256> table;
    for (std::uint32_t i = 0; i < 256; ++i)
        table[i] = 0x00010101u * i;
    const std::vector<std::uint8_t> image{0, 1, 2, 3, 4, 5, 250};
    // The values 7 and 255 show that any non-zero mask byte counts as set, not just 1.
    const std::vector<std::uint8_t> mask{1, 0, 0, 7, 1, 0, 255};
    const std::uint32_t fill = 0x00ABCDEF;

    std::vector<std::uint32_t> out(image.size(), 0xFFFFFFFF);
    EXPECT_TRUE(OptimizedFilters::ApplyChroma(image.data(), out.data(), table.data(), int(image.size()), mask.data(),
                                              int(fill)));
    // Pixel 1 has mask 0 and takes the fill; pixel 3 has mask 7 and takes table[3] = 0x00030303.
    for (std::size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(out[i], mask[i] ? table[image[i]] : fill) << i;

    // A fill of 0 maps every pixel, the mask notwithstanding.
    EXPECT_TRUE(OptimizedFilters::ApplyChroma(image.data(), out.data(), table.data(), int(image.size()), mask.data(), 0));
    // Pixels 1, 2 and 5 still held the fill from the first call, so this also proves they were
    // written again.
    for (std::size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(out[i], table[image[i]]) << i;
}

// The wide look-up runs in rounds of 64 pixels and leaves the rest to the
// plain loop: every split point and start offset must give the plain bytes.
TEST(ImageProcessor, ChromaLookUpMatchesThePlainLookUpOnEveryGreyLevel)
{
    std::mt19937 random(70);
    // The size is 64 rounds of 64 pixels plus 37, and the wrapping cast makes each grey level
    // occur at least 16 times.
    std::vector<std::uint8_t> image(4 * 1024 + 37);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i);
    std::shuffle(image.begin(), image.end(), random);

    // The grey table has three equal colour bytes, which would hide a mix-up of byte positions;
    // the random table exposes it.
    std::array<std::uint32_t, 256> grey, tinted;
    for (std::uint32_t i = 0; i < 256; ++i) {
        grey[i] = 0x00010101u * i;
        tinted[i] = static_cast<std::uint32_t>(random()); // all four bytes differ per entry
    }
    for (const auto* table : {&grey, &tinted})
        for (int offset : {0, 1, 3})
            for (int count : {0, 1, 63, 64, 65, 127, 129, int(image.size()) - 3}) {
                // The extra element is a guard behind the last pixel. For count 0 it is the sole
                // element, so that case checks that nothing is written. The longest count, 4130,
                // ends exactly at the image's end when the offset is 3.
                std::vector<std::uint32_t> out(static_cast<std::size_t>(count) + 1, 0xDEADBEEF);
                EXPECT_TRUE(OptimizedFilters::ApplyChroma(image.data() + offset, out.data(), table->data(), count,
                                                          nullptr, 0));
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(out[i], (*table)[image[offset + i]]) << "offset " << offset << " count " << count
                                                                   << " pixel " << i;
                EXPECT_EQ(out[count], 0xDEADBEEFu) << "written past the end";
            }
}
