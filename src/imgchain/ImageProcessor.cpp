#include "imgchain/ImageProcessor.h"

#include "imgchain/HelperThread.h"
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
    // Every pixel maps on its own, so chunks of pixels are independent.
    const int count = m_width * m_height;
    const int chunks = count >= HelperThread::kLeastPixels ? 4 : 1;
    shareWork(m_helper, chunks, [&](int chunk, int) {
        const int first = int(std::int64_t(count) * chunk / chunks);
        const int end = int(std::int64_t(count) * (chunk + 1) / chunks);
        OptimizedFilters::ApplyChroma(m_image + first, reinterpret_cast<std::uint32_t*>(destination) + first,
                                      reinterpret_cast<const std::uint32_t*>(table), end - first,
                                      mask ? mask + first : nullptr, 0);
    });
    return true;
}
