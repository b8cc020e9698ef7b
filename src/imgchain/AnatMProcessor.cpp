/*
 * Samples a slanted line through a B image into one column, in two stages. CalcAll turns the
 * parameters into tables holding, for each sample, the pixel index across the line's main
 * direction and two blending weights. Process then only looks up and blends, so it can run on
 * image after image with the same tables. It refuses to run while a recalculation is pending or
 * the column is empty.
 */
#include "imgchain/AnatMProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void AnatMProcessor::SetAnatParams(const prmsScanConvertAnatM& params)
{
    TakeRecord(m_anatParams, params, m_needScanConversion);
}

void AnatMProcessor::SetScParams(const prmsScanConvert& params)
{
    TakeRecord(m_scParams, params, m_needScanConversion);
}

void AnatMProcessor::CalcAll()
{
    if (m_needScanConversion)
        CalcScanConversion();
    // Runs after the tables are built, since CalcScanConversion itself leaves m_needScanConversion
    // as it found it.
    ImageProcessor::CalcAll();
}

void AnatMProcessor::CalcScanConversion()
{
    // Everything is emptied first, so an early return below leaves an empty column and Process
    // returns false instead of using old tables.
    m_sampleIndex.clear();
    m_sampleWeights.clear();
    m_column.clear();
    m_image = nullptr;
    const int N = m_anatParams.m_numSamples;
    const UPoint& microns = m_scParams.m_microns;
    // Without a pixel size there is no line to place.
    if (N < 1 || microns.x <= 0 || microns.y <= 0)
        return;
    m_sampleIndex.resize(std::size_t(N));
    m_sampleWeights.resize(std::size_t(N));
    m_column.assign(std::size_t(N), 0);
    // Points into m_column, so the column must not be resized without setting this again.
    m_image = m_column.data();

    const int angle = m_anatParams.m_angle;
    // Angles are in thousandths of a degree. Exactly 45 degrees counts as shallow, exactly 135 as
    // steep.
    m_shallow = angle <= 45000 || angle > 135000;
    const double radians = angle / 1000.0 * std::numbers::pi / 180.0;
    const double cx = double(m_anatParams.m_posX) / microns.x + m_scParams.m_origin.x;
    const double cy = double(m_anatParams.m_posY) / microns.y + m_scParams.m_origin.y;
    // Rows per column for a shallow line, columns per row for a steep one. From 0 to 180 degrees
    // this choice keeps the slope within -1 to 1, and the sine is never 0 where it divides.
    const double slope = m_shallow ? std::tan(radians) : std::cos(radians) / std::sin(radians);
    for (int i = 0; i < N; ++i) {
        // Steps from the centre: -2 to 2 for N = 5, -2 to 1 for N = 4.
        const int k = i - N / 2;
        double p = 0.0;
        if (m_shallow) {
            p = cy + k * slope;
            if (m_anatParams.m_flip & 2)
                p = m_height - 1 - p;
        } else {
            p = cx + k * slope;
            if (m_anatParams.m_flip & 1)
                p = m_width - 1 - p;
        }
        const double base = std::floor(p);
        // Positions far outside the image only need to stay outside it.
        const double clamped = std::clamp(base, -1.0, double(MaxImageSize) + 1.0);
        m_sampleIndex[std::size_t(i)] = int(clamped);
        // Weights in 256ths: p = 10.25 gives {192, 64}. Both are cut to whole numbers, so they may
        // add up to 255, as {230, 25} does for p = 10.1. They use the unclamped base and so stay
        // within 0 to 256.
        m_sampleWeights[std::size_t(i)] = {int((base + 1.0 - p) * 256.0), int((p - base) * 256.0)};
    }
}

namespace {

// Blends a pixel with its neighbour `next` bytes on; at the image's last
// row or column there is no neighbour to read.
std::uint8_t blend(const std::uint8_t* at, std::size_t next, const std::array<int, 2>& w, bool hasNext)
{
    // Without a neighbour its share is simply missing: a pixel of 200 with weights {128, 128}
    // becomes 100.
    return std::uint8_t(hasNext ? (at[next] * w[1] + at[0] * w[0]) >> 8 : (at[0] * w[0]) >> 8);
}

} // namespace

std::uint8_t AnatMProcessor::sampleShallow(const std::uint8_t* image, int i) const
{
    const int N = m_anatParams.m_numSamples;
    // The same step from the centre, i - N / 2, as in the table, so column and row belong to the
    // same sample.
    int c = m_anatParams.m_posX / m_scParams.m_microns.x + m_scParams.m_origin.x - N / 2 + i;
    if (m_anatParams.m_flip & 1)
        c = m_width - 1 - c;
    const int p = m_sampleIndex[std::size_t(i)];
    if (c < 0 || c >= m_width || p < 0 || p >= m_height)
        return 0;
    const std::size_t W = std::size_t(m_width);
    // The neighbour is one row down, W bytes on.
    return blend(image + std::size_t(p) * W + std::size_t(c), W, m_sampleWeights[std::size_t(i)], p < m_height - 1);
}

std::uint8_t AnatMProcessor::sampleSteep(const std::uint8_t* image, int i) const
{
    const int N = m_anatParams.m_numSamples;
    int r = m_anatParams.m_posY / m_scParams.m_microns.y + m_scParams.m_origin.y + i - N / 2;
    if (m_anatParams.m_flip & 2)
        r = m_height - 1 - r;
    const int p = m_sampleIndex[std::size_t(i)];
    if (r < 0 || r >= m_height || p < 0 || p >= m_width)
        return 0;
    // The neighbour is the next pixel in the same row, so the edge that matters is the last
    // column.
    return blend(image + std::size_t(r) * std::size_t(m_width) + std::size_t(p), 1, m_sampleWeights[std::size_t(i)],
                 p < m_width - 1);
}

bool AnatMProcessor::Process(const std::uint8_t* image)
{
    if (!image || m_needScanConversion || m_column.empty())
        return false;
    const int N = m_anatParams.m_numSamples;
    // Above 135 degrees a shallow line runs right to left.
    const bool reversed = m_shallow && m_anatParams.m_angle > 45000;
    for (int i = 0; i < N; ++i) {
        const std::uint8_t value = m_shallow ? sampleShallow(image, i) : sampleSteep(image, i);
        m_column[std::size_t(reversed ? N - 1 - i : i)] = value;
    }
    return true;
}
