/*
 * Reduces two float inputs to one envelope value, and smooths byte images across their rows, and
 * optionally along them, with a five-tap kernel. Envelope and EnvelopeSum run one FIR per input
 * and combine the sums in magnitude. The float smoothing goes through a caller-supplied work
 * image, so src has been read completely before dst is written. The SSE smoothing writes dst
 * straight from src in 16-bit integers and gives the same bytes as the float path with alongRows
 * zero. In both, the two top and two bottom rows get no across-row filtering.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/Sse2LineHelpers.h"

#include <cstring>
#include <initializer_list>

using namespace vectormath_detail;

namespace
{
// ---- Envelope / EnvelopeSum ---------------------------------------------------

// FIR of one float input: four lane sums over whole groups of four, the
// leftovers summed in order apart and added to lane 0, then
// (lane0 + lane1) + (lane2 + lane3).
float laneFir(const float* in, const float* weights, int count)
{
    // With count 6, taps 0..3 fill the four lanes and taps 4 and 5 go through rest into lane 0.
    // Float addition is not associative, so another grouping could change the last bits and break
    // the match with EnvelopeLine. A count of 0 gives 0.
    __m128 lanes = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        prefetchNta(in + i + 16);
        lanes = _mm_add_ps(lanes, _mm_mul_ps(_mm_loadu_ps(in + i), _mm_loadu_ps(weights + i)));
    }
    float rest = 0.0f;
    for (; i < count; ++i)
        rest += in[i] * weights[i];
    lanes = _mm_add_ss(lanes, _mm_set_ss(rest));
    alignas(16) float l[4];
    _mm_store_ps(l, lanes);
    return (l[0] + l[1]) + (l[2] + l[3]);
}

float magnitude(float sI, float sQ)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(sQ * sQ + sI * sI)));
}

// ---- smoothing filter ---------------------------------------------------------

// Five-tap kernel (-1, 6, 22, 6, -1) / 32 in the order of operations the float
// path has always used; exact for byte inputs.
float kernel5(float a, float b, float c, float d, float e)
{
    // The weights sum to 1, so a flat area keeps its value. Byte inputs give multiples of 1/32
    // that a float holds exactly, which lets clampTruncate agree with the integer shift in
    // filter8.
    float x = b * (3.0f / 16.0f) - a * (1.0f / 32.0f);
    x += c * (11.0f / 16.0f);
    x += d * (3.0f / 16.0f);
    x -= e * (1.0f / 32.0f);
    return x;
}

unsigned char clampTruncate(float x)
{
    // The clamp comes before the cast because converting an out-of-range float to unsigned char is
    // undefined. The fraction is dropped: 100.75 gives 100.
    if (x > 255.0f)
        return 255;
    if (x < 0.0f)
        return 0;
    return static_cast<unsigned char>(x);
}

unsigned char clampRound(float x)
{
    if (x > 255.0f)
        return 255;
    if (x < 0.0f)
        return 0;
    // Adding the half after the clamp cannot overflow: 255 becomes 255.5 and still truncates to
    // 255.
    return static_cast<unsigned char>(x + 0.5f);
}

// Across-row kernel value at (r, c) of a byte image.
float acrossRows(const unsigned char* src, int cols, int r, int c)
{
    // Valid only for r in 2..rows - 3: the taps reach two rows up and down with no bounds check.
    const unsigned char* p = src + std::ptrdiff_t(r) * cols + c;
    return kernel5(p[-2 * cols], p[-cols], p[0], p[cols], p[2 * cols]);
}

bool isEdgeRow(int r, int rows)
{
    return r < 2 || r >= rows - 2;
}

void acrossRowPassToWork(const unsigned char* src, float* work, int rows, int cols)
{
    for (int r = 0; r < rows; ++r) {
        float* out = work + std::ptrdiff_t(r) * cols;
        const unsigned char* in = src + std::ptrdiff_t(r) * cols;
        const bool copy = rows <= 4 || isEdgeRow(r, rows);
        // Filtered values are stored unclamped, below 0 or above 255 too, so the along-row pass
        // clamps and rounds only once.
        for (int c = 0; c < cols; ++c)
            out[c] = copy ? float(in[c]) : acrossRows(src, cols, r, c);
    }
}

void alongRowPass(unsigned char* dst, const float* work, int rows, int cols)
{
    for (int r = 0; r < rows; ++r) {
        const float* w = work + std::ptrdiff_t(r) * cols;
        unsigned char* out = dst + std::ptrdiff_t(r) * cols;
        for (int c = 0; c < cols; ++c) {
            // The first two and last two columns lack a neighbour on one side and keep their
            // across-row value, rounded.
            const bool inner = cols > 4 && c >= 2 && c < cols - 2;
            out[c] = clampRound(inner ? kernel5(w[c - 2], w[c - 1], w[c], w[c + 1], w[c + 2]) : w[c]);
        }
    }
}

// 16 columns of one filtered row in 16-bit integers: s = 88c + 24(b + d) -
// 4(a + e) wraps; the true value spans -2040..34680, so a wrapped result below
// -2049 and one above 32640 both mean "above 255".
__m128i filter8(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e)
{
    // The weights are those of kernel5 times 128, hence the shift by 7. With a = e = 0 and b = c =
    // d = 255, s is 34680, wraps to -30856 and is caught by over; a truly negative s is raised to
    // 0 after the shift.
    __m128i s = _mm_mullo_epi16(c, _mm_set1_epi16(88));
    s = _mm_add_epi16(s, _mm_mullo_epi16(_mm_add_epi16(b, d), _mm_set1_epi16(24)));
    s = _mm_sub_epi16(s, _mm_slli_epi16(_mm_add_epi16(a, e), 2));
    const __m128i over = _mm_or_si128(_mm_cmplt_epi16(s, _mm_set1_epi16(-2049)),
                                      _mm_cmpgt_epi16(s, _mm_set1_epi16(32640)));
    const __m128i shifted = _mm_max_epi16(_mm_srai_epi16(s, 7), _mm_setzero_si128());
    return _mm_or_si128(_mm_andnot_si128(over, shifted), _mm_and_si128(over, _mm_set1_epi16(255)));
}

void filterBlock16(unsigned char* out, const unsigned char* centre, int cols)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i rowsIn[5];
    for (int k = 0; k < 5; ++k)
        rowsIn[k] = loadu(centre + std::ptrdiff_t(k - 2) * cols);
    __m128i lo[5];
    __m128i hi[5];
    for (int k = 0; k < 5; ++k) {
        lo[k] = _mm_unpacklo_epi8(rowsIn[k], zero);
        hi[k] = _mm_unpackhi_epi8(rowsIn[k], zero);
    }
    const __m128i resLo = filter8(lo[0], lo[1], lo[2], lo[3], lo[4]);
    const __m128i resHi = filter8(hi[0], hi[1], hi[2], hi[3], hi[4]);
    storeu(out, _mm_packus_epi16(resLo, resHi));
}

void copyRow(unsigned char* dst, const unsigned char* src, int cols, int r)
{
    std::memcpy(dst + std::ptrdiff_t(r) * cols, src + std::ptrdiff_t(r) * cols, std::size_t(cols));
}
} // namespace

float CVectormath::Envelope(const float* inI, const float* inQ, const float* weights, int count)
{
    return magnitude(laneFir(inI, weights, count), laneFir(inQ, weights, count));
}

float CVectormath::EnvelopeSum(const float* inI, const float* inQ, const float* inP,
                               const float* weights, int count)
{
    // The FIR of inP joins after the root and keeps its sign, so the result can be negative.
    return magnitude(laneFir(inI, weights, count), laneFir(inQ, weights, count)) +
           laneFir(inP, weights, count);
}

void CVectormath::FilterTheEnvelop(unsigned char* dst, const unsigned char* src, float* work,
                                   int rows, int cols, int alongRows)
{
    if (rows < 1 || cols < 1)
        return;
    // work must hold rows * cols floats.
    acrossRowPassToWork(src, work, rows, cols);
    if (alongRows) {
        alongRowPass(dst, work, rows, cols);
        return;
    }
    const std::ptrdiff_t n = std::ptrdiff_t(rows) * cols;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        dst[i] = clampTruncate(work[i]);
}

void CVectormath::FilterTheEnvelopSSE(unsigned char* dst, const unsigned char* src, float*, int rows,
                                      int cols, int)
{
    if (rows < 1 || cols < 1)
        return;
    // dst must not overlap src: row r reads src rows r - 2 and r - 1, whose outputs may already be
    // stored. With four rows or fewer, no row has two neighbours on both sides, and the copy loop
    // at the end covers the whole image.
    if (rows > 4) {
        const int blockCols = cols - cols % 16;
        for (int r = 2; r < rows - 2; ++r) {
            const std::ptrdiff_t row = std::ptrdiff_t(r) * cols;
            for (int c = 0; c < blockCols; c += 16)
                filterBlock16(dst + row + c, src + row + c, cols);
            for (int c = blockCols; c < cols; ++c)
                dst[row + c] = clampTruncate(acrossRows(src, cols, r, c));
        }
    }
    // In small images the list repeats or leaves the range: rows = 3 gives 0, 1, 1, 2 and rows = 1
    // gives 0, 1, -1, 0. The test drops the indices outside the image, and a repeated copy writes
    // the same bytes.
    for (int r : {0, 1, rows - 2, rows - 1})
        if (r >= 0 && r < rows)
            copyRow(dst, src, cols, r);
}
