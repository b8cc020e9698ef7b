// The faster forms of the stages must give the samples of the forms they
// replace bit for bit, on every size class: whole 16-column groups, a last
// group of 8, and levels narrower than one group. The AVX2 and AVX-512
// VNNI forms are compared with the SSE2 ones, vector forms with the
// per-sample rule.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "adaptfilt/ASRCoefficientSet.h"
#include "adaptfilt/ASRFilterProbe.h"
#include "adaptfilt/ASRWideKernels.h"
#include "adaptfilt/Sse2Mac.h"

namespace {

using Level = ASRFilterProbe::Level;

struct Size {
    unsigned w;
    unsigned h;
};

// 1 x 1 up to 31 x 257, odd and even, each side below, at and above the
// 8 and 16 column groups.
constexpr Size kSizes[] = {{1, 1},  {2, 1},  {1, 2},  {3, 5},   {7, 8},   {8, 7},
                           {9, 9},  {15, 2}, {16, 3}, {17, 16}, {24, 11}, {31, 257},
                           {30, 256}, {257, 31}, {33, 4}};

struct WideTable {
    const char* name;
    const ASRWideKernels* kernels;
};

// The wider forms this processor runs.
std::vector<WideTable> wideTables()
{
    std::vector<WideTable> tables;
    if (__builtin_cpu_supports("avx2"))
        tables.push_back({"AVX2", &ASRWideKernels::avx2});
    if (__builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("avx512vl"))
        tables.push_back({"AVX-512 VNNI", &ASRWideKernels::avx512Vnni});
    return tables;
}

void requireWideForms()
{
    if (wideTables().empty())
        GTEST_SKIP() << "this processor has only SSE2";
}

// Runs `stage` with each wider form into `wide`, then with the SSE2 form into
// `sse`, and compares rows x cols samples of the two.
template <typename F>
void expectSameSamples(ASRFilter& f, const int16_t* wide, const int16_t* sse, unsigned rows,
                       unsigned cols, F stage, const char* what)
{
    const unsigned s = ASRFilterProbe::stride(f);
    for (const WideTable& table : wideTables()) {
        ASRFilterProbe::useWide(f, table.kernels);
        stage(true);
        ASRFilterProbe::useWide(f, nullptr);
        stage(false);
        for (unsigned y = 0; y < rows; ++y)
            for (unsigned x = 0; x < cols; ++x)
                ASSERT_EQ(wide[y * s + x], sse[y * s + x])
                    << table.name << " " << what << " at " << y << "," << x;
    }
}

// A symmetric kernel of `length` random Q15 taps.
ASRKernel1D randomKernel(int length, std::mt19937& rng)
{
    ASRKernel1D k;
    k.length = length;
    std::uniform_int_distribution<int> tap(-6000, 12000);
    for (int i = 0; i <= length / 2; ++i)
        k.q15[i] = k.q15[length - 1 - i] = static_cast<int16_t>(tap(rng));
    asr_simd::arrangePairs(k.q15, length, k.pairs);
    asr_simd::arrangePairs(k.q15, length / 2 + 1, k.folded);
    return k;
}

// A 300 x 300 work pool whose first buffer holds random samples in lo..hi.
class EquivalentStages : public testing::Test {
protected:
    void prepare(int lo, int hi, unsigned seed)
    {
        ASRFilterProbe::prepare(f, 300, 300);
        s = ASRFilterProbe::stride(f);
        rng.seed(seed);
        std::uniform_int_distribution<int> value(lo, hi);
        asrtest::fill(buffer(0), 300, 300, s, [&](unsigned, unsigned) { return value(rng); });
    }
    int16_t* buffer(std::size_t i) const { return ASRFilterProbe::buffer(f, i); }

    ASRFilter f;
    unsigned s = 0;
    std::mt19937 rng;
};

TEST_F(EquivalentStages, SymmetricPassesAgreeForEveryLengthAndDirection)
{
    requireWideForms();
    int16_t* wide = buffer(1);
    int16_t* sse = buffer(2);
    // Samples of 8 bits let mirrored pairs be summed first; full-range ones
    // (saturating the result) do not.
    for (int peak : {255, 32767}) {
        prepare(-peak, peak, 11);
        for (int length = 3; length <= 17; length += 2) {
            const ASRKernel1D k = randomKernel(length, rng);
            for (const Size& size : kSizes) {
                for (std::ptrdiff_t step : {std::ptrdiff_t{1}, std::ptrdiff_t{s}}) {
                    const auto stage = [&](bool useWide) {
                        ASRFilterProbe::symmetricPass(f, buffer(0), useWide ? wide : sse, size.h,
                                                      size.w, step, k, 15, 16384);
                    };
                    SCOPED_TRACE(testing::Message() << "length " << length << " peak " << peak
                                                    << " size " << size.w << "x" << size.h
                                                    << " step " << step);
                    expectSameSamples(f, wide, sse, size.h, size.w, stage, "pass");
                }
            }
        }
    }
}

TEST_F(EquivalentStages, FoldedHighPassBandsAgree)
{
    requireWideForms();
    // Up to the largest peak the folded form takes, so sums reach 16 bits.
    prepare(-16383, 16383, 12);
    int16_t* wide[2] = {buffer(1), buffer(2)};
    int16_t* sse[2] = {buffer(3), buffer(4)};
    for (const Size& size : kSizes) {
        const Level lv{size.w, size.h};
        const auto stage = [&](bool useWide) {
            int16_t* const* out = useWide ? wide : sse;
            ASRFilterProbe::highPassPair(f, lv, buffer(0), out[0], out[1]);
        };
        SCOPED_TRACE(testing::Message() << "size " << size.w << "x" << size.h);
        expectSameSamples(f, wide[0], sse[0], size.h, size.w, stage, "0 degrees");
        expectSameSamples(f, wide[1], sse[1], size.h, size.w, stage, "45 degrees");
    }
}

TEST_F(EquivalentStages, DirectionalAmplitudesAgree)
{
    requireWideForms();
    // Full-range samples drive the amplitudes into saturation.
    prepare(-32768, 32767, 15);
    int16_t* wide = buffer(1);
    int16_t* sse = buffer(2);
    int16_t* temp = buffer(3);
    const ASRCoefficientSet& c = ASRCoefficientSet::select(0);
    std::array<int16_t, 25> band{};
    for (int t = -6; t <= 6; ++t)
        band[static_cast<std::size_t>(t + 6)] = static_cast<int16_t>(c.diagonalTap(false, t));
    for (int t = -6; t <= 5; ++t)
        band[static_cast<std::size_t>(19 + t)] = static_cast<int16_t>(c.halfwayTap(true, t));
    for (const Size& size : kSizes) {
        const Level lv{size.w, size.h};
        for (bool turned : {false, true}) {
            SCOPED_TRACE(testing::Message() << "size " << size.w << "x" << size.h << " turned " << turned);
            expectSameSamples(f, wide, sse, size.h, size.w, [&](bool useWide) {
                ASRFilterProbe::axial(f, lv, turned, c.smooth, c.even, c.odd, buffer(0),
                                      useWide ? wide : sse, temp);
            }, "axial");
            expectSameSamples(f, wide, sse, size.h, size.w, [&](bool useWide) {
                ASRFilterProbe::diagonal(f, lv, turned, c.diagonal, band.data(), band.data(),
                                         buffer(0), useWide ? wide : sse, temp);
            }, "diagonal");
        }
    }
}

TEST_F(EquivalentStages, VectorHalvingMatchesThePerSampleRule)
{
    // Negative sums round toward zero; extreme samples need 32-bit sums.
    prepare(-32768, 32767, 14);
    int16_t* vector = buffer(1);
    int16_t* scalar = buffer(2);
    for (const Size& size : kSizes) {
        const Level lv{size.w, size.h};
        ASRFilterProbe::halve(f, lv, buffer(0), vector);
        ASRFilterProbe::halveScalar(f, lv, buffer(0), scalar);
        for (unsigned y = 0; y < (size.h + 1) / 2; ++y)
            for (unsigned x = 0; x < (size.w + 1) / 2; ++x)
                ASSERT_EQ(vector[y * s + x], scalar[y * s + x])
                    << size.w << "x" << size.h << " at " << y << "," << x;
    }
}

using Settings = std::array<int, 22>;

// The new pipeline as the image-processing SDK sets it; the same with
// fractional resampling, the widest tensor kernel and a weight threshold;
// without the noise model and the full norm; the classic pipeline, plain
// and with its single-direction term and threshold.
constexpr Settings kSettings[] = {
    {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 50, 46, 0, 20, 30, 5, 2, 10, 10},
    {28, 32, 1, 20, 10, 1, 20, 0, 0, 0, 1, 60, 1, 30, 46, 10, 20, 30, 7, 1, 15, 13},
    {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0, 46, 0, 0, 30, 5, 2, 10, 10},
    {28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1},
    {28, 32, 1, 20, 10, 0, 0, 1, 1, 30, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1},
};

std::vector<unsigned char> filtered(ASRFilter& f, const std::vector<unsigned char>& src,
                                    Size size, const Settings& s)
{
    std::vector<unsigned char> dst(src.size());
    const int w = static_cast<int>(size.w);
    const int h = static_cast<int>(size.h);
    EXPECT_EQ(f.applyFilter(src.data(), dst.data(), w, h, s[0], s[1], s[2], s[3], s[4], s[5],
                            s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15],
                            s[16], s[17], s[18], s[19], s[20], s[21]),
              1);
    return dst;
}

TEST(EquivalentWholeFilter, WiderAndSse2FormsGiveTheSameBytes)
{
    requireWideForms();
    ASRFilter::setEnabled(true);
    ASRFilter wide;
    ASRFilter sse;
    ASRFilterProbe::useWide(sse, nullptr);
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
    sizes.push_back({600, 800});
    for (const Size& size : sizes) {
        std::vector<unsigned char> src(std::size_t{size.w} * size.h);
        for (unsigned char& b : src)
            b = static_cast<unsigned char>(byte(rng));
        for (std::size_t set = 0; set < std::size(kSettings); ++set) {
            const auto expected = filtered(sse, src, size, kSettings[set]);
            for (const WideTable& table : wideTables()) {
                SCOPED_TRACE(testing::Message() << table.name << " size " << size.w << "x"
                                                << size.h << " settings " << set);
                ASRFilterProbe::useWide(wide, table.kernels);
                EXPECT_EQ(filtered(wide, src, size, kSettings[set]), expected);
            }
        }
    }
    ASRFilter::setEnabled(false);
}

}  // namespace
