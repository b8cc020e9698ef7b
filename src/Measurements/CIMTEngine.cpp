/*
 * Measures the distance between two wall lines in a region of a grey image. ResizeInput copies the
 * clamped region into the engine's buffers, and ProcessingChain then runs its stages in a fixed
 * order: closing, smoothing and gradient magnitude, direction codes, thinning, thresholding, gap
 * joining and a final scan by columns. The stages pass their results on through shared buffers
 * whose meaning changes on the way, so none can be moved alone. Dimensions and limits must be set
 * before ResizeInput, thresholds before ProcessingChain. The resulting points are in region
 * coordinates, not image coordinates.
 */
#include "Measurements/CIMTEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kCloseWidth = 40;
constexpr int kCloseHeight = 6;
constexpr int kTaps = 7;
constexpr int kPad = kTaps / 2;
constexpr int kJoinLimit = 150; // squared pixels: joins gaps under about 12.2 px

int fillersFor(int length, int window)
{
    // Rounds a length up to whole blocks: 20 rows with a window of 6 need 4 fillers to make 24,
    // and 18 rows need none. columnExtremum relies on this for its last block.
    return length % window ? window - length % window : 0;
}

// Each lambda has a type of its own, so columnExtremum is instantiated separately for maximum and
// minimum, and the pick can be inlined in its row loops.
constexpr auto maxOf = [](unsigned char a, unsigned char b) { return std::max(a, b); };
constexpr auto minOf = [](unsigned char a, unsigned char b) { return std::min(a, b); };

// The direction code of the gradient (u across columns, v across rows):
// the sector from comparing |u| with |v| against the sector borders' slopes,
// atan2 only within a hair of a border, so every code is the one atan2
// gives. Kept here so that the gradient loop can have it inline.
inline int directionCodeOf(double u, double v)
{
    // For u = 1 and v = 2 the borders scaled by |v| are 0.83 and 4.83; 1 lies between them, so the
    // signs decide, and equal signs give code 1. The angle would be 26.6 degrees, the same sector.
    // With v = -2 the code is 3.
    constexpr double tan22 = 0.41421356237309503, tan67 = 2.414213562373095, margin = 1e-9;
    const double au = std::fabs(u), av = std::fabs(v);
    if (au == 0.0 && av == 0.0)
        return 0; // atan2 of signed zeros gives 0 or ±180, all code 0
    if (au < tan22 * av * (1.0 - margin))
        return 0;
    if (au > tan67 * av * (1.0 + margin))
        return 2;
    // Neither u nor v can be 0 in this branch, so both signs are meaningful.
    if (au > tan22 * av * (1.0 + margin) && au < tan67 * av * (1.0 - margin))
        return (u > 0) == (v > 0) ? 1 : 3;
    constexpr double pi = 3.141592653589793;
    return CIMTEngine::DirectionCode(std::atan2(u, v) * 180.0 / pi);
}

} // namespace

CIMTEngine::CIMTEngine()
{
    CreateFilter();
}

// The kernel comes across with the assignment, so CreateFilter is not run for a copy.
CIMTEngine::CIMTEngine(const CIMTEngine& other)
{
    *this = other;
}

CIMTEngine& CIMTEngine::operator=(const CIMTEngine& other)
{
    if (this == &other)
        return *this;
    m_edgePoints = other.m_edgePoints;
    m_imtPoints = other.m_imtPoints;
    m_roiBlock = other.m_roiBlock;
    m_workBlock = other.m_workBlock;
    m_floatBlock = other.m_floatBlock;
    // m_roiData and m_kernel point into blocks, so they are taken from this object's own blocks
    // after those are assigned; copied pointers would still aim at the other engine's blocks. The
    // scratch vectors are left out because each is refilled before it is read.
    m_roiData = m_roiBlock.Ptr();
    m_leftEnds = other.m_leftEnds;
    m_rightEnds = other.m_rightEnds;
    m_isolatedPoints = other.m_isolatedPoints;
    m_lowThreshold = other.m_lowThreshold;
    m_highThreshold = other.m_highThreshold;
    m_topLimit = other.m_topLimit;
    m_bottomLimit = other.m_bottomLimit;
    m_rightLimit = other.m_rightLimit;
    m_imageWidth = other.m_imageWidth;
    m_imageHeight = other.m_imageHeight;
    m_roiWidth = other.m_roiWidth;
    m_roiHeight = other.m_roiHeight;
    m_kernelBlock = other.m_kernelBlock;
    m_kernel = reinterpret_cast<float*>(m_kernelBlock.Ptr());
    return *this;
}

CIMTEngine::~CIMTEngine()
{
    m_roiBlock.Free();
    m_workBlock.Free();
    m_floatBlock.Free();
    m_kernelBlock.Free();
}

// Builds a 7 x 7 Gaussian of variance 1 and reduces it to one row of taps. The square is the
// product of that row with itself, which is why Convolution can apply the same taps to rows and
// then to columns.
bool CIMTEngine::CreateFilter()
{
    m_kernelBlock.Alloc(kTaps * sizeof(float), 0);
    m_kernel = reinterpret_cast<float*>(m_kernelBlock.Ptr());
    float g[kTaps][kTaps];
    float sum = 0.0f;
    for (int i = -kPad; i <= kPad; ++i)
        for (int j = -kPad; j <= kPad; ++j) {
            g[i + kPad][j + kPad] = std::exp(-float(i * i + j * j) / 2.0f);
            sum += g[i + kPad][j + kPad];
        }
    // In the normalised square the centre is the centre tap squared, hence the root; the rest of
    // the middle row is a tap times the centre tap, hence the division below. The taps come to
    // about 0.004, 0.054, 0.242 and 0.399, then mirrored, and add up to 1, so flat areas keep
    // their brightness.
    const float centre = std::sqrt(g[kPad][kPad] / sum);
    m_kernel[kPad] = centre;
    for (int d = 0; d < kPad; ++d) {
        m_kernel[d] = g[kPad][d] / sum / centre;
        m_kernel[kTaps - 1 - d] = m_kernel[d];
    }
    return true;
}

void CIMTEngine::SetDimension(int width, int height)
{
    m_imageWidth = width;
    m_imageHeight = height;
}

void CIMTEngine::SetBoundary(int right, int bottom, int top)
{
    m_rightLimit = right;
    m_bottomLimit = bottom;
    m_topLimit = top;
}

// The high threshold comes first. Both are compared with thinned magnitudes that are capped at
// 255, so a high threshold of 255 or more yields no seeds and therefore no edges.
void CIMTEngine::SetNewThreshold(int high, int low)
{
    m_highThreshold = high;
    m_lowThreshold = low;
}

bool CIMTEngine::ResizeInput(const unsigned char* image, UPoint p0, UPoint p1)
{
    // The points are swapped whole to bring left before right. Rows are not reordered: after the
    // swap p0.y is taken as the top and p1.y as the bottom.
    if (p1.x < p0.x)
        std::swap(p0, p1);
    // The limits come from the probe geometry and may reach past the stored
    // image, so the region is clamped to the image as well.
    const int rightLimit = std::min(m_rightLimit - 2, m_imageWidth - 1);
    const int bottomLimit = std::min(m_bottomLimit, m_imageHeight - 1);
    // Both ends are inclusive, hence the + 1 in the sizes. In an image 640 wide with m_rightLimit
    // at 700, corners at x 600 and 800 give left 600, right 639 and a width of 40.
    const int right = std::max(0, std::min(p1.x, rightLimit));
    const int left = std::max(0, std::min(p0.x, rightLimit));
    const int bottom = std::max(0, std::min(p1.y, bottomLimit));
    // m_topLimit is applied after the clamp to the bottom limit, so a region wholly above a
    // positive m_topLimit gets a height of 0 or less and is refused below.
    const int top = std::max({std::min(p0.y, bottomLimit), m_topLimit, 0});
    m_roiWidth = right - left + 1;
    m_roiHeight = bottom - top + 1;
    if (!image || m_imageWidth <= 0 || m_imageHeight <= 0) {
        // Nothing to copy from: an empty region.
        m_roiWidth = 0;
        m_roiHeight = 0;
    }
    // The sizes keep their refused values, so a following ProcessingChain returns 0 instead of
    // working on the blocks of an earlier region.
    if (m_roiWidth <= 0 || m_roiHeight <= 0)
        return false;
    const unsigned area = unsigned(m_roiWidth) * unsigned(m_roiHeight);
    m_roiBlock.Alloc(area, 0);
    m_roiData = m_roiBlock.Ptr();
    // The region is packed: its stride is m_roiWidth, while the image's is m_imageWidth, both at
    // one byte a pixel. The later stages index the region on that basis.
    for (int r = 0; r < m_roiHeight; ++r)
        std::memcpy(m_roiData + r * m_roiWidth, image + std::size_t(top + r) * m_imageWidth + left, m_roiWidth);
    m_workBlock.Alloc(area, 0);
    m_floatBlock.Alloc(unsigned(m_roiWidth + 2 * kPad) * unsigned(m_roiHeight + 2 * kPad) * sizeof(float), 0);
    return m_roiData && m_workBlock.Ptr() && m_floatBlock.Ptr();
}

// Returns the mean distance between the two lines in rows, or 0 if there is no region or no column
// shows both lines.
int CIMTEngine::ProcessingChain(bool lowerWall)
{
    // Each run draws only its own wall points.
    m_imtPoints.clear();
    m_edgePoints.clear();
    m_leftEnds.clear();
    m_rightEnds.clear();
    m_isolatedPoints.clear();
    // The lists are already cleared here, so a run without a region leaves no points from an
    // earlier one.
    if (m_roiWidth <= 0 || m_roiHeight <= 0 || !m_roiData || !m_workBlock.Ptr() || !m_floatBlock.Ptr())
        return 0;
    // m_roiData holds the closed image and, from NonMaximumSuppresion on, the thinned magnitudes.
    // m_workBlock is scratch for the closing, then holds the direction codes, then the mask of
    // weak pixels. A stage run out of turn would read another stage's data.
    ClosingOperation();
    Canny();
    Gradient();
    NonMaximumSuppresion();
    HysteresisThresholding();
    ShortLineConnection();
    SearchEndPoints();
    LongLineConnection();
    return IsolateTwoLines(lowerWall);
}

bool CIMTEngine::DilateWithLine(const unsigned char* src, unsigned char* dst, int length, int fillers, int window)
{
    if (length <= 0 || window <= 0 || fillers < 0)
        return false;
    // The line is handled as an image one column wide. A filler of 0 cannot raise a maximum, just
    // as 255 in ErodeWithLine cannot lower a minimum, so fillers never show in the result. fillers
    // must bring length to a multiple of window.
    columnExtremum(src, dst, 1, length, fillers, window, 0, maxOf);
    return true;
}

bool CIMTEngine::ErodeWithLine(const unsigned char* src, unsigned char* dst, int length, int fillers, int window)
{
    if (length <= 0 || window <= 0 || fillers < 0)
        return false;
    columnExtremum(src, dst, 1, length, fillers, window, 255, minOf);
    return true;
}

bool CIMTEngine::Transpose(const unsigned char* src, unsigned char* dst, int width, int height)
{
    // By tiles, so that both sides stay within a few cache lines.
    constexpr int tile = 16;
    for (int i0 = 0; i0 < width; i0 += tile)
        for (int j0 = 0; j0 < height; j0 += tile) {
            // The last tile is cut to the image: a width of 40 gives tiles from 0, 16 and 32, the
            // last one 8 wide. src and dst must be different buffers, and the way back passes
            // width and height exchanged.
            const int i1 = std::min(width, i0 + tile), j1 = std::min(height, j0 + tile);
            for (int i = i0; i < i1; ++i)
                for (int j = j0; j < j1; ++j)
                    dst[i * height + j] = src[j * width + i];
        }
    return true;
}

bool CIMTEngine::ClosingOperation()
{
    // The dilation and then the erosion, each a 40 x 6 extreme. Each is
    // separable and its two passes go in either order (the padding is the
    // neutral value, the windows are clipped alike), so the two 40-wide
    // passes run back to back over one transposed copy: two transposes
    // where Dilation and Erosion take four.
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 0 || h <= 0)
        return false;
    unsigned char* r = m_roiData;
    unsigned char* work = m_workBlock.Ptr();
    // The six steps alternate between the two buffers, so the closed image ends in m_roiData,
    // where Canny reads it. Adding or dropping a single step would leave it in m_workBlock.
    tallPass(r, work, true);
    Transpose(work, r, w, h);
    widePass(r, work, true);
    widePass(work, r, false);
    Transpose(r, work, h, w);
    tallPass(work, r, false);
    return true;
}

void CIMTEngine::tallPass(const unsigned char* src, unsigned char* dst, bool dilate)
{
    closingPass(src, dst, m_roiWidth, m_roiHeight, kCloseHeight, dilate);
}

void CIMTEngine::widePass(const unsigned char* src, unsigned char* dst, bool dilate)
{
    // Height and width are exchanged because this pass is meant for the transposed region; running
    // down its columns is running along the region's rows.
    closingPass(src, dst, m_roiHeight, m_roiWidth, kCloseWidth, dilate);
}

void CIMTEngine::closingPass(const unsigned char* src, unsigned char* dst, int width, int height, int window,
                             bool dilate)
{
    const int fillers = fillersFor(height, window);
    if (dilate)
        columnExtremum(src, dst, width, height, fillers, window, 0, maxOf);
    else
        columnExtremum(src, dst, width, height, fillers, window, 255, minOf);
}

template <typename Pick>
void CIMTEngine::columnExtremum(const unsigned char* src, unsigned char* dst, int width, int height, int fillers,
                                int window, unsigned char filler, Pick pick)
{
    // Running extremes within each block of the window's length, from the
    // block's start forwards and from its end backwards, down every column
    // at once, a whole row at a time, so that a row's pixels go side by side.
    const std::size_t w = std::size_t(width);
    const int n = height + fillers;
    std::vector<unsigned char>& fillerRow = m_lineScratch[0];
    std::vector<unsigned char>& forward = m_lineScratch[1];
    std::vector<unsigned char>& backward = m_lineScratch[2];
    fillerRow.assign(w, filler);
    forward.resize((std::size_t(n) + window - 1) * w);
    backward.resize(std::size_t(n) * w);
    auto row = [&](int y) { return y < height ? src + std::size_t(y) * w : fillerRow.data(); };
    auto combine = [&](unsigned char* out, const unsigned char* a, const unsigned char* b) {
        for (std::size_t x = 0; x < w; ++x)
            out[x] = pick(a[x], b[x]);
    };
    auto rowOf = [w](std::vector<unsigned char>& rows, int y) { return rows.data() + std::size_t(y) * w; };
    // A pixel costs about three picks whatever the window's length: one forwards, one backwards
    // and one to join the two. The 40-wide passes are therefore no dearer per pixel than the
    // 6-high ones.
    for (int start = 0; start < n; start += window) {
        const int end = std::min(start + window, n) - 1;
        std::copy_n(row(start), w, rowOf(forward, start));
        for (int i = start + 1; i <= end; ++i)
            combine(rowOf(forward, i), rowOf(forward, i - 1), row(i));
        std::copy_n(row(end), w, rowOf(backward, end));
        for (int i = end - 1; i >= start; --i)
            combine(rowOf(backward, i), rowOf(backward, i + 1), row(i));
    }
    // Windows near the end look up forward rows as far as n + window - 2. A copy of the last row
    // adds nothing new there: with n a multiple of the window, backward already covers the rest of
    // the last block.
    for (int i = n; i < n + window - 1; ++i)
        std::copy_n(row(n - 1), w, rowOf(forward, i));
    // Row i takes rows i - half to i + window - half - 1, which cross at most one block border.
    // With a window of 6, row 10 covers 7 to 12: backward row 7 holds the extreme of 7 to 11,
    // forward row 12 that of 12 alone. Rows before half use backward row 0 and so take the whole
    // first block. dst is written only here, after src has been read in full.
    const int half = window / 2;
    for (int i = 0; i < height; ++i)
        combine(dst + std::size_t(i) * w, rowOf(forward, i + window - half - 1), rowOf(backward, std::max(0, i - half)));
}


// Both passes run down columns: the 40-wide one over the transposed region,
// whose columns are the region's rows.
bool CIMTEngine::Dilation()
{
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 0 || h <= 0)
        return false;
    Transpose(m_roiData, m_workBlock.Ptr(), w, h);
    widePass(m_workBlock.Ptr(), m_roiData, true);
    Transpose(m_roiData, m_workBlock.Ptr(), h, w);
    tallPass(m_workBlock.Ptr(), m_roiData, true);
    return true;
}

bool CIMTEngine::Erosion()
{
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 0 || h <= 0)
        return false;
    // Unlike Dilation this starts with the tall pass. The order does not alter the result, and
    // after four steps it is again in m_roiData.
    tallPass(m_roiData, m_workBlock.Ptr(), false);
    Transpose(m_workBlock.Ptr(), m_roiData, w, h);
    widePass(m_roiData, m_workBlock.Ptr(), false);
    Transpose(m_workBlock.Ptr(), m_roiData, h, w);
    return true;
}

void CIMTEngine::Canny()
{
    // CalcCanny works in place, so afterwards floats() holds gradient magnitudes and no longer the
    // smoothed image.
    if (Convolution(m_roiData, floats(), kTaps, m_roiWidth, m_roiHeight))
        CalcCanny(floats(), m_roiWidth, m_roiHeight);
}

bool CIMTEngine::Convolution(const unsigned char* src, float* dst, int taps, int width, int height)
{
    if (width < 1 || height < 1 || taps < 1)
        return false;
    // taps must not exceed the kTaps values in m_kernel, and must be odd for the output to be
    // centred on its pixel.
    const int pad = taps / 2;
    // A local copy: dst is a float buffer too, so the compiler cannot keep
    // the member kernel in registers across the stores.
    const std::vector<float> kernel(m_kernel, m_kernel + taps);
    const std::size_t w = std::size_t(width);
    m_convRows.resize(w * std::size_t(height));
    std::vector<float> line(w + 2 * std::size_t(pad));
    // Each output adds its taps in order from a zero start; the loops run over
    // whole rows so that the adds go across pixels side by side.
    auto accumulate = [&](float* out, auto inputOf) {
        std::fill(out, out + w, 0.0f);
        for (int t = 0; t < taps; ++t) {
            const float* in = inputOf(t);
            const float k = kernel[std::size_t(t)];
            for (std::size_t x = 0; x < w; ++x)
                out[x] += in[x] * k;
        }
    };
    // Rows, over an edge-repeated copy of each row.
    for (int y = 0; y < height; ++y) {
        // With a pad of 3, output 0 sums line[0] to line[6], which are source pixels 0, 0, 0, 0,
        // 1, 2 and 3. Zeros in place of the repeated edge would darken the frame.
        for (int i = 0; i < width + 2 * pad; ++i)
            line[std::size_t(i)] = src[std::size_t(y) * w + std::size_t(std::clamp(i - pad, 0, width - 1))];
        accumulate(m_convRows.data() + std::size_t(y) * w, [&](int t) { return line.data() + t; });
    }
    // Columns, the rows above and below the image repeating its edge rows.
    for (int y = 0; y < height; ++y)
        accumulate(dst + std::size_t(y) * w, [&](int t) {
            // accumulate takes one whole input row per tap, so clamping the row index is all the
            // padding the columns need. m_convRows must be complete before this loop, since a row
            // draws on rows below it.
            return m_convRows.data() + std::size_t(std::clamp(y + t - pad, 0, height - 1)) * w;
        });
    return true;
}

bool CIMTEngine::CalcCanny(float* image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // The result overwrites image, yet each pixel needs its neighbours' old values, so the
    // differences are read from a copy.
    std::vector<float>& s = m_cannyCopy;
    s.assign(image, image + std::size_t(width) * height);
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : s[std::size_t(y) * width + x];
    };
    auto magnitude = [](float dx, float dy, float dd, float da) {
        // These are half the Sobel responses: the two diagonal differences add up to the outer
        // rows' share of gx, and subtract to the outer columns' share of gy. A sharp vertical step
        // from 0 to 255 gives 255 + (255 + 255) / 2 = 510, so a magnitude can exceed a byte.
        const float gx = dx + (dd + da) / 2.0f;
        const float gy = dy + (dd - da) / 2.0f;
        return std::sqrt(gx * gx + gy * gy);
    };
    auto border = [&](int x, int y) {
        // Pixels outside count as 0, so the frame of a bright region gets high magnitudes.
        // NonMaximumSuppresion keeps no frame pixel as an edge.
        image[std::size_t(y) * width + x] = magnitude(at(x + 1, y) - at(x - 1, y), at(x, y + 1) - at(x, y - 1),
                                                      at(x + 1, y + 1) - at(x - 1, y - 1),
                                                      at(x + 1, y - 1) - at(x - 1, y + 1));
    };
    for (int y = 0; y < height; ++y) {
        if (y == 0 || y == height - 1 || width < 3) {
            for (int x = 0; x < width; ++x)
                border(x, y);
            continue;
        }
        // Inside the frame every neighbour exists: no bounds to check.
        const float* above = s.data() + std::size_t(y - 1) * width;
        const float* here = above + width;
        const float* below = here + width;
        float* out = image + std::size_t(y) * width;
        border(0, y);
        for (int x = 1; x < width - 1; ++x)
            out[x] = magnitude(here[x + 1] - here[x - 1], below[x] - above[x], below[x + 1] - above[x - 1],
                               above[x + 1] - below[x - 1]);
        border(width - 1, y);
    }
    return true;
}

int CIMTEngine::DirectionCode(double theta)
{
    // Opposite directions share a code: 45 and -135 degrees both give 1. 0 and 180 give 0, 90
    // gives 2 and 135 falls through to 3.
    if ((theta > -22.5 && theta <= 22.5) || theta > 157.5 || theta <= -157.5)
        return 0;
    if ((theta > 22.5 && theta < 67.5) || (theta > -157.5 && theta <= -112.5))
        return 1;
    if ((theta > 67.5 && theta <= 112.5) || (theta > -112.5 && theta <= -67.5))
        return 2;
    return 3;
}

int CIMTEngine::DirectionCodeOf(double u, double v)
{
    // Makes the file's inline version reachable through the class; the gradient loop calls the
    // inline one directly.
    return directionCodeOf(u, v);
}

bool CIMTEngine::Gradient()
{
    const int w = m_roiWidth, h = m_roiHeight;
    // No codes are written for so small a region. NonMaximumSuppresion has no pixel to visit there
    // either, so the old content of m_workBlock is not read as codes.
    if (w <= 2 || h <= 2)
        return false;
    // The differences are taken over the magnitudes Canny left, not over the image. A code thus
    // tells in which direction the magnitude changes most, which is across a ridge.
    const float* m = floats();
    unsigned char* codes = m_workBlock.Ptr();
    // Differences across the pixel, one-sided at the frame.
    auto code = [&](int x, int y) {
        const int up = y == 0 ? 0 : y == h - 1 ? h - 2 : y - 1;
        const int down = y == 0 ? 1 : y == h - 1 ? h - 1 : y + 1;
        const int left = x == 0 ? 0 : x == w - 1 ? w - 2 : x - 1;
        const int right = x == 0 ? 1 : x == w - 1 ? w - 1 : x + 1;
        const double v = double(m[down * w + x]) - m[up * w + x];
        const double u = double(m[y * w + right]) - m[y * w + left];
        codes[y * w + x] = static_cast<unsigned char>(directionCodeOf(u, v));
    };
    for (int y = 0; y < h; ++y) {
        if (y == 0 || y == h - 1) {
            for (int x = 0; x < w; ++x)
                code(x, y);
            continue;
        }
        const float* above = m + (y - 1) * w;
        const float* here = above + w;
        const float* below = here + w;
        unsigned char* out = codes + y * w;
        code(0, y);
        for (int x = 1; x < w - 1; ++x)
            out[x] = static_cast<unsigned char>(
                directionCodeOf(double(here[x + 1]) - here[x - 1], double(below[x]) - above[x]));
        code(w - 1, y);
    }
    return true;
}

bool CIMTEngine::NonMaximumSuppresion()
{
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 0 || h <= 0)
        return false;
    const float* m = floats();
    const unsigned char* codes = m_workBlock.Ptr();
    unsigned char* r = m_roiData;
    // From here m_roiData is no longer the image but the map of thinned magnitudes, 0 wherever a
    // pixel is not a ridge.
    std::memset(r, 0, std::size_t(w) * h);
    // Indexed by direction code, each entry gives two neighbours as column and row offsets: above
    // and below for code 0, left and right for code 2, the diagonals for 1 and 3. A pixel must be
    // strictly greater than both, so in 10, 20, 20, 10 neither 20 is kept.
    static const int offsets[4][2][2] = {{{0, -1}, {0, 1}}, {{-1, -1}, {1, 1}}, {{-1, 0}, {1, 0}}, {{1, -1}, {-1, 1}}};
    for (int y = 2; y <= h - 2; ++y)
        for (int x = 2; x <= w - 2; ++x) {
            const auto& o = offsets[codes[y * w + x] & 3];
            const float value = m[y * w + x];
            if (value > m[(y + o[0][1]) * w + x + o[0][0]] && value > m[(y + o[1][1]) * w + x + o[1][0]])
                // Saturated: a strong edge must stay above the thresholds.
                r[y * w + x] = static_cast<unsigned char>(std::min(255, int(value)));
        }
    return true;
}

bool CIMTEngine::HysteresisThresholding()
{
    const int w = m_roiWidth, h = m_roiHeight;
    if (w < 1 || h < 1)
        return false;
    const std::size_t area = std::size_t(w) * h;
    // The direction codes have served their purpose, so their block is reused for the mask of weak
    // pixels. The edge map marks an edge with 255, the value the later stages test for.
    unsigned char* weak = m_workBlock.Ptr();
    unsigned char* edge = edgeMap();
    const unsigned char* r = m_roiData;
    m_edgePoints.clear();
    std::memset(edge, 0, area);
    std::vector<UPoint>& seeds = m_seeds;
    seeds.clear();
    // In locals: the byte stores below could otherwise change them.
    const int low = m_lowThreshold, high = m_highThreshold;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With thresholds of 20 and 60, a value of 65 is a seed, 30 is weak and becomes an
            // edge only if reached from one, and 20 is neither, since both comparisons are strict.
            const int value = r[y * w + x];
            weak[y * w + x] = value > low; // no branch on noise
            if (value > high) {
                seeds.emplace_back(x, y);
                m_edgePoints.emplace_back(x, y);
                edge[y * w + x] = 255;
            }
        }
    // Each pixel joins the growing list once, however many seeds reach it.
    for (const UPoint& seed : seeds) {
        // Seeds reach two pixels, one farther than the growth below, so a weak pixel behind a
        // one-pixel gap still joins.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = seed.x + dx, y = seed.y + dy;
                if (x < 0 || y < 0 || x >= w || y >= h || !weak[y * w + x] || edge[y * w + x])
                    continue;
                m_edgePoints.emplace_back(x, y);
                edge[y * w + x] = 255;
            }
    }
    for (std::size_t i = 0; i < m_edgePoints.size(); ++i) {
        // The list grows while it is walked, which spreads the edge through connected weak pixels.
        // The point is copied and the loop goes by index because emplace_back may move the
        // storage.
        const UPoint p = m_edgePoints[i];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx, y = p.y + dy;
                if (x < 0 || y < 0 || x >= w || y >= h || !weak[y * w + x] || edge[y * w + x])
                    continue;
                edge[y * w + x] = 255;
                m_edgePoints.emplace_back(x, y);
            }
    }
    return true;
}

bool CIMTEngine::ShortLineConnection()
{
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 2 || h <= 2)
        return false;
    unsigned char* e = edgeMap();
    unsigned char* r = m_roiData;
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const int i = y * w + x;
            // Closes a gap of one pixel within a row. The filled pixel takes its left neighbour's
            // magnitude because IsolateTwoLines compares magnitudes along the edges and would
            // otherwise find a value too weak for one.
            if (e[i - 1] == 255 && e[i + 1] == 255 && e[i] == 0) {
                e[i] = 255;
                m_edgePoints.emplace_back(x, y);
                r[i] = r[i - 1];
            }
        }
    for (int y = 1; y <= h - 3; ++y)
        for (int x = 1; x <= w - 3; ++x) {
            const int i = y * w + x;
            // Closes gaps of exactly two pixels; the scan ends one column earlier than above so
            // that i + 2 stays off the frame's far side.
            if (e[i - 1] == 255 && e[i + 2] == 255 && e[i] == 0 && e[i + 1] == 0) {
                e[i] = e[i + 1] = 255;
                m_edgePoints.emplace_back(x, y);
                m_edgePoints.emplace_back(x + 1, y);
                r[i] = r[i + 1] = r[i - 1];
            }
        }
    return true;
}

bool CIMTEngine::SearchEndPoints()
{
    m_leftEnds.clear();
    m_rightEnds.clear();
    m_isolatedPoints.clear();
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 2 || h <= 2)
        return false;
    const unsigned char* e = edgeMap();
    const unsigned char* r = m_roiData;
    // Neighbour patterns as bits: (far-side upper, side, far-side lower).
    auto bits = [](bool a, bool b, bool c) { return (a ? 4 : 0) | (b ? 2 : 0) | (c ? 1 : 0); };
    auto endOf = [](bool up, bool down, int side) {
        // Patterns 4, 2 and 1 are a lone neighbour, 6 and 3 two touching ones; 5 and 7 are not
        // taken as a line's end. With a pixel above or below, the side pixels must adjoin it, so
        // that the line still leaves the point in one direction.
        if (!up && !down)
            return side == 4 || side == 2 || side == 1 || side == 6 || side == 3;
        if (up && !down)
            return side == 6 || side == 4;
        if (!up && down)
            return side == 3 || side == 1;
        return false;
    };
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const int i = y * w + x;
            if (e[i] != 255)
                continue;
            auto on = [&](int dx, int dy) { return e[i + dy * w + dx] == 255; };
            const bool up = on(0, -1), down = on(0, 1);
            const int leftSide = bits(on(-1, -1), on(-1, 0), on(-1, 1));
            const int rightSide = bits(on(1, -1), on(1, 0), on(1, 1));
            // The magnitude goes along with the position because join paints its connection with
            // it. A pixel at (5, 8) whose sole neighbour is (6, 8) has a left side of 0 and a
            // right side of 2, and is a left end.
            const EdgeEndPoint point{UPoint(x, y), r[i]};
            if (leftSide == 0 && endOf(up, down, rightSide))
                m_leftEnds.push_back(point);
            if (leftSide == 0 && rightSide == 0 && !up && !down)
                m_isolatedPoints.push_back(point);
            if (rightSide == 0 && endOf(up, down, leftSide))
                m_rightEnds.push_back(point);
        }
    return true;
}

void CIMTEngine::join(const EdgeEndPoint& from, const EdgeEndPoint& to)
{
    const int w = m_roiWidth;
    unsigned char* e = edgeMap();
    // to must lie to the right of from. The search in LongLineConnection accepts only such points,
    // which keeps the divisor above 0.
    const float slope = float(to.position.y - from.position.y) / float(to.position.x - from.position.x);
    for (int x = from.position.x; x <= to.position.x; ++x) {
        // One pixel is set per column, with the row truncated: from (10, 20) to (14, 22) the slope
        // is 0.5 and the rows are 20, 20, 21, 21 and 22.
        const int y = int(float(x) * slope - float(from.position.x) * slope + float(from.position.y));
        if (y < 0 || y >= m_roiHeight)
            continue;
        // Both end points are written again, so m_edgePoints can hold a pixel more than once, and
        // to takes on the magnitude of from.
        m_edgePoints.emplace_back(x, y);
        e[y * w + x] = 255;
        m_roiData[y * w + x] = static_cast<unsigned char>(from.magnitude);
    }
}

bool CIMTEngine::LongLineConnection()
{
    const int w = m_roiWidth;
    if (w <= 0 || m_roiHeight <= 0)
        return false;
    struct Nearest {
        std::vector<EdgeEndPoint>* list = nullptr;
        std::size_t index = 0;
        int distance;
    };
    auto search = [](const EdgeEndPoint& from, std::vector<EdgeEndPoint>& list, Nearest& best) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            const UPoint& p = list[k].position;
            if (p.x <= from.position.x)
                continue;
            const int dx = p.x - from.position.x, dy = p.y - from.position.y;
            if (dx * dx + dy * dy < best.distance)
                best = Nearest{&list, k, dx * dx + dy * dy};
        }
    };
    auto joinNearest = [&](const EdgeEndPoint& from, Nearest& best) {
        // The limit is on the squared distance: 12 columns and 2 rows apart is 148 and joins, 12
        // and 3 is 153 and does not.
        if (!best.list || best.distance >= kJoinLimit)
            return;
        join(from, (*best.list)[best.index]);
        // A target is used up by its join. The list being walked is never the one erased from: the
        // first loop below erases from m_leftEnds, the second from m_leftEnds and
        // m_isolatedPoints.
        best.list->erase(best.list->begin() + std::ptrdiff_t(best.index));
    };
    // Isolated points come first and stay in their list, so a right end can still reach one
    // already linked to a left end, which chains line, dot and line.
    for (const EdgeEndPoint& point : m_isolatedPoints) {
        Nearest best{nullptr, 0, w * w};
        search(point, m_leftEnds, best);
        joinNearest(point, best);
    }
    for (const EdgeEndPoint& end : m_rightEnds) {
        Nearest best{nullptr, 0, w * w};
        search(end, m_leftEnds, best);
        // Both searches share best, so the nearest target of either kind wins. At equal distances
        // the left end stays, because the comparison is strict.
        search(end, m_isolatedPoints, best);
        joinNearest(end, best);
    }
    return true;
}

int CIMTEngine::IsolateTwoLines(bool lowerWall)
{
    const int w = m_roiWidth, h = m_roiHeight;
    if (w <= 0 || h <= 0)
        return 0;
    const unsigned char* e = edgeMap();
    const unsigned char* r = m_roiData;
    int sum = 0, paired = 0;
    for (int x = 0; x < w; ++x) {
        int firstY = -1, firstMagnitude = 0;
        for (int k = 0; k < h; ++k) {
            // Columns are scanned downwards for the lower wall and upwards otherwise, so the first
            // edge met is the topmost or the lowest one.
            const int y = lowerWall ? k : h - 1 - k;
            const int i = y * w + x;
            if (e[i] != 255)
                continue;
            if (firstY < 0) {
                // The second line is the next edge stronger than this one: magnitudes of 80, 60
                // and 120 in scanning order pair the first with the third. A column without such
                // an edge still adds its first point to m_imtPoints but stays out of the mean.
                firstY = y;
                firstMagnitude = r[i];
                m_imtPoints.emplace_back(x, y);
            } else if (r[i] > firstMagnitude) {
                m_imtPoints.emplace_back(x, y);
                // y lies farther along the scan than firstY, so the distance is positive in both
                // directions.
                sum += lowerWall ? y - firstY : firstY - y;
                ++paired;
                break;
            }
        }
    }
    // The mean is cut to whole rows: distances of 6, 7 and 7 give 20 / 3 = 6. The test keeps a
    // region without pairs from dividing by 0.
    return paired ? sum / paired : 0;
}
