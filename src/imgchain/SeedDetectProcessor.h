#pragma once

#include "sysutil/MemoryBlock.h"
#include "sysutil/UPoint.h"

#include <vector>

// Finds small bright implanted seeds in an 8-bit image: candidates are
// strong local maxima of a smoothed profile down each image column, which
// template correlation then confirms, coarsely at the candidates and
// finely around them.
class SeedDetectProcessor {
public:
    // The transposition kernel's limits, the capacity of the correlation
    // lists, and the smallest image that can lend the small template's
    // construction its scratch.
    static constexpr int MaxRows = 512;
    static constexpr int MaxRowLength = 1024;
    static constexpr int ListCapacity = 33 * 64;
    static constexpr int MinPixels = 800;

    SeedDetectProcessor();
    virtual ~SeedDetectProcessor();

    SeedDetectProcessor(const SeedDetectProcessor&) = delete;
    SeedDetectProcessor& operator=(const SeedDetectProcessor&) = delete;

    // Type 1: small template; 2: large template; 3: large, then small, the
    // seeds of both in that order. Any other type changes nothing. An image
    // beyond the limits above yields no seeds. Seeds are (row, column).
    bool Detect(unsigned char* image, int type, int fineThreshold, int brightnessThreshold, int roughThreshold,
                int rows, int rowLength);
    const std::vector<UPoint>& GetSeeds() const { return m_seeds; }

    // Sizes the work buffers for that image and builds both templates.
    void Allocate(int rows, int rowLength);
    bool BuildLargeTemplate(unsigned char* templ, float widthFactor, int curveStart, float& mean, float& stdDev);
    bool BuildSmallTemplate(unsigned char* templ, float widthFactor, int curveStart, float& mean, float& stdDev);
    // Marks and lists the candidates; count is the number found minus 1.
    void FindCandidates(unsigned char* marks, int& count, int rows, int rowLength);

    const unsigned char* LargeTemplate() const { return m_largeTemplate.Ptr(); }
    const unsigned char* SmallTemplate() const { return m_smallTemplate.Ptr(); }
    const unsigned short* CandidateRows() const;
    const unsigned short* CandidateColumns() const;
    // The integer mean of the 7 x 7 samples around (row, column), over the
    // part of the window inside the image.
    static int WindowMean(const unsigned char* image, int row, int column, int rows, int rowLength);

private:
    struct Pass {
        unsigned char* templ;
        int halfHeight;
        int width;
        float stdDev;
        float mean;
        bool checkBrightness;
    };

    static bool WithinLimits(int rows, int rowLength);
    void DetectPass(unsigned char* image, const Pass& pass, int candidates, int fineThreshold,
                    int brightnessThreshold, int roughThreshold, int rows, int rowLength);
    int MarksNear(int row, int column, int rows, int rowLength) const;

    const int m_templateWidth = 64;
    const int m_templateHalfHeight = 16;
    const int m_largeCurveStart = -55;
    const int m_smallCurveStart = -10;
    const float m_largeWidthFactor = 0.4f;
    const float m_smallWidthFactor = 0.22f;
    const int m_margin = 10;

    MemoryBlock m_largeTemplate;
    MemoryBlock m_smallTemplate;
    float m_largeMean = 0;
    float m_largeStdDev = 0;
    float m_smallMean = 0;
    float m_smallStdDev = 0;

    int m_allocatedRows = 0;
    int m_allocatedRowLength = 0;
    MemoryBlock m_curve;
    MemoryBlock m_candidateRows;
    MemoryBlock m_candidateColumns;
    MemoryBlock m_keptRows;
    MemoryBlock m_keptColumns;
    MemoryBlock m_marks;
    MemoryBlock m_groupScores;
    MemoryBlock m_roughRows;
    MemoryBlock m_roughColumns;
    MemoryBlock m_fineRows;
    MemoryBlock m_fineColumns;
    MemoryBlock m_patch;
    MemoryBlock m_scratch;
    MemoryBlock m_transposeScratch;
    MemoryBlock m_transposed;

    std::vector<UPoint> m_seeds;
};
