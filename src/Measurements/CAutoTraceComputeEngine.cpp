/*
 * Keeps what a boundary engine works on: its own copy of the 8-bit image, the seed, and one mask
 * held in statics. Pixels go through copyImage, which frees the block when the size or source is
 * unusable, so readers test the pointer. The image and the mask are set independently, and
 * GetImageMask compares their sizes at each call.
 */
#include "Measurements/CAutoTraceComputeEngine.h"

#include "sysutil/kvzLogger.h"

#include <cstdint>
#include <cstring>
#include <limits>

MemoryBlock CAutoTraceComputeEngine::m_orgImgMask;
int CAutoTraceComputeEngine::m_maskWidth = 0;
int CAutoTraceComputeEngine::m_maskHeight = 0;

namespace {

constexpr const char* kAutoTraceComputeEngineSource = "src/Measurements/AutoTraceComputeEngine";

// 0 as well for a size past what one block holds, rather than a wrapped one.
unsigned areaOf(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened before multiplying: 70000 x 70000 is 4,900,000,000, more than a 32-bit unsigned
    // holds, so the answer is 0 and copyImage frees the block.
    const std::uint64_t area = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    return area > std::numeric_limits<unsigned>::max() ? 0 : static_cast<unsigned>(area);
}

// Sizes block to width x height bytes and copies them from source.
void copyImage(MemoryBlock& block, const unsigned char* source, int width, int height)
{
    const unsigned size = areaOf(width, height);
    if (size == 0 || !source) {
        block.Free();
        return;
    }
    if (block.Alloc(size, 0))
        std::memcpy(block.Ptr(), source, size);
}

} // namespace

void CAutoTraceComputeEngine::ResetInputImg(const unsigned char* image, const Gdiplus::Rect& rect)
{
    // The rectangle is stored even when no pixels are kept, so a positive width does not prove
    // there is an image; m_inputImg.Ptr() does.
    m_inputRect = rect;
    copyImage(m_inputImg, image, rect.Width, rect.Height);
}

void CAutoTraceComputeEngine::GetInputImage(const unsigned char*& image, int& width, int& height) const
{
    image = m_inputImg.Ptr();
    width = m_inputRect.Width;
    height = m_inputRect.Height;
}

void CAutoTraceComputeEngine::ResetSeed(const UPoint& seed, float roiX, float roiY)
{
    m_seed = seed;
    m_roiX = roiX;
    m_roiY = roiY;
    kvzLogger::kvzLogHelper(kAutoTraceComputeEngineSource, "CAutoTraceComputeEngine::ResetSeed", __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"current seed[%d, %d]", seed.x, seed.y);
}

bool CAutoTraceComputeEngine::UpdateMetaData(void*, const UPoint&)
{
    return true;
}

const unsigned char* CAutoTraceComputeEngine::GetImageMask() const
{
    // SetImageMask stores the dimensions whether or not its copy succeeded, so matching sizes
    // alone prove nothing: the pointer and the block's size are tested too.
    if (m_maskWidth == m_inputRect.Width && m_maskHeight == m_inputRect.Height && m_orgImgMask.Ptr()
        && m_orgImgMask.GetSize() >= areaOf(m_inputRect.Width, m_inputRect.Height))
        return m_orgImgMask.Ptr();
    kvzLogger::kvzLogHelper(kAutoTraceComputeEngineSource, "CAutoTraceComputeEngine::GetImageMask", __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"image mask %d x %d does not fit the input image %d x %d, used without mask", m_maskWidth, m_maskHeight,
        m_inputRect.Width, m_inputRect.Height);
    return nullptr;
}

void CAutoTraceComputeEngine::SetImageMask(const unsigned char* mask, int width, int height)
{
    copyImage(m_orgImgMask, mask, width, height);
    m_maskHeight = height;
    m_maskWidth = width;
}
