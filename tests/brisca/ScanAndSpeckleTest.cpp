#include "brisca/brisca.h"

#include "adaptfilt/ASRFilter.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 22 arguments of briscaInitSC, in its order.
using ScArgs = std::array<int, 22>;

// A linear and a convex geometry; every value differs from its neighbours.
const ScArgs kLinear = {160, 130, 64,  77, 10, 74, 0, 191, 1540000, 64, 300, 700, 80, 3, 300, 310,
                        192, 200, 0, 30000, 0, 1530};
const ScArgs kConvex = {170, 120, 70, 91, 10, 80, 8, 119, 1232000, 64, 500, 1500, 85, -83, 600, 610,
                        128, 400, 60000, 20000, 0, 1560};

int initSC(const ScArgs& a)
{
    return briscaInitSC(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                        a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21]);
}

// The image the system's converter makes of the frame with the records
// built from the arguments by hand.
Bytes reference(const ScArgs& a, const Bytes& frame)
{
    KvzProbe probe;
    probe.m_id = 0;
    probe.m_type = a[18] != 0 ? 0 : 2;
    probe.m_numberOfElements = a[16];
    probe.m_pitch = a[17];
    probe.m_radius = a[18];
    probe.m_maxSteerAngle = a[19];
    probe.m_transmitOffset = a[20];
    prmsScanConvert prms;
    prms.m_imageRect = URect(a[6], a[4], a[7], a[5]);
    prms.m_samplingFreq = a[8];
    prms.m_lineDensity = a[9];
    prms.m_deviationAngle = a[10];
    prms.m_extensionAngle = a[11];
    prms.m_origin = UPoint(a[12], a[13]);
    prms.m_microns = UPoint(a[14], a[15]);
    prms.m_soundVelocity = a[21];
    ScanConverter converter;
    EXPECT_TRUE(converter.CalcTables(&probe, prms, a[0], a[1]));
    Bytes image(static_cast<std::size_t>(a[0] * a[1]), 0);
    EXPECT_TRUE(converter.ScanConvertBW(frame.data(), image.data(), a[2], 0, ScanConverter::SharpnessOff,
                                        ScanConverter::InterpCubicLines));
    return image;
}

// A frame of lines with a ramp down each line and a step across.
Bytes frameFor(int samples, int lines)
{
    Bytes frame(static_cast<std::size_t>(samples * lines));
    for (int line = 0; line < lines; ++line)
        for (int s = 0; s < samples; ++s)
            frame[static_cast<std::size_t>(line * samples + s)] = static_cast<std::uint8_t>((s * 3 + line * 17) & 0xFF);
    return frame;
}

class ScanAndSpeckle : public ::testing::Test {
protected:
    void TearDown() override
    {
        briscaDestroy();
        ASRFilter::setEnabled(true);
    }
};

TEST_F(ScanAndSpeckle, TheImageIsTheSystemConvertersOverTheRecordsBuiltFromTheArguments)
{
    for (const ScArgs* args : {&kLinear, &kConvex}) {
        const ScArgs& a = *args;
        SCOPED_TRACE(a[18]);
        const Bytes frame = frameFor(a[2], 260);
        const Bytes expected = reference(a, frame);
        ASSERT_EQ(1, initSC(a));
        Bytes image(expected.size(), 0);
        ASSERT_EQ(1, briscaScanConvert(frame.data(), image.data()));
        EXPECT_EQ(expected, image);
        EXPECT_NE(Bytes(expected.size(), 0), image);
    }
    // The two geometries differ, so the image shows which one was built.
    const Bytes frame = frameFor(kLinear[2], 260);
    EXPECT_NE(reference(kLinear, frame), reference({kLinear[0], kLinear[1], kLinear[2], kLinear[3], kLinear[4],
                                                    kLinear[5], kLinear[6], kLinear[7], kLinear[8], kLinear[9],
                                                    kLinear[10], kLinear[11], kLinear[12], kLinear[13], kLinear[14],
                                                    kLinear[15], kLinear[16], kLinear[17], 40000, kLinear[19],
                                                    kLinear[20], kLinear[21]},
                                                   frame));
}

TEST_F(ScanAndSpeckle, ASecondInitReplacesTheConverterAndNoneConvertsBeforeOrAfter)
{
    const Bytes frame = frameFor(kConvex[2], 260);
    Bytes image(static_cast<std::size_t>(kConvex[0] * kConvex[1]), 0);
    EXPECT_EQ(0, briscaScanConvert(frame.data(), image.data()));
    ASSERT_EQ(1, initSC(kLinear));
    ASSERT_EQ(1, initSC(kConvex));
    ASSERT_EQ(1, briscaScanConvert(frame.data(), image.data()));
    EXPECT_EQ(reference(kConvex, frame), image);
    // Samples per line that are not those of the tables fail the conversion.
    ScArgs mismatched = kConvex;
    mismatched[2] = kConvex[2] - 1;
    ASSERT_EQ(1, initSC(mismatched));
    EXPECT_EQ(0, briscaScanConvert(frame.data(), image.data()));
    briscaDestroy();
    EXPECT_EQ(0, briscaScanConvert(frame.data(), image.data()));
}

TEST_F(ScanAndSpeckle, EnhanceIsTheFilterWithTheCallersFiveSettingsAndTheFixedRest)
{
    constexpr int w = 96;
    constexpr int h = 80;
    Bytes source(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(((x / 6 + y / 5) % 2) * 120 + (x * y) % 61);
    ASRFilter::setEnabled(true);
    ASRFilter filter;
    Bytes expected(source.size());
    ASSERT_EQ(1, filter.applyFilter(source.data(), expected.data(), w, h, 3, 8, 50, 10, 12, 0, 0, 0, 0, 0, 1, 0, 0,
                                    50, 46, 0, 20, 30, 5, 2, 10, 10));
    ASSERT_NE(source, expected);

    ASRFilter::setEnabled(false);
    Bytes out(source.size());
    ASSERT_EQ(1, briscaEnhance(source.data(), out.data(), w, h, 3, 8, 50, 10, 12));
    EXPECT_TRUE(ASRFilter::isEnabled());
    EXPECT_EQ(expected, out);
    // The second call makes no new filter, so the flag is left as it is.
    ASRFilter::setEnabled(false);
    Bytes copy(source.size());
    EXPECT_EQ(1, briscaEnhance(source.data(), copy.data(), w, h, 3, 8, 50, 10, 12));
    EXPECT_FALSE(ASRFilter::isEnabled());
    EXPECT_EQ(source, copy);
}

TEST_F(ScanAndSpeckle, AnImageTooLargeForTheFiltersMemoryReturnsZero)
{
    Bytes image(16 * 16, 50);
    EXPECT_EQ(0, briscaEnhance(image.data(), image.data(), 1 << 20, 1 << 20, 3, 8, 50, 10, 12));
    EXPECT_EQ(1, briscaEnhance(image.data(), image.data(), 16, 16, 3, 8, 50, 10, 12));
}

} // namespace
