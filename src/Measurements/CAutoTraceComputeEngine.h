#pragma once

#include "platform/gui/GdiplusTypes.h"
#include "sysutil/MemoryBlock.h"
#include "sysutil/UPoint.h"

#include <vector>

// The base of the engines that find a closed boundary around a seed point:
// a private copy of the 8-bit input image, the seed with the operator's
// region of interest, and the one mask of the scanned area that the B-image
// displays share with every engine of the process.
class CAutoTraceComputeEngine {
public:
    enum computeEngineType { eNoEngine = 0, eFollicleEngine = 1 };

    CAutoTraceComputeEngine() = default;
    CAutoTraceComputeEngine(const CAutoTraceComputeEngine&) = default;
    CAutoTraceComputeEngine& operator=(const CAutoTraceComputeEngine&) = default;
    virtual ~CAutoTraceComputeEngine() = default;

    virtual void CalcOutputBoundary(std::vector<UPoint>& boundary) = 0;
    virtual void ResetAlgorithmParam() = 0;
    // The level the engine actually uses.
    virtual int SetOverallLevel(int level) = 0;
    // Copies rect.Width x rect.Height bytes from the start of image; the
    // rectangle's X and Y are kept, not used for the copy.
    virtual void ResetInputImg(const unsigned char* image, const Gdiplus::Rect& rect);
    virtual void GetInputImage(const unsigned char*& image, int& width, int& height) const;
    virtual void ResetSeed(const UPoint& seed, float roiX, float roiY);
    virtual bool UpdateMetaData(void* data, const UPoint& point);

    computeEngineType getEngineType() const { return m_engineType; }
    const Gdiplus::Rect& GetInputRect() const { return m_inputRect; }
    const UPoint& GetSeed() const { return m_seed; }
    float GetRoiX() const { return m_roiX; }
    float GetRoiY() const { return m_roiY; }

    // The displays set the mask apart from the console's image, so a mask of
    // another size than the input image is no mask for it: null then (logged).
    const unsigned char* GetImageMask() const;

    // Keeps a copy of width x height bytes of mask.
    static void SetImageMask(const unsigned char* mask, int width, int height);

    static MemoryBlock m_orgImgMask;
    static int m_maskWidth;
    static int m_maskHeight;

protected:
    explicit CAutoTraceComputeEngine(computeEngineType type) : m_engineType(type) {}

    computeEngineType m_engineType = eNoEngine;
    Gdiplus::Rect m_inputRect;
    MemoryBlock m_inputImg;
    UPoint m_seed{-1, -1};
    float m_roiX = 0;
    float m_roiY = 0;
};
