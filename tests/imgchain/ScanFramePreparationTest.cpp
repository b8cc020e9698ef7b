// What a frame goes through before interpolation: the copy into the padded
// frame with depth downsampling, and the lateral filters of phased sectors.

#include "ScanTestSetups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace scantest;

namespace
{
// The generator's output is fixed by the C++ standard, so a seed gives the same frame everywhere;
// the cast keeps the low byte.
std::vector<std::uint8_t> randomFrame(int lines, int samples, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> frame(std::size_t(lines) * samples);
    for (auto& v : frame)
        v = static_cast<std::uint8_t>(rng());
    return frame;
}

const std::uint8_t* paddedLine(const ScanConvertTables& t, int line)
{
    return t.m_paddedFrame.Ptr() + std::size_t(line + 2) * t.paddedStride() + 2;
}

// The image is thrown away; what counts is the padded frame that the conversion leaves in the
// tables. A failed assertion ends this helper and not the test that called it.
void convert(const ScanConverter& converter, const ScanSetup& s, const std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> image(std::size_t(s.width) * s.height);
    ASSERT_TRUE(converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(),
                                        ScanConverter::SharpnessOff, ScanConverter::InterpBilinear));
}

// The padded frame's border lines and samples hold zeros.
void expectZeroBorder(const ScanConvertTables& t)
{
    const int stride = t.paddedStride();
    const std::uint8_t* p = t.m_paddedFrame.Ptr();
    // Cubic interpolation reaches one line or sample back and two ahead, so a value left over in
    // the border would bleed into the edge of the sector.
    for (int line : {0, 1, t.m_numLines + 2, t.m_numLines + 3})
        for (int k = 0; k < stride; ++k)
            ASSERT_EQ(p[line * stride + k], 0) << "border line " << line;
    for (int line = 0; line < t.m_numLines + 4; ++line)
        for (int k : {0, 1, stride - 2, stride - 1})
            ASSERT_EQ(p[line * stride + k], 0) << "border sample " << k << " of line " << line;
}

// Sample positions (base plus weight) of every table entry.
std::vector<double> samplePositions(const ScanConvertTables& t)
{
    // Weights run from 0 to 255, so base 10 with weight 51 stands for 10.2. The sample weight is
    // the first of an entry's pair.
    std::vector<double> positions;
    for (std::uint32_t k = 0; k < t.m_pixelCount; ++k)
        positions.push_back(baseOf(t, k).sample + t.pixelWeights()[2 * k] / 255.0);
    return positions;
}

// Column buffer of one sample: line j at j + 2, zeros beyond both ends.
std::vector<int> column(const std::vector<std::uint8_t>& frame, int lines, int samples, int sample)
{
    // With two spare places at both ends, a five-line kernel can be centred on the first or last
    // line without a range check. int leaves room for its negative weights.
    std::vector<int> b(std::size_t(lines) + 4, 0);
    for (int j = 0; j < lines; ++j)
        b[j + 2] = frame[std::size_t(j) * samples + sample];
    return b;
}

ScanSetup phasedWithLines(int lines, int lateralFilter)
{
    ScanSetup s = phased();
    // A density equal to the element count makes one line per element, so a rectangle from 0 to
    // lines - 1 yields that many lines.
    s.prms.m_lineDensity = s.probe.m_numberOfElements;
    s.prms.m_imageRect.left = 0;
    s.prms.m_imageRect.right = lines - 1;
    s.prms.m_lateralFilter = lateralFilter;
    return s;
}
} // namespace

TEST(ScanFramePreparation, DownsamplingAveragesOrHoldsSamplesInGroupsOfTheFactor)
{
    struct Case
    {
        // factor is the expected result at 500 um per sample: 1500 um pixels give 3, 900 um give
        // 1.8 and so 2, 300 um give 1. Mode 0 keeps it at 1 even for 1500 um.
        int mode, micronsY, factor;
    } cases[] = {{1, 1000, 2}, {1, 1500, 3}, {1, 900, 2}, {2, 1000, 2}, {2, 1500, 3}, {3, 1500, 3}, {0, 1500, 1},
                 {1, 300, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " microns " + std::to_string(c.micronsY));
        ScanSetup s = linear(); // 500 um per sample
        s.prms.m_downsample = c.mode;
        s.prms.m_microns.y = c.micronsY;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        ASSERT_EQ(t.m_downsampleFactor, c.factor);

        const int lines = s.lines(), samples = s.samples(), n = c.factor;
        const auto frame = randomFrame(lines, samples, 11);
        convert(converter, s, frame);
        for (int j = 0; j < lines; ++j) {
            const std::uint8_t* in = frame.data() + std::size_t(j) * samples;
            std::vector<std::uint8_t> expected(in, in + samples);
            if (c.mode == 1 && n > 1) {
                // samples - n windows are averaged. With 512 samples and n = 3 they write samples
                // 1 to 509, while 0, 510 and 511 keep the copied value.
                for (int i = 0; i <= samples - n - 1; ++i) {
                    // Starting at n / 2 rounds the mean to the nearest: 1, 1 and 3 give (1 + 5) /
                    // 3 = 2, not 1.
                    int sum = n / 2;
                    for (int m = 0; m < n; ++m)
                        sum += in[i + m];
                    // For an even n the result sits half a sample beyond the window's middle: n =
                    // 2 puts the mean of samples 0 and 1, centred on 0.5, at 1. The tables have to
                    // make up for this, as the next test checks.
                    expected[n / 2 + i] = static_cast<std::uint8_t>(sum / n);
                }
            } else if (c.mode >= 2 && n > 1) {
                // Integer division holds the first sample of a group: with n = 3, samples 3, 4 and
                // 5 take the value of 3.
                for (int i = 0; i < samples; ++i)
                    expected[i] = in[i / n * n];
            }
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), paddedLine(t, j))) << "line " << j;
        }
        expectZeroBorder(t);

        // Colour frames are never downsampled.
        std::vector<std::uint8_t> image(std::size_t(s.width) * s.height);
        // Colour values are indices that wrap round, so a mean of them could be an unrelated
        // colour. The same converter is used, with its downsampling factor still set.
        ASSERT_TRUE(converter.ScanConvertColor(frame.data(), image.data(), samples, lines, 64));
        for (int j = 0; j < lines; ++j)
            ASSERT_TRUE(std::equal(frame.begin() + std::ptrdiff_t(j) * samples,
                                   frame.begin() + std::ptrdiff_t(j + 1) * samples, paddedLine(t, j)));
    }
}

TEST(ScanFramePreparation, EvenDownsamplingFactorsShiftTheTablesByHalfASample)
{
    // The factors are 2, 3 and 4. A mean of 4 samples is centred on i + 1.5 and stored at i + 2,
    // one of 3 is centred on i + 1 and stored there, hence 0.5 and 0.
    for (const auto& [micronsY, shift] : {std::pair{1000, 0.5}, std::pair{1500, 0.0}, std::pair{2000, 0.5}}) {
        ScanSetup s = linear();
        s.prms.m_microns.y = micronsY;
        ScanConverter plain, downsampled;
        ASSERT_TRUE(plain.CalcTables(&s.probe, s.prms, s.width, s.height));
        s.prms.m_downsample = 1;
        ASSERT_TRUE(downsampled.CalcTables(&s.probe, s.prms, s.width, s.height));
        const auto before = samplePositions(plain.tables()), after = samplePositions(downsampled.tables());
        // The shift may push the deepest row out of the frame, nothing else.
        ASSERT_GE(before.size(), after.size());
        // Entries are compared by index below, which works as long as the lost ones lie at the end
        // of the table. The tolerance of 2 / 255 is two weight steps, as both positions are
        // rounded to such steps.
        ASSERT_GT(after.size(), 100u);
        for (std::size_t k = 0; k < after.size(); ++k)
            ASSERT_NEAR(after[k] - before[k], shift, 2.0 / 255) << "microns " << micronsY << " pixel " << k;
    }
}

TEST(ScanFramePreparation, LateralSharpeningTreatsLinesBeyondTheEndsAsZero)
{
    // Fewer lines than the kernel's five leave neighbours missing around each line; 7 lines also
    // include some with all five present.
    for (int lines : {1, 2, 3, 7}) {
        const ScanSetup s = phasedWithLines(lines, 1);
        ASSERT_EQ(s.lines(), lines);
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const auto frame = randomFrame(lines, s.samples(), 5 + lines);
        convert(converter, s, frame);
        for (int sample = 0; sample < s.samples(); ++sample) {
            const std::vector<int> b = column(frame, lines, s.samples(), sample);
            for (int j = 0; j < lines; ++j) {
                const int k = j + 2;
                // The weights 22 + 2 * 6 - 2 sum to 32, and 8 / 256 is 1 / 32, so an even area
                // keeps its value. A single line of 200 becomes 4400 * 8 / 256 = 137. The negative
                // outer weights can push the result out of range, hence the clamp.
                const int v = (22 * b[k] + 6 * (b[k - 1] + b[k + 1]) - b[k - 2] - b[k + 2]) * 8 / 256;
                ASSERT_EQ(paddedLine(converter.tables(), j)[sample], std::clamp(v, 0, 255))
                    << lines << " lines, line " << j << " sample " << sample;
            }
        }
        expectZeroBorder(converter.tables());
    }
}

TEST(ScanFramePreparation, LateralAveragingWidthFollowsTheLinesPerPixelAcrossTheSector)
{
    const ScanSetup s = phasedWithLines(64, 2);
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    const ScanConvertTables& t = converter.tables();
    ASSERT_EQ(t.m_lateralMode, 2);
    const std::int32_t* windows = t.lateralWindows();

    // At depth d the sector, from its left to its right line, is
    // d (sin right - sin left) / microns pixels wide.
    const URect rect = s.prms.getImageRectLD(&s.probe);
    const double sector = radians(s.prms.m_extensionAngle), step = sector / (s.prms.m_lineDensity - 1);
    // Distance between the outer beams per unit of depth.
    const double across = std::sin(rect.right * step - sector / 2) - std::sin(rect.left * step - sector / 2);
    const int span = rect.right - rect.left;
    EXPECT_EQ(windows[0], 0) << "no width at depth 0";
    int first = 0;
    for (int sample = 1; sample < s.samples(); ++sample) {
        const double pixels = sample * s.sampleSize() * across / s.prms.m_microns.x;
        // Twice the whole lines per pixel plus 1, so the window is odd and has a centre line: 63
        // line steps over 20 pixels give 3 and a window of 7. Once there are more pixels than
        // steps, the window is 1 and nothing is averaged.
        const int w = 2 * int(span / pixels) + 1;
        if (w <= 1) {
            first = sample;
            break;
        }
        ASSERT_EQ(windows[sample], std::min(w, 21)) << "sample " << sample;
    }
    // Still 0 if the loop met no window of 1, so this also shows that both the averaged and the
    // untouched depths are covered.
    ASSERT_GT(first, 5);
    for (int sample = first; sample < s.samples(); ++sample)
        ASSERT_EQ(windows[sample], 0) << "building stops at the first window of 1";

    const auto frame = randomFrame(64, s.samples(), 3);
    convert(converter, s, frame);
    for (int sample = 0; sample < s.samples(); ++sample) {
        const int w = windows[sample];
        const std::vector<int> b = column(frame, 64, s.samples(), sample);
        const int stride = t.paddedStride();
        for (int line = 0; line < 68; ++line) {
            int expected = line >= 2 && line < 66 ? b[line] : 0;
            // Windows start at buffer positions 0 to 67 - w, each written to its centre.
            const int start = line - w / 2;
            if (w > 1 && start >= 0 && start < 68 - w) {
                int sum = w / 2;
                for (int i = start; i < start + w; ++i)
                    sum += b[i];
                expected = sum / w;
            }
            ASSERT_EQ(t.m_paddedFrame.Ptr()[line * stride + sample + 2], expected)
                << "sample " << sample << " padded line " << line << " window " << w;
        }
    }
}

TEST(ScanFramePreparation, OnlyPhasedSectorsAreFilteredAcrossLines)
{
    for (int filter : {1, 2}) {
        ScanSetup s = linear();
        s.prms.m_lateralFilter = filter;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        // The filter setting is dropped when the tables are built, so the frame has to arrive in
        // the padded buffer unchanged.
        EXPECT_EQ(converter.tables().m_lateralMode, 0);
        const auto frame = randomFrame(s.lines(), s.samples(), 9);
        convert(converter, s, frame);
        for (int j = 0; j < s.lines(); ++j)
            ASSERT_TRUE(std::equal(frame.begin() + std::ptrdiff_t(j) * s.samples(),
                                   frame.begin() + std::ptrdiff_t(j + 1) * s.samples(),
                                   paddedLine(converter.tables(), j)));
    }
}

TEST(ScanFramePreparation, FramesOfAnotherSizeAreRefused)
{
    const ScanSetup s = linear();
    ScanConverter converter;
    // The fill of 7 reveals a refused call that wrote to the image, even if it wrote zeros.
    std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 7);
    // Eight spare samples per line, so the calls that state a larger size have that much data
    // behind them.
    const auto frame = randomFrame(s.lines(), s.samples() + 8, 1);
    // Has to come before CalcTables, since the converter holds tables from then on.
    EXPECT_FALSE(converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(),
                                         ScanConverter::SharpnessOff, ScanConverter::InterpBilinear))
        << "no tables yet";
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    EXPECT_FALSE(converter.ScanConvertBW(frame.data(), image.data(), s.samples() + 8, s.lines(),
                                         ScanConverter::SharpnessOff, ScanConverter::InterpBilinear));
    EXPECT_FALSE(converter.ScanConvertColor(frame.data(), image.data(), s.samples() + 8, s.lines(), 64));
    EXPECT_FALSE(converter.ScanConvertBW(nullptr, image.data(), s.samples(), s.lines(), ScanConverter::SharpnessOff,
                                         ScanConverter::InterpBilinear));
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t v) { return v == 7; }));
}
