/*
 * Drives a B display with a colour ring attached beside its B ring, and checks when a colour frame
 * is merged into the picture, when it stays pending and what the exported records hold. The tests
 * change a setting, call Update so that the display reads it, write a B and a colour frame under
 * one id, and then run Process.
 */
#include "BDisplayFixture.h"

#include <cstring>

using namespace display_test;

namespace {

// A B display with colour over the middle of its B image.
class BDisplayColourTest : public BDisplayTest {
protected:
    BDisplayColourTest() : BDisplayTest(colourDeclarations()) {}
    void SetUp() override
    {
        BDisplayTest::SetUp();
        setColourVariables(variables);
        display->Update(true);
        // The frame size comes from the processor's own parameters, so the Update above has to run
        // first. A size of 0 would give a ring without colour data.
        colourBytes = colourFrameBytes(display->m_colorProcessor);
        ASSERT_GT(colourBytes, 0u);
        colourRing = std::make_unique<CineRing>(8, static_cast<unsigned>(colourBytes), 1);
        display->AddCineBlock(udtColorCombined, &colourRing->block);
    }
    // A B frame with one target and a colour frame of a moving carrier.
    void writeFrames(short id)
    {
        const auto b = echoes({{lines() / 2, 40}});
        bRing->write(b.data(), id);
        colourRing->write(colourFrame(colourBytes).data(), id);
    }

    int colouredPixels() const
    {
        int coloured = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t p = display->pixel(x, y);
                // A grey pixel has three equal low bytes: 0x404040 adds 0, 0x404080 adds 1.
                coloured += (p & 0xFF) != (p >> 16 & 0xFF) || (p & 0xFF) != (p >> 8 & 0xFF);
            }
        return coloured;
    }

    std::size_t colourBytes = 0;
    std::unique_ptr<CineRing> colourRing;
};

} // namespace

TEST_F(BDisplayColourTest, AColourFrameIsMergedOnceAndWaitsWhileColourIsHidden)
{
    writeFrames(1);
    ASSERT_TRUE(display->NeedsUpdate());
    display->Process();
    // Process clears the pointer once it has merged the colour frame; a pointer that is still set
    // means the frame is waiting.
    EXPECT_EQ(display->m_currentFrames[1].data, nullptr);
    EXPECT_NE(display->m_colorProcessor.GetImageX(), nullptr);
    EXPECT_GT(colouredPixels(), 0);
    display->UpdateBuffers();

    variables.setInt("Color Visible", 0);
    display->Update(false);
    EXPECT_TRUE(display->m_colorOn);
    writeFrames(2);
    ASSERT_TRUE(display->NeedsUpdate());
    display->Process();
    EXPECT_NE(display->m_currentFrames[1].data, nullptr);
    // Only the B image is shown: every pixel is a grey level.
    EXPECT_EQ(colouredPixels(), 0);
}

TEST_F(BDisplayColourTest, FlowMergesAndDrawsOneImagePerEnsembleMemberPastTheWallFilter)
{
    variables.setInt("Color Mode", 3);
    display->Update(false);
    ASSERT_EQ(display->m_colorProcessor.GetDopplerMode(), DOPPLER_FLOW);
    writeFrames(1);
    ASSERT_TRUE(display->NeedsUpdate());
    display->draws = 0;
    display->Process();
    // An ensemble of 8 less a wall filter of order 2 leaves 6 images. The count is reset right
    // before Process, so earlier draws do not enter it.
    EXPECT_EQ(display->draws, 6);
    // The six draws together count as a single frame since the update.
    EXPECT_EQ(display->m_framesSinceUpdate, 0);
}

TEST_F(BDisplayColourTest, WithoutColourModeNoColourRecordsOrMask)
{
    variables.setInt("Color Mode", -1);
    display->Update(true);
    EXPECT_FALSE(display->m_colorOn);
    int id = 0;
    for (uData kind : {udtColorCombined, udtColorVelocityVariance}) {
        const CDisplayData record = display->GetData(kind, id);
        EXPECT_EQ(record.image, nullptr);
        EXPECT_EQ(record.width, -1);
    }
    writeFrames(1);
    ASSERT_TRUE(display->NeedsUpdate());
    display->Process();
    // The colour frame is not touched.
    EXPECT_NE(display->m_currentFrames[1].data, nullptr);
}

TEST_F(BDisplayColourTest, ColourRecordsExportTheVelocityAndVarianceImages)
{
    writeFrames(1);
    ASSERT_TRUE(runRoad());
    int id = 0;
    const CDisplayData combined = display->GetData(udtColorCombined, id);
    EXPECT_EQ(combined.kind, udtColorCombined);
    EXPECT_EQ(combined.bitsPerSample, 32);
    const CDisplayData vv = display->GetData(udtColorVelocityVariance, id);
    ASSERT_NE(vv.image, nullptr);
    EXPECT_EQ(vv.width, kWidth);
    // The record is compared as two runs of 160 * 120 = 19200 bytes: the processor's Y image comes
    // first and its X image directly behind it.
    const std::size_t half = static_cast<std::size_t>(kWidth) * kHeight;
    EXPECT_EQ(std::memcmp(vv.image, display->m_colorProcessor.GetImageY(), half), 0);
    EXPECT_EQ(std::memcmp(vv.image + half, display->m_colorProcessor.GetImageX(), half), 0);
}
