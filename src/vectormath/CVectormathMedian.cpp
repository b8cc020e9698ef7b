#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

using namespace vectormath_detail;

// Exact medians: every result is one of the input values. Columns of a group
// are sorted once with vector min/max; the window medians then come from
// those sorted columns, lane by lane, with no per-pixel branch.
namespace
{
constexpr int kRowPrefetch = 64;
constexpr int kStreamPrefetch = 1024;

// Lane operations of one element type; every vector is kept as __m128i.
struct ByteLanes
{
    using T = unsigned char;
    static __m128i min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
    static __m128i max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
};

struct ShortLanes
{
    using T = short;
    static __m128i min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
    static __m128i max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
};

struct FloatLanes
{
    using T = float;
    static __m128i min(__m128i a, __m128i b)
    {
        return _mm_castps_si128(_mm_min_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b)));
    }
    static __m128i max(__m128i a, __m128i b)
    {
        return _mm_castps_si128(_mm_max_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b)));
    }
};

template <class L>
constexpr int kLanes = 16 / int(sizeof(typename L::T));

template <class L>
void exchange(__m128i& a, __m128i& b)
{
    const __m128i lo = L::min(a, b);
    b = L::max(a, b);
    a = lo;
}

template <class L>
__m128i median3(__m128i a, __m128i b, __m128i c)
{
    return L::max(L::min(a, b), L::min(L::max(a, b), c));
}

template <class L>
__m128i median5(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e)
{
    return median3<L>(e, L::max(L::min(a, b), L::min(c, d)), L::min(L::max(a, b), L::max(c, d)));
}

template <class L>
void sort3(__m128i v[3])
{
    exchange<L>(v[0], v[1]);
    exchange<L>(v[1], v[2]);
    exchange<L>(v[0], v[1]);
}

// The neighbour-exchange passes of SortFive, lane by lane.
template <class L>
void sort5(__m128i v[5])
{
    for (int pass = 4; pass > 0; --pass)
        for (int i = 0; i < pass; ++i)
            exchange<L>(v[i], v[i + 1]);
}

template <class L>
void sort8(__m128i v[8])
{
    static constexpr int net[19][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6},
                                       {5, 7}, {1, 2}, {5, 6}, {0, 4}, {3, 7}, {1, 5}, {2, 6},
                                       {1, 4}, {3, 6}, {2, 4}, {3, 5}, {3, 4}};
    for (const auto& pair : net)
        exchange<L>(v[pair[0]], v[pair[1]]);
}

// Lanes J.. of a continued by the first lanes of b: the columns J further on.
// Float lanes move with float shuffles (one or two instead of three integer
// operations, and no trip through the integer domain).
template <class L, int J>
__m128i shiftLanes(__m128i a, __m128i b)
{
    constexpr int bytes = J * int(sizeof(typename L::T));
    if constexpr (bytes == 0) {
        return a;
    } else if constexpr (std::is_same_v<typename L::T, float>) {
        const __m128 x = _mm_castsi128_ps(a);
        const __m128 y = _mm_castsi128_ps(b);
        __m128 r;
        if constexpr (J == 1) {
            const __m128 t = _mm_shuffle_ps(x, y, _MM_SHUFFLE(0, 0, 3, 3)); // a3 a3 b0 b0
            r = _mm_shuffle_ps(x, t, _MM_SHUFFLE(2, 0, 2, 1));              // a1 a2 a3 b0
        } else if constexpr (J == 2) {
            r = _mm_shuffle_ps(x, y, _MM_SHUFFLE(1, 0, 3, 2)); // a2 a3 b0 b1
        } else if constexpr (J == 3) {
            const __m128 t = _mm_shuffle_ps(x, y, _MM_SHUFFLE(0, 0, 3, 3)); // a3 a3 b0 b0
            r = _mm_shuffle_ps(t, y, _MM_SHUFFLE(2, 1, 2, 0));              // a3 b0 b1 b2
        } else {
            static_assert(J == 4);
            r = y;
        }
        return _mm_castps_si128(r);
    } else {
        return _mm_or_si128(_mm_srli_si128(a, bytes), _mm_slli_si128(b, 16 - bytes));
    }
}

// Sorted column ranks (rank 0 smallest) of a group; lane l of window column
// j comes from column l + j of the pair (a, b).
template <class L, int N>
struct SortedColumns
{
    __m128i a[N];
    __m128i b[N];

    template <int J>
    __m128i at(int rank) const
    {
        return shiftLanes<L, J>(a[rank], b[rank]);
    }
};

template <class L>
__m128i window3(const SortedColumns<L, 3>& s)
{
    const __m128i maxLo = L::max(s.template at<0>(0), L::max(s.template at<1>(0), s.template at<2>(0)));
    const __m128i minHi = L::min(s.template at<0>(2), L::min(s.template at<1>(2), s.template at<2>(2)));
    const __m128i midMid = median3<L>(s.template at<0>(1), s.template at<1>(1), s.template at<2>(1));
    return median3<L>(maxLo, midMid, minHi);
}

// After the ranks are sorted along rows as well, the median of 25 is the 7th
// smallest of 13 candidates. The 8 of rank rows 0..2 (p) and the 5 of rank
// rows 3..4 (q) are sorted apart; the 7th smallest of their union is the
// smallest over the splits i + (7 - i) of the larger of p[i-1] and q[6-i].
// The same passes towards the front: the smallest values settle first, so
// rank rows that only need their low positions drop the rest.
template <class L>
void sort5Down(__m128i v[5])
{
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 3; i >= pass; --i)
            exchange<L>(v[i], v[i + 1]);
}

// After the ranks are sorted along rows as well, the median of 25 is the 7th
// smallest of 13 candidates. The 8 of rank rows 0..2 (p) and the 5 of rank
// rows 3..4 (q) are sorted apart; the 7th smallest of their union is the
// smallest over the splits i + (7 - i) of the larger of p[i-1] and q[6-i].
template <class L>
__m128i window5(const SortedColumns<L, 5>& s)
{
    __m128i row[5][5];
    for (int i = 0; i < 5; ++i) {
        row[i][0] = s.template at<0>(i);
        row[i][1] = s.template at<1>(i);
        row[i][2] = s.template at<2>(i);
        row[i][3] = s.template at<3>(i);
        row[i][4] = s.template at<4>(i);
        if (i < 3)
            sort5<L>(row[i]);
        else
            sort5Down<L>(row[i]);
    }
    __m128i p[8] = {row[0][3], row[0][4], row[1][2], row[1][3], row[1][4], row[2][1], row[2][2], row[2][3]};
    sort8<L>(p);
    // q merges rank row 3 (positions 0..2) with rank row 4 (0..1); the
    // columns are sorted too, so row[3][0] is the smallest of the five and the
    // other four merge as two sorted pairs.
    __m128i q[5];
    q[0] = row[3][0];
    q[1] = L::min(row[3][1], row[4][0]);
    q[4] = L::max(row[3][2], row[4][1]);
    __m128i middleLo = L::max(row[3][1], row[4][0]);
    __m128i middleHi = L::min(row[3][2], row[4][1]);
    exchange<L>(middleLo, middleHi);
    q[2] = middleLo;
    q[3] = middleHi;
    __m128i best = p[6];
    for (int i = 2; i <= 6; ++i)
        best = L::min(best, L::max(p[i - 1], q[6 - i]));
    return best;
}

template <class L, int N>
void sortColumns(const typename L::T* const rows[N], int c, __m128i out[N])
{
    // One prefetch per 64 bytes of progress along the row, not one per group.
    constexpr int lineElements = kRowPrefetch / int(sizeof(typename L::T));
    const bool lineStart = c % lineElements == 0;
    for (int r = 0; r < N; ++r) {
        if (lineStart)
            prefetchNta(rows[r] + c + lineElements);
        out[r] = loadu(rows[r] + c);
    }
    if constexpr (N == 3)
        sort3<L>(out);
    else
        sort5<L>(out);
}

// Lanes k .. W-1-k of a group starting at column c0 are window centres.
// The result is shifted onto its columns and merged with what dst holds.
template <class L, int K>
void storeCentres(typename L::T* dst, int c0, __m128i centres)
{
    using T = typename L::T;
    constexpr int W = kLanes<L>;
    const __m128i shifted = _mm_slli_si128(centres, K * int(sizeof(T)));
    const __m128i ones = _mm_set1_epi32(-1);
    // lanes K .. W-1-K set
    const __m128i mask = _mm_and_si128(_mm_slli_si128(ones, K * int(sizeof(T))),
                                       _mm_srli_si128(ones, K * int(sizeof(T))));
    static_assert(W > 2 * K);
    const __m128i old = loadu(dst + c0);
    storeu(dst + c0, _mm_or_si128(_mm_and_si128(mask, shifted), _mm_andnot_si128(mask, old)));
}

template <class L, int N>
__m128i windowMedian(const SortedColumns<L, N>& s)
{
    if constexpr (N == 3)
        return window3<L>(s);
    else
        return window5<L>(s);
}

// Single-vector groups: one load per source row gives W - 2k centres; the
// last group is placed to end at the row's last column (cols >= W). Groups
// that overlap recompute the same medians.
template <class L, int N>
void filterRowSingle(typename L::T* dst, const typename L::T* const rows[N], int cols, int start)
{
    constexpr int W = kLanes<L>;
    constexpr int K = N / 2;
    SortedColumns<L, N> s;
    for (int r = 0; r < N; ++r)
        s.b[r] = _mm_setzero_si128();
    for (int c0 = start;; c0 += W - 2 * K) {
        if (c0 + W > cols)
            c0 = cols - W;
        sortColumns<L, N>(rows, c0, s.a);
        storeCentres<L, K>(dst, c0, windowMedian<L, N>(s));
        if (c0 + W >= cols)
            break;
    }
}

// Paired groups: the sorted columns c0 .. c0 + 2W - 1 give W whole centres,
// and the right half of one step is the left half of the next, so every
// column is sorted once. The row's tail is finished by single groups or,
// where a single group yields nothing (float 5x5), by one last pair.
template <class L, int N>
void filterRow(typename L::T* dst, const typename L::T* const rows[N], int cols)
{
    constexpr int W = kLanes<L>;
    constexpr int K = N / 2;
    SortedColumns<L, N> s;
    int c0 = 0;
    if (cols >= 2 * W) {
        sortColumns<L, N>(rows, 0, s.a);
        for (; c0 + 2 * W <= cols; c0 += W) {
            sortColumns<L, N>(rows, c0 + W, s.b);
            storeu(dst + c0 + K, windowMedian<L, N>(s));
            std::copy(s.b, s.b + N, s.a);
        }
    }
    if (c0 + K > cols - 1 - K)
        return;
    if constexpr (W > 2 * K) {
        filterRowSingle<L, N>(dst, rows, cols, c0);
    } else {
        sortColumns<L, N>(rows, cols - 2 * W, s.a);
        sortColumns<L, N>(rows, cols - W, s.b);
        storeu(dst + cols - 2 * W + K, windowMedian<L, N>(s));
    }
}

// ---- one element at a time: the narrow float images and left-overs ---------

template <typename T>
void compareExchange(T& a, T& b)
{
    if (b < a)
        std::swap(a, b);
}

template <typename T>
void SortFive(T* p)
{
    for (int pass = 4; pass > 0; --pass)
        for (int i = 0; i < pass; ++i)
            compareExchange(p[i], p[i + 1]);
}

// p[0..run-1] ascending, p[run] new: the new value moves before the first
// larger one; equal values keep their order.
template <typename T, int Run>
void insertIntoRun(T* p)
{
    const T v = p[Run];
    int k = 0;
    while (k < Run && !(v < p[k]))
        ++k;
    for (int i = Run; i > k; --i)
        p[i] = p[i - 1];
    p[k] = v;
}

template <typename T>
void InsertIntoRunOfFive(T* p)
{
    insertIntoRun<T, 5>(p);
}

template <typename T>
void InsertIntoRunOfEight(T* p)
{
    insertIntoRun<T, 8>(p);
}

template <typename T>
T median3Scalar(T a, T b, T c)
{
    const T lo = a < b ? a : b;
    const T hi = a < b ? b : a;
    const T m = hi < c ? hi : c;
    return lo < m ? m : lo;
}

template <typename T>
T windowMedian3Scalar(const T* src, int stride, int x, int y)
{
    T lo[3], mid[3], hi[3];
    for (int j = 0; j < 3; ++j) {
        T v[3] = {src[(y - 1) * stride + x - 1 + j], src[y * stride + x - 1 + j], src[(y + 1) * stride + x - 1 + j]};
        compareExchange(v[0], v[1]);
        compareExchange(v[1], v[2]);
        compareExchange(v[0], v[1]);
        lo[j] = v[0];
        mid[j] = v[1];
        hi[j] = v[2];
    }
    const T maxLo = std::max({lo[0], lo[1], lo[2]});
    const T minHi = std::min({hi[0], hi[1], hi[2]});
    return median3Scalar(maxLo, median3Scalar(mid[0], mid[1], mid[2]), minHi);
}

template <typename T>
T windowMedian5Scalar(const T* src, int stride, int x, int y)
{
    T rank[5][5]; // rank[i][j]: rank i of column x - 2 + j
    for (int j = 0; j < 5; ++j) {
        T column[5];
        for (int r = 0; r < 5; ++r)
            column[r] = src[(y - 2 + r) * stride + x - 2 + j];
        SortFive(column);
        for (int i = 0; i < 5; ++i)
            rank[i][j] = column[i];
    }
    for (auto& row : rank)
        SortFive(row);
    // Rank rows 0 and 1 sorted together, rank row 2 (sorted already) behind
    // them, then rank rows 3 and 4.
    T p[13] = {rank[0][3], rank[0][4], rank[1][2], rank[1][3], rank[1][4], rank[2][1], rank[2][2],
               rank[2][3], rank[3][0], rank[3][1], rank[3][2], rank[4][0], rank[4][1]};
    SortFive(p);
    InsertIntoRunOfFive(p + 0);
    InsertIntoRunOfFive(p + 1);
    InsertIntoRunOfFive(p + 2);
    for (int i = 0; i < 5; ++i)
        InsertIntoRunOfEight(p + i);
    return p[6];
}

template <typename T, int N>
void filterRowScalar(T* dst, const T* src, int stride, int cols, int y)
{
    constexpr int K = N / 2;
    for (int x = K; x < cols - K; ++x)
        dst[y * stride + x] = N == 3 ? windowMedian3Scalar(src, stride, x, y) : windowMedian5Scalar(src, stride, x, y);
}

template <typename T>
void copyImage(T* dst, const T* src, int stride, int cols, int rows)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(dst + y * stride, src + y * stride, sizeof(T) * std::size_t(cols));
}

template <class L, int N>
void filter2D(typename L::T* dst, const typename L::T* src, int stride, int cols, int rows, int minCols)
{
    using T = typename L::T;
    if (cols <= 0 || rows <= 0)
        return;
    copyImage(dst, src, stride, cols, rows);
    constexpr int K = N / 2;
    if (rows < N || cols < minCols || cols < N)
        return;
    for (int y = K; y < rows - K; ++y) {
        const T* rowPtrs[N];
        for (int r = 0; r < N; ++r)
            rowPtrs[r] = src + (y - K + r) * stride;
        T* out = dst + y * stride;
        // Float 5x5 needs two groups of four columns; narrower float images
        // are filtered one element at a time.
        constexpr bool pairsOnly = std::is_same_v<T, float> && N == 5;
        if (cols >= (pairsOnly ? 2 : 1) * kLanes<L>)
            filterRow<L, N>(out, rowPtrs, cols);
        else
            filterRowScalar<T, N>(dst, src, stride, cols, y);
    }
}

// ---- element-wise forms ----------------------------------------------------

template <class L>
void elementMedian3(typename L::T* dst, const typename L::T* in0, const typename L::T* in1,
                    const typename L::T* in2, int count)
{
    constexpr int W = kLanes<L>;
    int i = 0;
    for (; i + W <= count; i += W) {
        prefetchNta(in0 + i + kStreamPrefetch / int(sizeof(typename L::T)));
        prefetchNta(in1 + i + kStreamPrefetch / int(sizeof(typename L::T)));
        prefetchNta(in2 + i + kStreamPrefetch / int(sizeof(typename L::T)));
        const __m128i b = loadu(in1 + i);
        const __m128i c = loadu(in2 + i);
        storeu(dst + i, L::max(L::min(b, c), L::min(L::max(b, c), loadu(in0 + i))));
    }
    for (; i < count; ++i) {
        const auto lo = std::min(in1[i], in2[i]);
        const auto hi = std::max(in1[i], in2[i]);
        dst[i] = std::max(lo, std::min(hi, in0[i]));
    }
}

template <class L>
void elementMedian5(typename L::T* dst, const typename L::T* const in[5], int count)
{
    using T = typename L::T;
    constexpr int W = kLanes<L>;
    int i = 0;
    for (; i + W <= count; i += W) {
        __m128i v[5];
        for (int r = 0; r < 5; ++r) {
            prefetchNta(in[r] + i + kStreamPrefetch / int(sizeof(T)));
            v[r] = loadu(in[r] + i);
        }
        storeu(dst + i, median5<L>(v[0], v[1], v[2], v[3], v[4]));
    }
    for (; i < count; ++i) {
        T p[5] = {in[0][i], in[1][i], in[2][i], in[3][i], in[4][i]};
        SortFive(p);
        dst[i] = p[2];
    }
}
} // namespace

void CVectormath::MedianFilter(unsigned char* dst, const unsigned char* in0, const unsigned char* in1,
                               const unsigned char* in2, int count)
{
    elementMedian3<ByteLanes>(dst, in0, in1, in2, count);
}

void CVectormath::MedianFilter(short* dst, const short* in0, const short* in1, const short* in2,
                               int count)
{
    elementMedian3<ShortLanes>(dst, in0, in1, in2, count);
}

void CVectormath::MedianFilter(unsigned char* dst, const unsigned char* in0, const unsigned char* in1,
                               const unsigned char* in2, const unsigned char* in3,
                               const unsigned char* in4, int count)
{
    const unsigned char* const in[5] = {in0, in1, in2, in3, in4};
    elementMedian5<ByteLanes>(dst, in, count);
}

void CVectormath::MedianFilter(short* dst, const short* in0, const short* in1, const short* in2,
                               const short* in3, const short* in4, int count)
{
    const short* const in[5] = {in0, in1, in2, in3, in4};
    elementMedian5<ShortLanes>(dst, in, count);
}

void CVectormath::MedianFilter2DWin3(unsigned char* dst, const unsigned char* src, int stride, int cols,
                                     int rows)
{
    filter2D<ByteLanes, 3>(dst, src, stride, cols, rows, 16);
}

void CVectormath::MedianFilter2DWin3(float* dst, const float* src, int stride, int cols, int rows)
{
    filter2D<FloatLanes, 3>(dst, src, stride, cols, rows, 0);
}

void CVectormath::MedianFilter2DWin3Short(short* dst, short* src, int stride, int cols, int rows)
{
    filter2D<ShortLanes, 3>(dst, src, stride, cols, rows, 8);
}

void CVectormath::MedianFilter2DWin5(unsigned char* dst, const unsigned char* src, int stride, int cols,
                                     int rows)
{
    filter2D<ByteLanes, 5>(dst, src, stride, cols, rows, 16);
}

void CVectormath::MedianFilter2DWin5(float* dst, const float* src, int stride, int cols, int rows)
{
    filter2D<FloatLanes, 5>(dst, src, stride, cols, rows, 0);
}

void CVectormath::MedianFilter2DWin5Short(short* dst, short* src, int stride, int cols, int rows)
{
    filter2D<ShortLanes, 5>(dst, src, stride, cols, rows, 8);
}
