#pragma once

#include <vector>

// The automatic tracing engine's process-wide mask of the scanned area.
class CAutoTraceComputeEngine {
public:
    // Keeps a copy of width × height bytes of mask.
    static void SetImageMask(const unsigned char* mask, int width, int height);

    static std::vector<unsigned char> m_orgImgMask;
    static int m_maskWidth;
    static int m_maskHeight;
};
