/*
 * Checks how the base class of the trace engines keeps its input image and the mask shared by all
 * engines. The image belongs to one engine, which copies width times height bytes, while the mask
 * is static and is handed out only when its size equals that of the engine's image. A trivial
 * subclass makes the abstract base usable. The mask outlives a test, so a test that needs one sets
 * it itself.
 */
#include "Measurements/CAutoTraceComputeEngine.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// The base with its pure operations answered trivially.
class BareEngine : public CAutoTraceComputeEngine {
public:
    BareEngine() : CAutoTraceComputeEngine(eFollicleEngine) {}
    void CalcOutputBoundary(std::vector<UPoint>&) override {}
    void ResetAlgorithmParam() override {}
    int SetOverallLevel(int level) override { return level; }
};

// Consecutive byte values show at once whether the right bytes were copied: counting(4, 100) gives
// 100, 101, 102, 103.
std::vector<unsigned char> counting(std::size_t size, unsigned char first = 0)
{
    std::vector<unsigned char> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Copies the engine's image out for comparison; an engine without an image gives an empty vector.
std::vector<unsigned char> inputOf(const CAutoTraceComputeEngine& engine)
{
    const unsigned char* image = nullptr;
    int width = 0;
    int height = 0;
    engine.GetInputImage(image, width, height);
    return image ? std::vector<unsigned char>(image, image + width * height) : std::vector<unsigned char>{};
}

TEST(AutoTraceEngine, InputImageIsAPrivateCopyOfTheRectanglesSize)
{
    // The source is longer than the rectangle needs: 4 times 3 takes the first 12 of its 40 bytes.
    // X and Y are kept but do not shift the reading position.
    const std::vector<unsigned char> image = counting(40);
    BareEngine engine;
    engine.ResetInputImg(image.data(), Gdiplus::Rect{10, 20, 4, 3});
    const unsigned char* copy = nullptr;
    int width = 0;
    int height = 0;
    engine.GetInputImage(copy, width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_NE(copy, image.data());
    EXPECT_EQ(inputOf(engine), counting(12));
    EXPECT_EQ(engine.GetInputRect().X, 10);
    EXPECT_EQ(engine.GetInputRect().Y, 20);

    // A smaller image replaces the first, and none of the old 12 bytes may remain visible.
    const std::vector<unsigned char> smaller = counting(4, 100);
    engine.ResetInputImg(smaller.data(), Gdiplus::Rect{0, 0, 2, 2});
    EXPECT_EQ(inputOf(engine), smaller);

    // A copied engine needs a buffer of its own. Were it shared, the new image given to the copy
    // would show up in the original.
    BareEngine copied(engine);
    copied.ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 2, 2});
    EXPECT_EQ(inputOf(copied), counting(4));
    EXPECT_EQ(inputOf(engine), smaller);

    // The base accepts missing metadata, so an engine that has no use for it need not override the
    // call.
    EXPECT_TRUE(engine.UpdateMetaData(nullptr, UPoint(1, 1)));
    EXPECT_EQ(engine.getEngineType(), CAutoTraceComputeEngine::eFollicleEngine);
}

TEST(AutoTraceEngine, MaskServesOnlyAnInputImageOfItsOwnSize)
{
    const std::vector<unsigned char> image = counting(12);
    const std::vector<unsigned char> mask(12, 255);
    BareEngine engine;
    engine.ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 4, 3});

    // The mask is set on the class, yet the engine hands it out, because 4 by 3 matches its image.
    CAutoTraceComputeEngine::SetImageMask(mask.data(), 4, 3);
    ASSERT_NE(engine.GetImageMask(), nullptr);
    EXPECT_EQ(std::vector<unsigned char>(engine.GetImageMask(), engine.GetImageMask() + 12), mask);

    // A display's mask of another size would be read past its end.
    const std::vector<unsigned char> wide(2 * 3, 255);
    CAutoTraceComputeEngine::SetImageMask(wide.data(), 2, 3);
    EXPECT_EQ(engine.GetImageMask(), nullptr);

    // An empty display clears the mask: the sizes are stored as given, but 0 times 7 leaves no
    // bytes.
    CAutoTraceComputeEngine::SetImageMask(mask.data(), 0, 7);
    EXPECT_EQ(CAutoTraceComputeEngine::m_maskWidth, 0);
    EXPECT_EQ(CAutoTraceComputeEngine::m_maskHeight, 7);
    EXPECT_EQ(CAutoTraceComputeEngine::m_orgImgMask.GetSize(), 0u);
    EXPECT_EQ(engine.GetImageMask(), nullptr);
}

} // namespace
