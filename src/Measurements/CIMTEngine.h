#pragma once

#include "sysutil/MemoryBlock.h"
#include "sysutil/UPoint.h"

#include <cstdint>
#include <vector>

// Finds the two boundaries of a vessel wall inside a rectangle of an 8-bit
// image and measures their mean vertical distance in pixels. The input image
// is only read; every output point is relative to the region's top-left.
class CIMTEngine {
public:
    struct EdgeEndPoint {
        UPoint position;
        std::int32_t magnitude = 0;
    };

    CIMTEngine();
    CIMTEngine(const CIMTEngine& other);
    CIMTEngine& operator=(const CIMTEngine& other);
    ~CIMTEngine();

    bool CreateFilter();
    void SetDimension(int width, int height);
    void SetBoundary(int right, int bottom, int top);
    void SetNewThreshold(int high, int low);
    bool ResizeInput(const unsigned char* image, UPoint p0, UPoint p1);
    int ProcessingChain(bool lowerWall);
    const std::vector<UPoint>& GetIMTPoints() const { return m_imtPoints; }

    // Direction code of a gradient angle in degrees: 0 across rows, 2 across
    // columns, 1 and 3 the diagonals.
    static int DirectionCode(double degrees);
    // DirectionCode of atan2(u, v) in degrees, by comparing |u| with |v|
    // against the sector borders; atan2 only within a hair of a border, so
    // every code is the one atan2 gives.
    static int DirectionCodeOf(double u, double v);

protected:
    bool ClosingOperation();
    bool Dilation();
    bool Erosion();
    bool DilateWithLine(const unsigned char* src, unsigned char* dst, int length, int fillers, int window);
    bool ErodeWithLine(const unsigned char* src, unsigned char* dst, int length, int fillers, int window);
    bool Transpose(const unsigned char* src, unsigned char* dst, int width, int height);
    void Canny();
    bool Convolution(const unsigned char* src, float* dst, int taps, int width, int height);
    bool CalcCanny(float* image, int width, int height);
    bool Gradient();
    bool NonMaximumSuppresion();
    bool HysteresisThresholding();
    bool ShortLineConnection();
    bool SearchEndPoints();
    bool LongLineConnection();
    int IsolateTwoLines(bool lowerWall);

    unsigned char* edgeMap() const { return m_floatBlock.Ptr(); }
    float* floats() const { return reinterpret_cast<float*>(m_floatBlock.Ptr()); }

    std::vector<UPoint> m_edgePoints;
    // The closing's filler row and running extremes.
    std::vector<unsigned char> m_lineScratch[3];
    // The convolution's row pass, read by its column pass.
    std::vector<float> m_convRows;
    // CalcCanny's copy of its input and the hysteresis seeds, kept between
    // runs.
    std::vector<float> m_cannyCopy;
    std::vector<UPoint> m_seeds;
    std::vector<UPoint> m_imtPoints;
    MemoryBlock m_roiBlock;
    MemoryBlock m_workBlock;
    MemoryBlock m_floatBlock;
    unsigned char* m_roiData = nullptr;
    std::vector<EdgeEndPoint> m_leftEnds;
    std::vector<EdgeEndPoint> m_rightEnds;
    std::vector<EdgeEndPoint> m_isolatedPoints;
    std::int32_t m_lowThreshold = 5;
    std::int32_t m_highThreshold = 50;
    std::int32_t m_topLimit = 0;
    std::int32_t m_bottomLimit = 0;
    std::int32_t m_rightLimit = 0;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    std::int32_t m_roiWidth = 0;
    std::int32_t m_roiHeight = 0;
    MemoryBlock m_kernelBlock;
    float* m_kernel = nullptr;

private:
    template <typename Pick>
    void columnExtremum(const unsigned char* src, unsigned char* dst, int width, int height, int fillers, int window,
                        unsigned char filler, Pick pick);
    // The closing's 6-tall pass over the region and its 40-wide pass over
    // the transposed region (whose columns are the region's rows); a maximum
    // when dilating, else a minimum.
    void tallPass(const unsigned char* src, unsigned char* dst, bool dilate);
    void widePass(const unsigned char* src, unsigned char* dst, bool dilate);
    void closingPass(const unsigned char* src, unsigned char* dst, int width, int height, int window, bool dilate);
    void join(const EdgeEndPoint& from, const EdgeEndPoint& to);
};
