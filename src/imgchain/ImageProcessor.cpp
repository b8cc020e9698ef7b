#include "imgchain/ImageProcessor.h"

#include "imgchain/OptimizedFilters.h"

bool ImageProcessor::SetImageDimensions(int width, int height)
{
    // Compared as unsigned so that a negative side is refused as well.
    if (static_cast<unsigned>(width) > MaxImageSize || static_cast<unsigned>(height) > MaxImageSize)
        return false;
    m_width = width;
    m_height = height;
    m_needScanConversion = true;
    return true;
}

void ImageProcessor::CalcAll()
{
    m_needScanConversion = false;
    m_needMapCompression = false;
    m_needFilter = false;
}

void ImageProcessor::ForceAllCalcs()
{
    m_needScanConversion = true;
    m_needMapCompression = true;
    m_needFilter = true;
}

bool ImageProcessor::MergeToXRGB(std::int32_t* destination, const std::int32_t* table, const std::uint8_t* mask) const
{
    if (!destination || !table || !m_image)
        return false;
    return OptimizedFilters::ApplyChroma(m_image, reinterpret_cast<std::uint32_t*>(destination),
                                         reinterpret_cast<const std::uint32_t*>(table), m_width * m_height, mask, 0);
}
