#pragma once

#include "sysutil/UPoint.h"

#include <vector>

// The automatic tracing engine, shared by every traced tool, and its
// process-wide mask of the scanned area.
class CAutoTraceComputeEngine {
public:
    enum computeEngineType { eNoEngine = 0, eFollicleEngine = 1 };

    explicit CAutoTraceComputeEngine(computeEngineType type) : m_type(type) {}

    computeEngineType GetType() const { return m_type; }
    void SetSeed(const UPoint& seed, float regionWidth, float regionHeight)
    {
        m_seed = seed;
        m_regionWidth = regionWidth;
        m_regionHeight = regionHeight;
    }
    const UPoint& GetSeed() const { return m_seed; }
    float GetRegionWidth() const { return m_regionWidth; }
    float GetRegionHeight() const { return m_regionHeight; }

    // Keeps a copy of width × height bytes of mask.
    static void SetImageMask(const unsigned char* mask, int width, int height);

    static std::vector<unsigned char> m_orgImgMask;
    static int m_maskWidth;
    static int m_maskHeight;

private:
    computeEngineType m_type;
    UPoint m_seed{-1, -1};
    float m_regionWidth = 0;
    float m_regionHeight = 0;
};
