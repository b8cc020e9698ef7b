#include "Measurements/CAutoTraceComputeEngine.h"

std::vector<unsigned char> CAutoTraceComputeEngine::m_orgImgMask;
int CAutoTraceComputeEngine::m_maskWidth = 0;
int CAutoTraceComputeEngine::m_maskHeight = 0;

void CAutoTraceComputeEngine::SetImageMask(const unsigned char* mask, int width, int height)
{
    const std::size_t size = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    if (mask)
        m_orgImgMask.assign(mask, mask + size);
    else
        m_orgImgMask.assign(size, 0);
    m_maskHeight = height;
    m_maskWidth = width;
}
