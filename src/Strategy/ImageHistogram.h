#pragma once

#include <memory>

// Grey-level statistics of an 8-bit image region, one line after another.
// Lines that are almost black are blanked and left out, so that the results
// describe only the lines that carry echo.
class ImageHistogram {
public:
    ImageHistogram() = default;
    ImageHistogram(const ImageHistogram&) = delete;
    ImageHistogram& operator=(const ImageHistogram&) = delete;
    ~ImageHistogram() = default;

    // Bins of equal width over range grey values; the request is held to
    // 1 .. range, and a range of 0 or less gives no bins. Result the bins in use.
    int SetBinSize(int requested, int range);
    // bins comes back as the number in use. Dark lines of image are set to 0.
    void ConstructHist(int& bins, int range, unsigned char* image, int lines, int samples);
    // False, with every result 0, before any histogram was built.
    bool CalcHistParam();

    float GetMean() const { return m_mean; }
    float GetPeak() const { return m_peak; }
    float GetSD() const { return m_sd; }
    float GetSkewness() const { return m_skewness; }
    float GetVariance() const { return m_variance; }
    int GetUsedLines() const { return m_usedLines; }
    int GetBinWidth() const { return m_binWidth; }
    // The count of bin i; 0 outside the bins.
    int GetCount(int bin) const;

private:
    void blankDarkLines(unsigned char* image);
    void count(const unsigned char* image);

    int m_numBins = 0;
    int m_range = 0;
    int m_binWidth = 0;
    int m_lines = 0;
    int m_samples = 0;
    float m_mean = 0;
    float m_variance = 0;
    float m_skewness = 0;
    float m_sd = 0;
    float m_peak = 0;
    int m_usedLines = 0;
    std::unique_ptr<int[]> m_histogram;
    std::unique_ptr<int[]> m_binStart;
};
