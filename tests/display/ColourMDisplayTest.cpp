/*
 * Feeds a colour M-mode display from two cine rings, one of M frames and one of colour frames, and
 * checks which image columns it draws, blanks or leaves alone. A test writes patterned frames,
 * asks NeedsUpdate, calls Process and then reads the image buffer that the test subclass opens up.
 * Settings are changed through the shared variables and need an Update before the display is
 * checked against them.
 */
#include "MDisplayFixture.h"

#include "Display/CDisplayMColor.h"
#include "sysutil/sysutil.h"

using namespace display_test;

namespace {

class TestDisplayMColor : public CDisplayMColor {
public:
    using CDisplay::m_clientRect;
    using CDisplay::m_imageBuffer;
    using CDisplayMColor::m_colorProcessor;
    using CDisplayMColor::m_rowMask;

    std::uint32_t pixel(int x, int y) const
    {
        // Rows are packed at the client width, four bytes a pixel. The top byte is masked off, so
        // comparisons see the 24 colour bits alone.
        return reinterpret_cast<const std::uint32_t*>(m_imageBuffer.Ptr())[y * m_clientRect.Width() + x] & 0xFFFFFF;
    }
    // Paints the whole buffer with a marker value, so a column left untouched afterwards can be
    // told from one blanked to 0.
    void fill(std::uint32_t value)
    {
        auto* pixels = reinterpret_cast<std::uint32_t*>(m_imageBuffer.Ptr());
        std::fill(pixels, pixels + m_clientRect.Width() * m_clientRect.Height(), value);
    }
};

class ColourMDisplayTest : public WiredDisplays {
protected:
    static constexpr int kW = 60;
    static constexpr int kH = 40;
    // 6400 µm over 40 rows is exactly 160 µm a row, so the integer division in the row mask test
    // loses nothing.
    static constexpr int kWindowMicrons = 6400;

    // No colour rectangle is declared here, and the row mask test depends on that to see the
    // default one.
    ColourMDisplayTest()
        : variables({{"Display Rectangle", "rectangle"},
                     {"Active", "integer"},
                     {"Frozen State", "integer"},
                     {"Exists", "boolean"},
                     {"Scroll Method", "integer"},
                     {"Window Size Microns", "integer"},
                     {"Color Mode", "integer"},
                     {"LRP", "integer"},
                     {"Color PRP", "integer"},
                     {"Color WF Freq", "integer"}})
    {
    }
    void SetUp() override
    {
        WiredDisplays::SetUp();
        modes.setMode(15);
        variables.setRect("Display Rectangle", URect(0, 0, kW, kH));
        variables.setBool("Exists", true);
        variables.setInt("Active", 1);
        variables.setInt("Window Size Microns", kWindowMicrons);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        display = new TestDisplayMColor;
        ASSERT_TRUE(display->Create(info("CM 1", DISPLAY_COLOR_M), &variables.assigned, &parent));
        display->AddCineBlock(udtMPre, &mRing.block);
        display->AddCineBlock(udtColorCombined, &colourRing.block);
        display->Update(true);
    }
    void TearDown() override
    {
        // SetUp may stop at a failed assertion before the display is made, and TearDown still runs
        // then, so the pointer can be null. The rings are members and outlive the window destroyed
        // here.
        if (display)
            display->DestroyWindow();
        WiredDisplays::TearDown();
    }
    void write(CineRing& ring, int frames)
    {
        std::vector<unsigned char> data(ring.block.GetDataSize());
        for (int i = 0; i < frames; ++i) {
            // Each byte grows by 13 from frame to frame, wrapping at 256, so neighbouring frames
            // differ everywhere: byte 0 is 0, 13, 26 in frames 0, 1, 2.
            for (std::size_t k = 0; k < data.size(); ++k)
                data[k] = static_cast<unsigned char>(k * 7 + i * 13);
            ring.write(data.data(), static_cast<short>(i));
        }
    }

    BVariables variables;
    CWnd parent;
    TestDisplayMColor* display = nullptr;
    CineRing mRing{64, 256, 1};
    CineRing colourRing{64, 256, 1};
};

} // namespace

TEST_F(ColourMDisplayTest, SurplusMFramesMergeWithTheOneColourFrame)
{
    write(mRing, 3);
    write(colourRing, 1);
    ASSERT_TRUE(display->NeedsUpdate());
    display->Process();
    // Three columns; the colour block stepped once, with the last of them.
    EXPECT_EQ(display->GetSweepLine(), 2);
    // Both rings end up drained although they held unequal numbers of frames.
    EXPECT_EQ(mRing.block.GetNumValidFrames(), 0);
    EXPECT_EQ(colourRing.block.GetNumValidFrames(), 0);
    EXPECT_EQ(mRing.block.GetIndex(), 3);
    EXPECT_EQ(colourRing.block.GetIndex(), 1);
}

TEST_F(ColourMDisplayTest, WithoutAColourRectangleTheRowMaskUsesTheDefaultOne)
{
    // 16 to 64 colour samples of 154 µm at 160 µm per row.
    const double z = sysutil::GetSampleSize(5000000, 1540);
    const double perRow = kWindowMicrons / kH;
    ASSERT_EQ(display->m_rowMask.size(), static_cast<std::size_t>(kH));
    for (int row = 0; row < kH; ++row) {
        // The limits are 16 * 154 / 160 = 15.4 and 64 * 154 / 160 = 61.6, so rows 16 to 39 are
        // inside and the far limit lies below the image.
        const bool inside = 16 * z / perRow <= row && row <= 64 * z / perRow;
        EXPECT_EQ(display->m_rowMask[static_cast<std::size_t>(row)], inside ? 255 : 0) << row;
    }
    EXPECT_EQ(display->m_rowMask[15], 0);
    EXPECT_EQ(display->m_rowMask[16], 255);
}

TEST_F(ColourMDisplayTest, FrozenReviewOfAShortCineClearsTheColumnsToItsRight)
{
    write(mRing, 10);
    write(colourRing, 10);
    display->fill(0x654321);
    freeze.set(true);
    ASSERT_TRUE(display->NeedsUpdate());
    display->Process();
    // Ten frames fill columns 0 to 9. The marker painted before the pass must be gone from columns
    // 10 to 59.
    EXPECT_EQ(display->GetSweepLine(), 9);
    for (int x = 10; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            ASSERT_EQ(display->pixel(x, y), 0u) << x << " " << y;
}

TEST_F(ColourMDisplayTest, GapsBlankColumnsFromTheWriteColumn)
{
    ManualClock clock;
    variables.setInt("LRP", 500);
    display->Update(false);
    write(mRing, 2);
    write(colourRing, 2);
    ASSERT_TRUE(display->NeedsUpdate());
    display->Process();
    // Painted after Process, so the two drawn columns carry the marker too and later changes come
    // from the gap alone.
    display->fill(0x654321);
    clock.setMs(500);
    display->StartNoData();
    clock.setMs(510);
    // 10 ms at 500 µs per line: 20 lines after the two merged ones.
    display->EndNoData(false);
    // 2 + 10000 / 500 = 22: columns 2 to 21 are blanked, and column 22 keeps its marker.
    EXPECT_EQ(display->GetFreezeLine(), 22);
    EXPECT_EQ(display->pixel(1, 0), 0x654321u);
    for (int x = 2; x < 22; ++x)
        ASSERT_EQ(display->pixel(x, kH / 2), 0u) << x;
    EXPECT_EQ(display->pixel(22, 0), 0x654321u);
}

TEST_F(ColourMDisplayTest, TheWallFilterWaitsForAColourPeriod)
{
    // The expected cutoff is frequency * 1000 / prp without its fraction: 50000 / 200 = 250 and
    // 25000 / 300 = 83. A period of zero or less must give 0 and not reach the division.
    const struct {
        int prp, frequency, wallFilter;
    } cases[] = {{0, 50, 0}, {-5, 50, 0}, {200, 50, 250}, {300, 25, 83}};
    for (const auto& c : cases) {
        variables.setInt("Color PRP", c.prp);
        variables.setInt("Color WF Freq", c.frequency);
        display->Update(false);
        prmsColorDoppler doppler;
        display->m_colorProcessor.GetDopplerParams(doppler);
        EXPECT_EQ(doppler.m_wallFilterCutoff, c.wallFilter) << c.prp;
    }
}
