/*
 * Finds seeds in an image by matching it against two synthetic templates. Detect() transposes the
 * image, FindCandidates() marks local brightness peaks along each column, and DetectPass() thins
 * these out and sends them through a rough and then a fine correlation, once per template. Both
 * passes share one candidate list and the same work blocks, and append to m_seeds. Allocate() must
 * have sized the blocks and built the templates for the current image size first, which Detect()
 * sees to. Several blocks serve two purposes in turn, so the order of the steps matters.
 */
#include "imgchain/SeedDetectProcessor.h"

#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// FindCandidates() reads image column x at x * MaxRows in the transposed block, so raising MaxRows
// or MaxRowLength may require more room here.
constexpr unsigned kTransposeBytes = 512 * 1024;
// Together with the columns this gives 33 * 64 = 2112 entries, the room for the curve, the patch
// and the large template. A template with more rows times columns would overrun them.
constexpr int kSearchRows = 33;
constexpr int kSearchColumns = 64;
constexpr int kSmallHalfHeight = 12;
constexpr int kSmallWidth = 32;
// Added to a curve that peaks at 205, this gives at most 255, so the sum still fits a byte. Raise
// one only by lowering the other.
constexpr int kTemplateFloor = 50;

// The seed's profile across rows i (fifths) and down curve columns j
// (hundredths), scaled to 0 .. 205 into columns margin .. width - 1 of dst;
// columns left of the margin are 0. The float curve goes through `curve`.
void scaledCurve(float* curve, unsigned char* dst, int halfHeight, int width, int margin, float widthFactor,
                 int curveStart)
{
    const int rows = 2 * halfHeight + 1;
    const int curveColumns = width - margin;
    const double f = widthFactor;
    float largest = 0;
    for (int r = 0; r < rows; ++r) {
        const double d = (r - halfHeight) / 5.0;
        for (int k = 0; k < curveColumns; ++k) {
            // The last column stands at curveStart / 100 and each one to its left is a hundredth
            // less.
            const double c = (curveStart - (curveColumns - 1) + k) / 100.0;
            // Positive only where |c| / f exceeds |d|, so the bright area widens symmetrically
            // about the middle row as |c| grows. Everything else is cut to 0.
            const float v = std::max(float(c * c / (f * f) - d * d), 0.0f);
            curve[r * curveColumns + k] = v;
            largest = std::max(largest, v);
        }
    }
    // A second pass, since the scale depends on the largest value of the whole curve. A value half
    // as large as the peak becomes 102.
    for (int r = 0; r < rows; ++r) {
        unsigned char* row = dst + r * width;
        std::memset(row, 0, std::size_t(margin));
        for (int k = 0; k < curveColumns; ++k) {
            const double v = curve[r * curveColumns + k];
            // A curve that is 0 everywhere would divide by zero, so it gives a black image.
            row[margin + k] = largest > 0 ? (unsigned char)(v * 205.0 / double(largest)) : 0;
        }
    }
}

// Lifts every sample by the floor and takes the population statistics.
void finishTemplate(unsigned char* templ, int count, float& mean, float& stdDev)
{
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        // Raised before summing, so that mean and deviation describe the bytes the correlation
        // will read. Margin columns end up at 50, not 0.
        templ[i] = (unsigned char)(templ[i] + kTemplateFloor);
        sum += templ[i];
    }
    const double m = sum / count;
    double squares = 0;
    for (int i = 0; i < count; ++i)
        squares += (templ[i] - m) * (templ[i] - m);
    mean = float(m);
    stdDev = float(std::sqrt(squares / count));
}

unsigned short* words(const MemoryBlock& block)
{
    return reinterpret_cast<unsigned short*>(block.Ptr());
}

int wordCapacity(const MemoryBlock& block)
{
    // Entries, not bytes: the candidate blocks get one byte per pixel, so they hold positions for
    // half the pixels.
    return int(block.GetSize() / 2);
}
} // namespace

SeedDetectProcessor::SeedDetectProcessor() = default;

SeedDetectProcessor::~SeedDetectProcessor() = default;

const unsigned short* SeedDetectProcessor::CandidateRows() const
{
    // Points into the work block, which the next Detect() or template build overwrites.
    return words(m_candidateRows);
}

const unsigned short* SeedDetectProcessor::CandidateColumns() const
{
    return words(m_candidateColumns);
}

bool SeedDetectProcessor::WithinLimits(int rows, int rowLength)
{
    // Both upper bounds are tested before the product is formed.
    return rows >= 1 && rowLength >= 1 && rows <= MaxRows && rowLength <= MaxRowLength &&
           rows * rowLength >= MinPixels;
}

void SeedDetectProcessor::Allocate(int rows, int rowLength)
{
    // Leaves the old blocks and sizes untouched for an image outside the limits.
    if (!WithinLimits(rows, rowLength))
        return;
    const unsigned pixels = unsigned(rows) * unsigned(rowLength);
    const unsigned searchArea = kSearchRows * kSearchColumns;
    m_curve.Alloc(searchArea * sizeof(float), 0);
    for (MemoryBlock* block : {&m_candidateRows, &m_candidateColumns, &m_keptRows, &m_keptColumns, &m_marks})
        block->Alloc(pixels, 0);
    m_groupScores.Alloc(searchArea, 0);
    // Two bytes per entry, for 2112 positions of 16 bits in each list.
    for (MemoryBlock* block : {&m_roughRows, &m_roughColumns, &m_fineRows, &m_fineColumns})
        block->Alloc(searchArea * 2, 0);
    m_patch.Alloc(searchArea, 0);
    m_scratch.Alloc(16, 0);
    m_transposeScratch.Alloc(kTransposeBytes, 0);
    m_transposed.Alloc(kTransposeBytes, 0);
    m_largeTemplate.Alloc(kSearchRows * kSearchColumns, 0);
    m_smallTemplate.Alloc((2 * kSmallHalfHeight + 1) * kSmallWidth, 0);
    // Detect() compares these with the next image and reallocates only when the size changes.
    m_allocatedRows = rows;
    m_allocatedRowLength = rowLength;

    // Comes last because both builders write through m_curve, and the small one also through
    // m_candidateRows.
    BuildLargeTemplate(m_largeTemplate.Ptr(), m_largeWidthFactor, m_largeCurveStart, m_largeMean, m_largeStdDev);
    BuildSmallTemplate(m_smallTemplate.Ptr(), m_smallWidthFactor, m_smallCurveStart, m_smallMean, m_smallStdDev);
}

bool SeedDetectProcessor::BuildLargeTemplate(unsigned char* templ, float widthFactor, int curveStart, float& mean,
                                             float& stdDev)
{
    // On false, mean and stdDev keep their previous values.
    if (!templ || !m_curve.Ptr())
        return false;
    scaledCurve(reinterpret_cast<float*>(m_curve.Ptr()), templ, m_templateHalfHeight, m_templateWidth, m_margin,
                widthFactor, curveStart);
    finishTemplate(templ, (2 * m_templateHalfHeight + 1) * m_templateWidth, mean, stdDev);
    return true;
}

// The small seed shows twice side by side: a mirrored head and the rising
// curve, repeated after a gap, then the tail of the curve.
bool SeedDetectProcessor::BuildSmallTemplate(unsigned char* templ, float widthFactor, int curveStart, float& mean,
                                             float& stdDev)
{
    constexpr int rows = 2 * kSmallHalfHeight + 1;
    constexpr int width = kSmallWidth;
    // The borrowed block is sized by the image, so it may be smaller than the 25 * 32 = 800 bytes
    // needed here.
    if (!templ || !m_curve.Ptr() || m_candidateRows.GetSize() < unsigned(rows * width))
        return false;
    unsigned char* curveImage = m_candidateRows.Ptr(); // borrowed until the first candidates
    scaledCurve(reinterpret_cast<float*>(m_curve.Ptr()), curveImage, kSmallHalfHeight, width, m_margin,
                widthFactor, curveStart);
    for (int r = 0; r < rows; ++r) {
        const unsigned char* t = curveImage + r * width;
        unsigned char* row = templ + r * width;
        std::memset(row, 0, width);
        // Columns 7 to 13 mirror about t[10]: if t[10] to t[13] are 1, 2, 3, 4, they read 4, 3, 2,
        // 1, 2, 3, 4.
        row[7] = t[13];
        row[8] = t[12];
        row[9] = t[11];
        std::memcpy(row + 10, t + 10, 4);
        // Copies the seven columns just filled, so it has to follow them. Columns 14 to 16 stay 0
        // as the gap, and the tail goes on from t[14].
        std::memcpy(row + 17, row + 7, 7);
        std::memcpy(row + 24, t + 14, 8);
    }
    finishTemplate(templ, rows * width, mean, stdDev);
    return true;
}

// Needs the transposed image. It reuses the transpose's scratch block for its sums, so it can only
// run once TransposeImage() is done with it. On return, count is the highest index used, one less
// than the number found: 5 candidates give 4, none gives -1.
void SeedDetectProcessor::FindCandidates(unsigned char* marks, int& count, int rows, int rowLength)
{
    count = -1;
    std::memset(marks, 0, std::size_t(rows) * std::size_t(rowLength));
    // S[-1] and S[rows] exist and stay 0, like every sum never written.
    int* sums = reinterpret_cast<int*>(m_transposeScratch.Ptr()) + 1;
    std::memset(sums - 1, 0, (std::size_t(rows) + 2) * sizeof(int));
    unsigned short* candidateRows = words(m_candidateRows);
    unsigned short* candidateColumns = words(m_candidateColumns);
    const int capacity = wordCapacity(m_candidateRows);
    int found = 0;

    for (int x = 3 * m_margin; x < rowLength - m_templateWidth; ++x) {
        // An image column lies contiguous here, so the sums run along memory instead of across
        // rows.
        const unsigned char* s = m_transposed.Ptr() + std::size_t(x) * MaxRows;
        sums[4] = 0;
        for (int y = 5; y <= 13 && y < rows; ++y)
            sums[4] += s[y];
        int previous = sums[4];
        for (int t = 1; t <= rows - 21; ++t) {
            // A running sum: each step adds one sample and drops the one nine places before it.
            // The same entries are rewritten for each x, so nothing needs clearing between
            // columns.
            sums[5 + t] = previous + s[14 + t] - s[5 + t];
            previous = sums[5 + t];
        }
        int largest = 0;
        if (rows > 21) {
            largest = sums[4];
            for (int y = 6; y <= rows - 17; ++y)
                largest = std::max(largest, sums[y]);
        }
        // Relative to the column's own peak, so dim columns yield candidates too: a largest sum of
        // 1000 asks for more than 400.
        const int threshold = int(largest * 0.4);
        for (int y = 0; y < rows && found < capacity; ++y) {
            // Strictly above both neighbours, so a plateau of equal sums gives no candidate. The
            // zero entries at -1 and rows make the test valid at both ends.
            if (sums[y] > threshold && sums[y - 1] < sums[y] && sums[y + 1] < sums[y]) {
                marks[std::size_t(y) * rowLength + x] = 255;
                candidateRows[found] = (unsigned short)y;
                candidateColumns[found] = (unsigned short)x;
                ++found;
            }
        }
    }
    count = found - 1;
}

// Counts marks in the three columns to the right, over three rows, clipped to the image. The
// result is 0 to 9 and leaves out the pixel's own mark.
int SeedDetectProcessor::MarksNear(int row, int column, int rows, int rowLength) const
{
    int marked = 0;
    for (int y = std::max(row - 1, 0); y <= std::min(row + 1, rows - 1); ++y)
        for (int x = std::max(column + 1, 0); x <= std::min(column + 3, rowLength - 1); ++x)
            marked += m_marks.Ptr()[std::size_t(y) * rowLength + x] == 255;
    return marked;
}

int SeedDetectProcessor::WindowMean(const unsigned char* image, int row, int column, int rows, int rowLength)
{
    int sum = 0;
    int samples = 0;
    // Clipping shrinks the window at the borders: at row 0, column 0 it averages 4 * 4 = 16
    // samples instead of 49.
    for (int y = std::max(row - 3, 0); y <= std::min(row + 3, rows - 1); ++y) {
        for (int x = std::max(column - 3, 0); x <= std::min(column + 3, rowLength - 1); ++x) {
            sum += image[std::size_t(y) * rowLength + x];
            ++samples;
        }
    }
    // A position far enough outside leaves no samples; 0 then avoids a division by zero.
    return samples ? sum / samples : 0;
}

// Type 1 looks for the small seed, 2 for the large one, 3 for both, large first. The return value
// is true on every path, so it does not tell whether anything was found; the seed list does.
bool SeedDetectProcessor::Detect(unsigned char* image, int type, int fineThreshold, int brightnessThreshold,
                                 int roughThreshold, int rows, int rowLength)
{
    if (type < 1 || type > 3)
        return true;
    // Cleared before the remaining checks, so a rejected image leaves an empty list, whereas an
    // unknown type keeps the previous seeds.
    m_seeds.clear();
    if (!image || !WithinLimits(rows, rowLength))
        return true;
    if (rows != m_allocatedRows || rowLength != m_allocatedRowLength || !m_candidateRows.Ptr())
        Allocate(rows, rowLength);
    // One failed allocation is enough to stop here with no seeds, before any block is written.
    for (const MemoryBlock* block :
         {&m_curve, &m_candidateRows, &m_candidateColumns, &m_keptRows, &m_keptColumns, &m_marks, &m_groupScores,
          &m_roughRows, &m_roughColumns, &m_fineRows, &m_fineColumns, &m_patch, &m_scratch, &m_transposeScratch,
          &m_transposed, &m_largeTemplate, &m_smallTemplate})
        if (!block->Ptr())
            return true;

    CVectormath::TransposeImage(image, rowLength, rows, m_transposeScratch.Ptr(), m_transposed.Ptr());
    int candidates = 0;
    FindCandidates(m_marks.Ptr(), candidates, rows, rowLength);

    // Copies the template's pointer and statistics, so it must be set up after Allocate() may have
    // replaced them.
    const Pass large{m_largeTemplate.Ptr(), m_templateHalfHeight, m_templateWidth, m_largeStdDev, m_largeMean, false};
    const Pass small{m_smallTemplate.Ptr(), kSmallHalfHeight, kSmallWidth, m_smallStdDev, m_smallMean, true};
    if (type == 2 || type == 3)
        DetectPass(image, large, candidates, fineThreshold, brightnessThreshold, roughThreshold, rows, rowLength);
    if (type == 1 || type == 3)
        DetectPass(image, small, candidates, fineThreshold, brightnessThreshold, roughThreshold, rows, rowLength);
    return true;
}

void SeedDetectProcessor::DetectPass(unsigned char* image, const Pass& pass, int candidates, int fineThreshold,
                                     int brightnessThreshold, int roughThreshold, int rows, int rowLength)
{
    const unsigned short* candidateRows = words(m_candidateRows);
    const unsigned short* candidateColumns = words(m_candidateColumns);
    unsigned short* keptRows = words(m_keptRows);
    unsigned short* keptColumns = words(m_keptColumns);
    int kept = 0;
    for (int i = 1; i < candidates; ++i) {
        const int y = candidateRows[i];
        const int x = candidateColumns[i];
        // Peaks that continue to the right belong to a line-like echo; one with fewer than two
        // marks there is dropped.
        if (MarksNear(y, x, rows, rowLength) >= 2) {
            // Top-left corners; a corner above the image wraps here and is
            // read back signed by the correlation.
            keptRows[kept] = (unsigned short)(y - pass.halfHeight);
            keptColumns[kept] = (unsigned short)(x - m_margin);
            ++kept;
        }
    }
    // A highest index again, so at least two kept positions are needed to go on. Too many skip the
    // pass altogether rather than overrun the result lists.
    const int searched = kept - 1;
    // Slot `searched` is the highest any group can take.
    if (searched < 1 || searched >= ListCapacity)
        return;

    int* scratch = reinterpret_cast<int*>(m_scratch.Ptr());
    int roughCount = 0;
    // A group keeps a position only when it beats the slot's score, so a
    // score left by an earlier pass would hide this pass's groups.
    m_groupScores.Clear(0);
    CVectormath::RoughCorrelation(image, keptRows, keptColumns, words(m_roughRows), words(m_roughColumns), searched,
                                  &roughCount, m_patch.Ptr(), pass.templ, m_groupScores.Ptr(), pass.halfHeight,
                                  rowLength, rows, scratch, pass.width, pass.stdDev, pass.mean, roughThreshold);
    int fineCount = 0;
    // The rough stage has just filled these slots, and its scores must not compete with the fine
    // ones.
    m_groupScores.Clear(0);
    CVectormath::FineCorrelation(image, words(m_roughRows), words(m_roughColumns), words(m_fineRows),
                                 words(m_fineColumns), roughCount, &fineCount, m_patch.Ptr(), pass.templ,
                                 m_groupScores.Ptr(), pass.halfHeight, rowLength, rows, scratch, pass.width,
                                 pass.stdDev, pass.mean, fineThreshold, m_margin);

    // Results start at slot 1, and the second bound keeps the reads inside the lists.
    for (int i = 1; i <= fineCount && i < ListCapacity; ++i) {
        // The cast restores the sign of a position above or left of the image: 65529 is read as
        // -7.
        const int row = short(words(m_fineRows)[i]);
        const int column = short(words(m_fineColumns)[i]);
        // Only the small pass checks brightness, and a mean equal to the threshold is not enough.
        if (!pass.checkBrightness || WindowMean(image, row, column, rows, rowLength) > brightnessThreshold)
            m_seeds.emplace_back(row, column);
    }
}
