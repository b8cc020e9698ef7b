/*
 * Checks a display whose window is two halves side by side: the B image with colour on the left,
 * taken from the image buffer, and the plain B image on the right, kept in a buffer of its own.
 * Tests write a B frame and a colour frame to their rings and run one pass, or paint both buffers
 * directly when only drawing and export matter. Sizes, colour content, flipping and cine store are
 * then read back from the two buffers, the canvas and the exported rows.
 */
#include "BDisplayFixture.h"

#include "Display/CDisplayBColorSplit.h"

#include <cstring>

using namespace display_test;

namespace {

class TestSplitDisplay : public CDisplayBColorSplit {
public:
    using CDisplay::m_clientRect;
    using CDisplay::m_currentFrames;
    using CDisplay::m_frameId;
    using CDisplay::m_imageBuffer;
    using CDisplay::m_maskBitmap;
    using CDisplayB::m_colorProcessor;
    using CDisplayBColorSplit::m_bOnlyBuffer;

    std::uint32_t* left() { return reinterpret_cast<std::uint32_t*>(m_imageBuffer.Ptr()); }
    std::uint32_t* right() { return reinterpret_cast<std::uint32_t*>(m_bOnlyBuffer.Ptr()); }
    // The client rectangle covers one half and not the window, so its width is also the row length
    // of both buffers.
    int half() const { return m_clientRect.Width(); }
    std::size_t halfBytes() const { return static_cast<std::size_t>(half()) * m_clientRect.Height() * 4; }
};

// Compares the three low bytes and ignores the top one: 0x7F404040 is grey, 0x00404041 is not.
bool isGrey(std::uint32_t p)
{
    return (p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF);
}

// The count is in pixels, so callers divide halfBytes() by 4.
int colouredPixels(const std::uint32_t* pixels, std::size_t count)
{
    int coloured = 0;
    for (std::size_t i = 0; i < count; ++i)
        coloured += !isGrey(pixels[i]);
    return coloured;
}

// Repeats v in the three colour bytes, 0x20 giving 0x202020. With equal bytes the order of red and
// blue doesn't matter, so buffer values and GetPixel results compare directly. v must stay within
// 0 to 255.
std::uint32_t grey(int v)
{
    return static_cast<std::uint32_t>(v) * 0x010101u;
}

// Grey levels that tell the halves and their columns apart.
std::uint32_t leftGrey(int x)
{
    return grey(x & 0x7F);
}

// The left half uses levels 0 to 127 and the right 128 to 255, so one pixel tells its half: column
// 5 is 0x050505 on the left and 0x858585 on the right. The pattern repeats every 128 columns.
std::uint32_t rightGrey(int x)
{
    return grey(0x80 | (x & 0x7F));
}

// The split display beside the fixture's B display, on the same variables,
// fed a B ring and a colour ring.
class ColourSplitDisplayTest : public BDisplayTest {
protected:
    // The base constructor takes the finished list, so the extra flip setting is appended in a
    // lambda that runs before it.
    ColourSplitDisplayTest()
        : BDisplayTest([] {
              auto all = colourDeclarations();
              all.push_back({"Image Flip", "integer"});
              return all;
          }())
    {
    }
    void SetUp() override
    {
        BDisplayTest::SetUp();
        setColourVariables(variables);
        // Halves as wide as the fixture's B image.
        variables.setRect("Display Rectangle", URect(0, 0, 2 * kWidth, kHeight));
        split = new TestSplitDisplay;
        ASSERT_TRUE(split->Create(info("Split 1", DISPLAY_B_COLOR), &variables.assigned, &parent));
        split->Update(true);
        // The size of a colour frame is asked of the processor, which has its settings only after
        // the Update above. The colour ring can't be made any earlier.
        colourBytes = colourFrameBytes(split->m_colorProcessor);
        ASSERT_GT(colourBytes, 0u);
        splitB = std::make_unique<CineRing>(8, static_cast<unsigned>(rfLength() * 2), static_cast<unsigned>(lines()));
        colourRing = std::make_unique<CineRing>(8, static_cast<unsigned>(colourBytes), 1);
        split->AddCineBlock(udtRF, &splitB->block);
        split->AddCineBlock(udtColorCombined, &colourRing->block);
    }
    void TearDown() override
    {
        if (split)
            split->DestroyWindow();
        BDisplayTest::TearDown();
    }
    void writeB(short id)
    {
        const auto b = echoes({{lines() / 2, 40}});
        splitB->write(b.data(), id);
    }
    // Runs one update pass and returns false, with nothing processed, when no new frame is
    // waiting. NeedsUpdate fills m_currentFrames, so dropColour has to empty the colour slot after
    // that call and before Process reads it.
    bool pass(bool dropColour = false)
    {
        if (!split->NeedsUpdate())
            return false;
        if (dropColour)
            split->m_currentFrames[1] = CineBlock::Frame{nullptr, -1, 0};
        split->Process();
        split->UpdateBuffers();
        return true;
    }
    // The same row pattern in every row of each half.
    void paintHalves()
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < split->half(); ++x) {
                split->left()[y * split->half() + x] = leftGrey(x);
                split->right()[y * split->half() + x] = rightGrey(x);
            }
    }
    void setFlip(int flip)
    {
        variables.setInt("Image Flip", flip);
        split->Update(false);
        ASSERT_EQ(split->GetFlip(), flip);
    }

    TestSplitDisplay* split = nullptr;
    std::size_t colourBytes = 0;
    std::unique_ptr<CineRing> splitB;
    std::unique_ptr<CineRing> colourRing;
};

} // namespace

TEST_F(ColourSplitDisplayTest, EachHalfIsHalfTheWindowAndTheRecordsSayTheHalfWidth)
{
    // The odd pixel of an 801 wide window is left out: 801 / 2 gives 400.
    for (const auto& [window, half] : {std::pair{800, 400}, {801, 400}, {2 * kWidth, kWidth}}) {
        split->MoveWindow(0, 0, window, kHeight);
        EXPECT_EQ(split->half(), half) << window;
        EXPECT_GE(split->m_bOnlyBuffer.GetSize(), static_cast<unsigned>(half * kHeight * 4)) << window;
    }
    variables.setRect("Display Rectangle", URect(0, 0, 800, kHeight));
    split->Update(true);
    int id = 0;
    // The 32-bit record describes one half, the other post record the full window width.
    EXPECT_EQ(split->GetData(udtBPost32, id).width, 400);
    EXPECT_EQ(split->GetData(udtBPost, id).width, 800);

    std::vector<SRegion> regions;
    ASSERT_EQ(split->GetRegions(regions), 2);
    EXPECT_EQ(regions[0].pixelRect, CRect(0, 0, 400, kHeight));
    EXPECT_EQ(regions[1].pixelRect, CRect(400, 0, 800, kHeight));

    // The canvas is 1000 wide, so a mask bitmap 800 wide shows that its size follows the window
    // and not the bitmap passed in.
    Canvas mask(1000, 300, 1);
    split->CopyOverlayMask(split, &mask.bitmap);
    BITMAP bitmap{};
    ASSERT_TRUE(split->m_maskBitmap.GetBitmap(&bitmap));
    EXPECT_EQ(bitmap.bmWidth, 800);
    EXPECT_EQ(bitmap.bmHeight, kHeight);
}

TEST_F(ColourSplitDisplayTest, ColourGoesOnTheLeftHalfOnlyAndAFrameWithoutColourIsNotProcessed)
{
    writeB(1);
    colourRing->write(colourFrame(colourBytes).data(), 1);
    // The fill is grey, and any drawing would disturb it, so finding it intact after the pass
    // means the left half was not written.
    std::memset(split->m_imageBuffer.Ptr(), 0x7F, split->halfBytes());
    ASSERT_TRUE(pass(true));
    EXPECT_EQ(split->left()[0], 0x7F7F7F7Fu); // no colour frame: untouched
    EXPECT_EQ(split->m_frameId, 0);

    writeB(2);
    colourRing->write(colourFrame(colourBytes).data(), 2);
    ASSERT_TRUE(pass());
    EXPECT_EQ(split->m_frameId, 1); // cine ids count from 0
    EXPECT_NE(split->m_colorProcessor.GetImageX(), nullptr);
    EXPECT_GT(colouredPixels(split->left(), split->halfBytes() / 4), 0);
    EXPECT_EQ(colouredPixels(split->right(), split->halfBytes() / 4), 0);

    variables.setInt("Color Visible", 0);
    split->Update(false);
    writeB(3);
    colourRing->write(colourFrame(colourBytes).data(), 3);
    ASSERT_TRUE(pass());
    // With colour switched off both halves must match byte for byte, the top byte of each pixel
    // included.
    EXPECT_EQ(std::memcmp(split->left(), split->right(), split->halfBytes()), 0);
}

TEST_F(ColourSplitDisplayTest, TheLeftRightFlipMirrorsEachHalfInPlaceButNotTheExportedRows)
{
    const int half = split->half();
    paintHalves();
    for (int flip : {0, 1}) {
        setFlip(flip);
        Canvas canvas(2 * half, kHeight);
        split->Draw(&canvas.dc);
        for (int x : {0, 5, half - 1}) {
            // With the flip on, column 0 of each half shows its own last column and column 5 shows
            // half - 6. Neither half moves to the other side.
            const int source = flip ? half - 1 - x : x;
            EXPECT_EQ(canvas.dc.GetPixel(x, 7), leftGrey(source)) << flip << " " << x;
            EXPECT_EQ(canvas.dc.GetPixel(half + x, 7), rightGrey(source)) << flip << " " << x;
        }
        const auto* rows = reinterpret_cast<const std::uint32_t*>(split->GetBitmapDataPtr());
        // In the exported rows the flip swaps the halves but keeps the column order inside each.
        // Mirroring such a row as a whole gives what Draw shows.
        const auto first = flip ? rightGrey : leftGrey;
        const auto second = flip ? leftGrey : rightGrey;
        for (int y : {0, kHeight - 1}) {
            const auto* row = rows + static_cast<std::size_t>(y) * 2 * half;
            EXPECT_EQ(row[0], first(0)) << flip;
            EXPECT_EQ(row[half - 1], first(half - 1)) << flip;
            EXPECT_EQ(row[half], second(0)) << flip;
            EXPECT_EQ(row[2 * half - 1], second(half - 1)) << flip;
        }
    }
}

TEST_F(ColourSplitDisplayTest, CineStoreFillsBothHalvesFromTheStoredFrame)
{
    writeB(1);
    colourRing->write(colourFrame(colourBytes).data(), 1);
    // Cleared first, so pixels brighter than 100 in the right half can only come from the cine
    // store call.
    std::memset(split->m_bOnlyBuffer.Ptr(), 0, split->halfBytes());
    EXPECT_TRUE(split->ProcessCineStore(0, 0, 0, 0));
    EXPECT_NE(split->m_colorProcessor.GetImageX(), nullptr);
    const std::size_t count = split->halfBytes() / 4;
    int lit = 0;
    for (std::size_t i = 0; i < count; ++i)
        lit += (split->right()[i] & 0xFF) > 100;
    EXPECT_GT(lit, 0);
}
