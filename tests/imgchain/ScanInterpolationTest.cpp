// The per-frame interpolation through the tables: kernels, the three grey
// interpolators, the colour interpolator, the mask, and a frame path that
// allocates nothing.

#include "ScanTestSetups.h"

#include "imgchain/ScanBicubic.h"
#include "imgchain/ScanCubicLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace scantest;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer replaces malloc, and this hook lets the test see its calls. Being declared by
// hand, the name and types must match those of the sanitizer's runtime.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace
{
std::vector<std::uint8_t> scanInterpolationTestRandomFrame(int lines, int samples, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> frame(std::size_t(lines) * samples);
    for (auto& v : frame)
        v = static_cast<std::uint8_t>(rng());
    return frame;
}

// The frame with two zero lines and samples around it, built here.
std::vector<int> padded(const std::vector<std::uint8_t>& frame, int lines, int samples)
{
    // Has to equal the tables' paddedStride(), because their pixel indices are used as offsets
    // into this copy as well.
    const int stride = samples + 4;
    std::vector<int> p(std::size_t(lines + 4) * stride, 0);
    for (int j = 0; j < lines; ++j)
        for (int k = 0; k < samples; ++k)
            p[std::size_t(j + 2) * stride + k + 2] = frame[std::size_t(j) * samples + k];
    return p;
}

// Weights of the taps at -1, 0, +1, +2 for a fraction f.
template <typename Entry>
std::array<int, 4> taps(const Entry* table, int f)
{
    // The tables hold 256 entries per step of distance. With f in 256ths the taps lie 1 + f, f, 1
    // - f and 2 - f away, so f = 64 reads entries 320, 64, 192 and 448. For f from 0 to 255 the
    // highest entry read is 512.
    return {table[256 + f], table[f], table[256 - f], table[512 - f]};
}

// The converter's integer arithmetic written out plainly, to be matched bit for bit. p points at
// the base sample inside the padded copy, so offsets of -1 and +2 can fall on its border. ws and
// wl are the fractions between samples and between lines, 0 to 255.
int expectedGrey(const ScanConvertTables& t, const int* p, int stride, int ws, int wl, int sharpness, int type)
{
    auto at = [&](int line, int sample) { return p[line * stride + sample]; };
    // Bilinear, whatever the sharpness. The weights sum to 255 * 255 = 65025, a little under
    // 65536, so a white neighbourhood gives 253.
    if (type == 1)
        return (at(0, 0) * (255 - ws) * (255 - wl) + at(0, 1) * ws * (255 - wl) + at(1, 0) * (255 - ws) * wl +
                at(1, 1) * ws * wl) >>
               16;
    if (type == 2) {
        // Sharpness 1 sharpens across lines and leaves samples smooth; 2 sharpens both ways.
        const bool sharpSamples = sharpness == 2, sharpLines = sharpness != 0;
        const auto ts = sharpSamples ? taps(t.m_lanczosTable, ws) : taps(t.m_bsplineTable, ws);
        const auto tl = sharpLines ? taps(t.m_lanczosTable, wl) : taps(t.m_bsplineTable, wl);
        int sum = 0;
        for (int i = 0; i < 4; ++i) {
            int row = 0;
            for (int m = 0; m < 4; ++m)
                row += ts[m] * at(i - 1, m - 1);
            // B-spline taps sum to about 253 and Lanczos taps to about 126, hence shifts by 8 and
            // by 7. A row is shifted before the line weights are applied; a single shift at the
            // end would round differently.
            sum += tl[i] * (row >> (sharpSamples ? 7 : 8));
        }
        return std::clamp(sum >> (sharpLines ? 7 : 8), 0, 255);
    }
    // Reached by type 0 and by values without a branch above, such as 7: cubic over four lines,
    // linear between two samples.
    const bool sharp = sharpness == 1 || sharpness == 2;
    const auto tl = sharp ? taps(t.m_lanczosTable, wl) : taps(t.m_bsplineTable, wl);
    int col[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 4; ++i)
            col[c] += tl[i] * at(i - 1, c);
        col[c] >>= sharp ? 7 : 8;
    }
    // Lanczos has negative taps, so the mix can leave 0 to 255 and is clamped. This path divides
    // by 255 while the smooth one shifts by 8, so the two cannot be merged without changing
    // results.
    if (sharp)
        return std::clamp((col[1] * ws + col[0] * (255 - ws)) / 255, 0, 255);
    return ((col[1] * ws + col[0] * (255 - ws)) >> 8) & 0xFF;
}

// Switched on just around the calls under test, so that building setups and tables does not add to
// the count.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

// Counts while counting is on, then does the real reallocation, so the block heap keeps working
// during the test.
void* countingRealloc(void* block, std::size_t bytes)
{
    if (counting)
        ++allocations;
    return std::realloc(block, bytes);
}

#if defined(__SANITIZE_ADDRESS__)
// Runs as part of malloc, so it must not allocate anything itself.
void onMalloc(const volatile void*, std::size_t)
{
    if (counting)
        ++allocations;
}
// Frees are not counted, but the install call takes a hook of each kind.
void onFree(const volatile void*) {}
#endif
} // namespace

TEST(ScanInterpolation, KernelTablesHoldTheScaledBSplineAndNormalisedLanczos)
{
    // The B-spline is scaled by 255 and cut to whole numbers: 255 / 6 = 42.5 gives 42, and 255 *
    // 23 / 48 = 122.2 gives 122. Lanczos is scaled by 127. Entry 512 is distance 2, where both
    // kernels have fallen to 0.
    ScanConvertTables t;
    EXPECT_EQ(t.m_bsplineTable[0], 170);   // 2/3
    EXPECT_EQ(t.m_bsplineTable[256], 42);  // 1/6
    EXPECT_EQ(t.m_bsplineTable[128], 122); // 23/48
    EXPECT_EQ(t.m_bsplineTable[512], 0);
    EXPECT_EQ(t.m_lanczosTable[0], 127);
    EXPECT_EQ(t.m_lanczosTable[256], 0);
    EXPECT_EQ(t.m_lanczosTable[512], 0);

    constexpr double pi = std::numbers::pi;
    // At offset 128 the taps pair up (128 twice, 384 twice), so each entry
    // is divided by the four-tap sum twice: L(0.5) / 1.01895^2 * 127 = 70.1.
    const double l05 = std::sin(pi / 2) * std::sin(pi / 4) / (pi * pi * 0.25 / 2);
    const double l15 = std::sin(1.5 * pi) * std::sin(0.75 * pi) / (pi * pi * 2.25 / 2);
    const double sum = 2 * (l05 + l15);
    EXPECT_EQ(t.m_lanczosTable[128], int(l05 / sum / sum * 127));
    EXPECT_EQ(t.m_lanczosTable[128], 70);
    // l15 is about -0.0637, which scales to -7.8 and is cut towards zero to -7.
    EXPECT_EQ(t.m_lanczosTable[384], int(l15 / sum / sum * 127));

    // Elsewhere the four taps of a fraction sum to one, less the truncation.
    for (int f = 1; f < 256; ++f) {
        if (f == 128)
            continue;
        const auto l = taps(t.m_lanczosTable, f), b = taps(t.m_bsplineTable, f);
        EXPECT_NEAR(l[0] + l[1] + l[2] + l[3], 126, 2) << "Lanczos fraction " << f;
        // Cutting takes less than 1 from each of the four taps, so the sum lies between 251 and
        // 255, which is 253 with a margin of 2.
        EXPECT_NEAR(b[0] + b[1] + b[2] + b[3], 253, 2) << "B-spline fraction " << f;
    }
}

TEST(ScanInterpolation, EachInterpolatorFollowsItsIntegerFormula)
{
    for (const ScanSetup& s : {convex(), with20DegreeExtension(linear())}) {
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        // Two random frames and a white one, whose sums are the largest.
        for (unsigned seed : {1u, 2u, 0u}) {
            auto frame = scanInterpolationTestRandomFrame(s.lines(), s.samples(), seed);
            if (seed == 0)
                std::fill(frame.begin(), frame.end(), std::uint8_t(255));
            const std::vector<int> p = padded(frame, s.lines(), s.samples());
            for (int type : {0, 1, 2, 7}) {
                for (int sharpness : {0, 1, 2}) {
                    SCOPED_TRACE("type " + std::to_string(type) + " sharpness " + std::to_string(sharpness));
                    // The fill is not 0, so a stray write outside the tables shows even when it
                    // writes black.
                    std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 0xA5);
                    ASSERT_TRUE(converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(),
                                                        ScanConverter::Sharpness(sharpness),
                                                        ScanConverter::InterpolationType(type)));
                    int clamped = 0;
                    forEachEntry(t, [&](int column, int row, std::uint32_t k) {
                        const int expected =
                            expectedGrey(t, p.data() + t.pixelIndex()[k], t.paddedStride(), t.pixelWeights()[2 * k],
                                         t.pixelWeights()[2 * k + 1], sharpness, type);
                        // Counts results at either limit. If sharpening gave none, its clamp would
                        // have gone untested. The check below leaves out the white frame, which is
                        // no random one, and bilinear, which has no sharpening.
                        clamped += expected == 0 || expected == 255;
                        ASSERT_EQ(image[std::size_t(row) * s.width + column], expected) << column << "," << row;
                    });
                    for (std::size_t i = 0; i < image.size(); ++i) {
                        if (t.m_mask.Ptr()[i] == 0) {
                            ASSERT_EQ(image[i], 0xA5) << "pixel " << i << " outside the tables written";
                        }
                    }
                    if (sharpness != 0 && type != 1 && seed != 0) {
                        EXPECT_GT(clamped, 0) << "random frames overshoot the sharpening kernels";
                    }
                }
            }
        }
    }
}

TEST(ScanInterpolation, VectorInterpolatorsAreTheSamePixelByPixelAndEightAtATime)
{
    struct Case
    {
        const char* name;
        ScanConverter::InterpolationType type;
        ScanConverter::Sharpness sharpness;
        // The same choice as sharpness, in the form the kernels take when called directly: lines
        // are sharp from SharpnessLines on, samples with SharpnessFull.
        bool sharpSamples, sharpLines;
    };
    const Case cases[] = {
        {"4x2 smooth", ScanConverter::InterpCubicLines, ScanConverter::SharpnessOff, false, false},
        {"4x2 sharp", ScanConverter::InterpCubicLines, ScanConverter::SharpnessLines, false, true},
        {"4x4 smooth", ScanConverter::InterpBicubic, ScanConverter::SharpnessOff, false, false},
        {"4x4 sharp lines", ScanConverter::InterpBicubic, ScanConverter::SharpnessLines, false, true},
        {"4x4 sharp", ScanConverter::InterpBicubic, ScanConverter::SharpnessFull, true, true},
    };
    for (const ScanSetup& s : {convex(), with20DegreeExtension(linear()), phased()}) {
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        ASSERT_GT(t.m_runCount, 8);
        const auto frame = scanInterpolationTestRandomFrame(s.lines(), s.samples(), 3);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 0);
            ASSERT_TRUE(converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(), c.sharpness,
                                                c.type));
            // The padded frame now holds this frame; the runs are converted
            // again one by one, each from its own first pixel.
            std::vector<std::uint8_t> scalar(image.size(), 0), vector(image.size(), 0);
            // Table entries are stored run after run, so a run starts where the lengths before it
            // end. After runs of 5 and 7 the third starts at entry 12 and, with two weights per
            // entry, at weight 24.
            std::uint32_t k = 0;
            for (int r = 0; r < t.m_runCount; ++r) {
                const std::uint32_t* index = t.pixelIndex() + k;
                const std::uint8_t* weights = t.pixelWeights() + 2 * std::size_t(k);
                const std::uint8_t* padded = t.m_paddedFrame.Ptr();
                if (c.type == ScanConverter::InterpBicubic) {
                    ScanBicubic::convertScalar(t, c.sharpSamples, c.sharpLines, padded, scalar.data(), index, weights,
                                               t.runs() + r, 1);
                    ScanBicubic::convert(t, c.sharpSamples, c.sharpLines, padded, vector.data(), index, weights,
                                         t.runs() + r, 1);
                } else {
                    ScanCubicLines::convertScalar(t, c.sharpLines, padded, scalar.data(), index, weights, t.runs() + r,
                                                  1);
                    ScanCubicLines::convert(t, c.sharpLines, padded, vector.data(), index, weights, t.runs() + r, 1);
                }
                k += t.runs()[r].length;
            }
            // Pixels outside the runs hold the 0 that the three images began with, so whole images
            // can be compared.
            EXPECT_EQ(scalar, image);
            EXPECT_EQ(vector, image);
        }
    }
}

TEST(ScanInterpolation, ColourIndicesFarApartAreInterpolatedRoundTheWrap)
{
    const ScanSetup s = linear();
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    // Lines alternate between indices 250 and 5, samples between 250 and 5
    // on every other line: both directions cross the wrap.
    std::vector<std::uint8_t> frame(std::size_t(s.lines()) * s.samples());
    for (int j = 0; j < s.lines(); ++j)
        for (int k = 0; k < s.samples(); ++k)
            frame[std::size_t(j) * s.samples() + k] = ((j + (j % 4 == 0 ? k : 0)) % 2) ? 5 : 250;

    // 250 and 5 are 245 apart directly and 11 apart round the wrap. 245 exceeds a threshold of 64,
    // so the mix goes round; it does not exceed 255, so there the mix goes straight.
    for (const auto& [threshold, wraps] : {std::pair{64, true}, std::pair{255, false}}) {
        std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 0);
        ASSERT_TRUE(converter.ScanConvertColor(frame.data(), image.data(), s.samples(), s.lines(),
                                               std::uint8_t(threshold)));
        int nearMiddle = 0, checked = 0;
        forEachEntry(converter.tables(), [&, wraps = wraps](int column, int row, std::uint32_t) {
            const int v = image[std::size_t(row) * s.width + column];
            nearMiddle += v > 40 && v < 215;
            ++checked;
            if (wraps) {
                // Going round, values stay within 250 to 255 or 0 to 5; the bounds leave some room
                // for rounding.
                ASSERT_TRUE(v <= 12 || v >= 244) << "index " << v << " at " << column << "," << row;
            }
        });
        ASSERT_GT(checked, 1000);
        // The same frame has to give middle values here, which shows that the bounds above would
        // catch a missing wrap.
        if (!wraps) {
            EXPECT_GT(nearMiddle, checked / 4) << "without the wrap the mix passes through the middle";
        }
    }
}

TEST(ScanInterpolation, MaskClearsEverythingOutsideTheImage)
{
    const ScanSetup s = convex();
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    // Any nonzero fill would do, as cleared pixels must differ from kept ones.
    std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 77);
    converter.ApplyMask(image.data());
    const std::uint8_t* mask = converter.tables().m_mask.Ptr();
    int kept = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(image[i], mask[i] ? 77 : 0);
        kept += mask[i] != 0;
    }
    // The mask has one nonzero pixel for each table entry.
    EXPECT_EQ(kept, int(converter.tables().m_pixelCount));
}

TEST(ScanInterpolation, FramesAllocateNothingAtTheLargestImage)
{
#if defined(__SANITIZE_ADDRESS__)
    // Static, so running the test again in the same process does not install the hooks a second
    // time.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    ASSERT_TRUE(hooked);
    counting = true;
    // volatile keeps the compiler from dropping a malloc whose block is not used.
    void* volatile seen = std::malloc(16); // the hook sees the heap
    std::free(seen);
    counting = false;
    // Shows that the counter works before a count of 0 is relied on; exchange also resets it for
    // the real run.
    ASSERT_EQ(allocations.exchange(0), 1);
#endif
    // The phased sector, laterally averaged, through pixels small enough to fill the image.
    ScanSetup s = phased();
    s.prms.m_microns = UPoint(13, 13);
    s.prms.m_origin = UPoint(2500, 0);
    s.prms.m_lateralFilter = 2;
    ScanConverter converter;
    const int side = ScanConverter::maxImageSide;
    // Tables, frame and image are made before counting starts, so their allocations are not held
    // against the frame path.
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, side, side));
    ASSERT_GT(converter.tables().m_pixelCount, 1000000u);
    const auto frame = scanInterpolationTestRandomFrame(s.lines(), s.samples(), 4);
    std::vector<std::uint8_t> image(std::size_t(side) * side);

    // Without the sanitizer, reallocations of the block heap are what is counted; with it, the
    // malloc hook counts too.
    MemoryBlockHeap::setRealloc(countingRealloc);
    counting = true;
    for (int type : {0, 1, 2})
        converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(), ScanConverter::SharpnessFull,
                                ScanConverter::InterpolationType(type));
    converter.ScanConvertColor(frame.data(), image.data(), s.samples(), s.lines(), 64);
    converter.ApplyMask(image.data());
    // Switched off before the result is checked, since GoogleTest may allocate for itself.
    counting = false;
    MemoryBlockHeap::setRealloc(nullptr);
    EXPECT_EQ(allocations.load(), 0);
}
