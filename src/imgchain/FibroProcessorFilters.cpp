/*
 * Smooths W x E float matrices in place with median or Gaussian windows, and stretches the grey
 * levels held in m_imageMemory. The matrix filters share one path: neighbour() supplies the
 * window's values, results go to m_filterScratch, and a final copy brings them back, so no
 * smoothed value feeds a later window. m_numWindows and m_numEnsemble give the size and must fit
 * both arrays; if either array is null, the matrix stays as it is. The medians run on exchange
 * networks worked out at compile time.
 */
#include "imgchain/FibroProcessor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
// A fixed exchange network for the median of N values: Batcher's merge
// exchange, which sorts any N, pruned to the exchanges that the middle
// output depends on. No branch depends on the data.
template <int N>
struct MedianNetwork
{
    // The first count entries are valid and must run in this order; a pair's first index is the
    // lower one and receives the smaller value.
    std::array<std::pair<std::uint8_t, std::uint8_t>, 256> exchange{};
    int count = 0;

    constexpr MedianNetwork()
    {
        // An N that needs more than 256 exchanges does not compile, as the constexpr network would
        // write past this array.
        std::array<std::pair<std::uint8_t, std::uint8_t>, 256> all{};
        int total = 0;
        int t = 0;
        while ((1 << t) < N)
            ++t;
        // For N = 9, t is 4: p = 8 gives (0,8), then p = 4 gives (0,4), (1,5), (2,6), (3,7) and,
        // with r = 4, (4,8).
        for (int p = 1 << (t - 1); p > 0; p >>= 1) {
            int q = 1 << (t - 1), r = 0, d = p;
            for (;;) {
                for (int i = 0; i < N - d; ++i)
                    if ((i & p) == r)
                        all[std::size_t(total++)] = {std::uint8_t(i), std::uint8_t(i + d)};
                if (q == p)
                    break;
                d = q - p;
                q >>= 1;
                r = p;
            }
        }
        // Going backwards, an exchange matters if the median or a later kept exchange reads one of
        // its outputs; both its inputs then matter too.
        bool needed[N] = {};
        needed[N / 2] = true;
        bool keep[256] = {};
        for (int k = total - 1; k >= 0; --k) {
            const auto [i, j] = all[std::size_t(k)];
            if (needed[i] || needed[j]) {
                keep[k] = needed[i] = needed[j] = true;
            }
        }
        for (int k = 0; k < total; ++k)
            if (keep[k])
                exchange[std::size_t(count++)] = all[std::size_t(k)];
    }
};

template <int N>
float medianByNetwork(float* p)
{
    static constexpr MedianNetwork<N> network;
    for (int k = 0; k < network.count; ++k) {
        const auto [i, j] = network.exchange[std::size_t(k)];
        // Both values are read before either is written, or the maximum would see the new p[i].
        const float a = p[i], b = p[j];
        p[i] = std::min(a, b);
        p[j] = std::max(a, b);
    }
    // After pruning, just this slot is sure to hold its sorted value.
    return p[N / 2];
}

int wrap(int index, int count)
{
    // The remainder takes the sign of index: -1 with count 8 gives -1, which becomes 7.
    const int r = index % count;
    return r < 0 ? r + count : r;
}

// Element (row + dRow, col + dCol) of a rows x cols matrix whose columns
// wrap around. A row beyond the matrix is stood in for by the element's own
// row, read further out along it so that it does not merely repeat the
// neighbours the window already holds.
float neighbour(const float* m, int rows, int cols, int row, int col, int dRow, int dCol, int window)
{
    const int r = row + dRow;
    if (r >= 0 && r < rows)
        return m[std::size_t(r) * cols + wrap(col + dCol, cols)];
    // In window 5, a missing row at offset 1 reads 5 and 6 columns away and one at offset 2 reads
    // 3 and 4 away, clear of each other and of the row's own 0 to 2. Column offset 0 repeats the
    // element itself.
    const int spread = window == 3 ? 1 : std::abs(dRow) == 1 ? 4 : 2;
    const int shifted = dCol > 0 ? dCol + spread : dCol < 0 ? dCol - spread : 0;
    return m[std::size_t(row) * cols + wrap(col + shifted, cols)];
}
} // namespace

float FibroProcessor::OptimumMedian9(float* p)
{
    return medianByNetwork<9>(p);
}

float FibroProcessor::OptimumMedian25(float* p)
{
    return medianByNetwork<25>(p);
}

void FibroProcessor::q_sort(float* p, int first, int last)
{
    if (p && first < last)
        std::sort(p + first, p + last + 1);
}

void FibroProcessor::MedianFilter2D(float* m, int window)
{
    if (!m || !m_filterScratch || (window != 3 && window != 5))
        return;
    const int e = m_numEnsemble;
    const int w = m_numWindows;
    const int half = window / 2;
    float* out = m_filterScratch.get();
    float values[25];
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < e; ++c) {
            float& result = out[std::size_t(r) * e + c];
            // With 8 lines, window 5 filters columns 2 to 5, so wrapping matters just for the
            // widened reads in neighbour().
            if (c < half || c >= e - half) {
                // Window 3 keeps its edge columns, window 5 clears them.
                result = window == 3 ? m[std::size_t(r) * e + c] : 0.0f;
                continue;
            }
            int k = 0;
            for (int dr = -half; dr <= half; ++dr)
                for (int dc = -half; dc <= half; ++dc)
                    values[k++] = neighbour(m, w, e, r, c, dr, dc, window);
            result = window == 3 ? medianByNetwork<9>(values) : medianByNetwork<25>(values);
        }
    std::memcpy(m, out, std::size_t(w) * e * sizeof(float));
}

void FibroProcessor::GaussianFilter(float* m, const float (&weight)[3][3], int half)
{
    if (!m || !m_filterScratch)
        return;
    const int e = m_numEnsemble;
    const int w = m_numWindows;
    float* out = m_filterScratch.get();
    // Edge columns are filtered too, by wrapping. half must be 1 or 2 to suit the weight table and
    // neighbour().
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < e; ++c) {
            float sum = 0.0f;
            for (int dr = -half; dr <= half; ++dr)
                for (int dc = -half; dc <= half; ++dc)
                    sum += weight[std::abs(dr)][std::abs(dc)] * neighbour(m, w, e, r, c, dr, dc, 2 * half + 1);
            out[std::size_t(r) * e + c] = sum;
        }
    std::memcpy(m, out, std::size_t(w) * e * sizeof(float));
}

void FibroProcessor::MeanFilter2Dwin3(float* m)
{
    // A Gaussian of sigma 1, by (|row offset|, |column offset|).
    static constexpr float kWeight[3][3] = {{0.2042f, 0.1238f, 0.0f}, {0.1238f, 0.0751f, 0.0f}, {}};
    // The nine weights add up to 0.9998, and nothing rescales the sum, so a level area keeps its
    // value.
    GaussianFilter(m, kWeight, 1);
}

void FibroProcessor::MeanFilter2Dwin5(float* m)
{
    // A Gaussian of sigma 2.
    static constexpr float kWeight[3][3] = {
        {0.0632f, 0.0558f, 0.0383f}, {0.0558f, 0.0492f, 0.0338f}, {0.0383f, 0.0338f, 0.0232f}};
    // These 25 weights add up to 0.9996; a changed weight would change the matrix's scale.
    GaussianFilter(m, kWeight, 2);
}

void FibroProcessor::HistogramEqualization()
{
    const std::size_t count = m_imageMemory.size();
    if (count == 0)
        return;
    std::size_t histogram[256] = {};
    for (std::uint8_t v : m_imageMemory)
        ++histogram[v];
    int lo = 0;
    int hi = 0;
    std::size_t cumulative = 0;
    bool loFound = false;
    for (int level = 0; level < 256; ++level) {
        cumulative += histogram[level];
        const double share = double(cumulative) / double(count);
        if (!loFound && share > 0.05) {
            lo = level;
            loFound = true;
        }
        // hi ends as the first level whose cumulative share reaches 0.95, or 255 at most.
        if (level <= 254 && share < 0.95)
            hi = level + 1;
    }
    // Only the distance between lo and hi counts; the pivot stays at 130. With lo 80 and hi 180, a
    // pixel of 150 becomes 20 * 255 / 100 + 130 = 181. The floor of 64 keeps a flat image from a
    // zero divisor and limits the gain to about 4.
    const int range = std::max(64, hi - lo);
    for (std::uint8_t& v : m_imageMemory)
        v = std::uint8_t(std::clamp((v - 130) * 255 / range + 130, 0, 255));
}
