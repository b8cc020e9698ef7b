#include "Strategy/ImageHistogram.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr const char* kSource = "src/Strategy/ImgHistogram";
// The first samples of a line lie in the transducer's ring-down and do not
// tell whether the line carries echo.
constexpr int kSkippedSamples = 10;
// Lines darker than this on average carry no echo.
constexpr double kDarkLine = 20.0;
// The bin starting at this grey value holds the noise floor, never the peak.
constexpr int kNoiseBinStart = 20;

kvzLogger::kvzLogHelper trace(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kSource, function, line, kvzLogger::LOG_TRACE, 0);
}

} // namespace

int ImageHistogram::SetBinSize(int requested, int range)
{
    trace(__func__, __LINE__)(L"ImageHistogram::SetBinSize() %d bins over %d", requested, range);
    m_range = range;
    int bins = 0;
    if (range > 0) {
        m_binWidth = range / std::clamp(requested, 1, range);
        bins = range / m_binWidth;
    } else {
        m_binWidth = 0;
    }
    if (bins != m_numBins) {
        m_numBins = bins;
        m_histogram.reset();
        m_binStart.reset();
    }
    if (m_numBins > 0) {
        if (!m_histogram)
            m_histogram = std::make_unique<int[]>(static_cast<std::size_t>(m_numBins));
        if (!m_binStart)
            m_binStart = std::make_unique<int[]>(static_cast<std::size_t>(m_numBins));
    }
    for (int i = 0; i < m_numBins; ++i) {
        m_binStart[i] = i * m_binWidth;
        m_histogram[i] = 0;
    }
    return m_numBins;
}

void ImageHistogram::ConstructHist(int& bins, int range, unsigned char* image, int lines, int samples)
{
    trace(__func__, __LINE__)(L"ImageHistogram::ConstructHist() %d lines of %d samples", lines, samples);
    m_usedLines = m_lines = lines;
    m_samples = samples;
    bins = SetBinSize(bins, range);
    if (samples <= kSkippedSamples || lines <= 0 || !image)
        return;
    blankDarkLines(image);
    trace(__func__, __LINE__)(L"ImageHistogram::ConstructHist() actual numlines used %d  (%d)\n", m_usedLines, lines);
    count(image);
}

void ImageHistogram::blankDarkLines(unsigned char* image)
{
    for (int line = 0; line < m_lines; ++line) {
        unsigned char* pixels = image + static_cast<std::size_t>(line) * m_samples;
        double sum = 0;
        for (int s = kSkippedSamples; s < m_samples; ++s)
            sum += pixels[s];
        if (sum / (m_samples - kSkippedSamples) < kDarkLine) {
            std::fill(pixels, pixels + m_samples, 0);
            --m_usedLines;
        }
    }
}

void ImageHistogram::count(const unsigned char* image)
{
    if (m_numBins <= 0)
        return;
    const float scale = static_cast<float>(m_numBins) / static_cast<float>(m_range);
    const std::size_t pixels = static_cast<std::size_t>(m_lines) * m_samples;
    for (std::size_t i = 0; i < pixels; ++i) {
        if (image[i] == 0)
            continue;
        // Grey values at or past the range (a range below 256) fall in the last bin.
        const int bin = std::min(static_cast<int>(scale * image[i]), m_numBins - 1);
        ++m_histogram[bin];
    }
}

bool ImageHistogram::CalcHistParam()
{
    trace(__func__, __LINE__)(L"ImageHistogram::CalcHistParam() start");
    const int n = m_usedLines * m_samples;
    m_mean = m_variance = m_skewness = m_sd = m_peak = 0;
    if (!m_histogram)
        return false;

    float sum = 0;
    int largest = 0;
    for (int i = 0; i < m_numBins; ++i) {
        sum += static_cast<float>(m_histogram[i]) * static_cast<float>(m_binStart[i]);
        if (m_histogram[i] > largest && m_binStart[i] != kNoiseBinStart) {
            m_peak = static_cast<float>(m_binStart[i]);
            largest = m_histogram[i];
        }
    }
    m_mean = n != 0 ? sum / static_cast<float>(n) : 0.0f;

    float squares = 0;
    float cubes = 0;
    for (int i = 0; i < m_numBins; ++i) {
        const float d = static_cast<float>(m_binStart[i]) - m_mean;
        squares += static_cast<float>(m_histogram[i] * std::pow(static_cast<double>(d), 2.0));
        cubes += static_cast<float>(m_histogram[i] * std::pow(static_cast<double>(d), 3.0));
    }
    // Fewer than two pixels have no spread.
    const float degrees = static_cast<float>(n - 1);
    m_variance = n > 1 ? squares / degrees : 0.0f;
    m_sd = std::sqrt(m_variance);
    const float sd3 = m_sd * m_sd * m_sd;
    const float skew = sd3 != 0 ? cubes / sd3 : 0.0f;
    m_skewness = n > 1 ? skew / degrees : 0.0f;
    trace(__func__, __LINE__)(L"ImageHistogram::CalcHistParam() done: mean %4.2f sd %4.2f", m_mean, m_sd);
    return true;
}

int ImageHistogram::GetCount(int bin) const
{
    return bin >= 0 && bin < m_numBins ? m_histogram[bin] : 0;
}
