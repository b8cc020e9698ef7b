/*
 * Exercises the four-pane and the two-pane laser display with simulated laser frames, alpha tables
 * and B frames. Results are read back from the pane buffers, from a memory canvas the display
 * draws on, and from the exported composite and data records. A setting reaches the display
 * through the Update call that follows the write, so the fixture helpers pair the two. Panes are
 * numbered row by row, with the B pane on the left and the laser pane on the right.
 */
#include "OADisplayFixture.h"

using namespace display_test;

namespace {

// Repeats v in the three low bytes, so 0x80 becomes 0x808080. v has to stay within 0 to 255, or it
// would carry into the neighbouring byte.
std::uint32_t greyPixel(int v)
{
    return static_cast<std::uint32_t>(v) * 0x010101u;
}

// Only the combined image and the alpha tables get past these kinds'
// callback; alpha tables reach the processor by their flag.
template <typename Fixture>
void expectCombinedAndAlphaOnly(Fixture& test)
{
    auto* oa = test.oa;
    const int w = oa->w(), h = oa->h();
    // The queue is pulled after each frame, so a failure names the flags that got through.
    for (const auto& [bits, flags] : {std::pair<int, std::uint16_t>{16, 0x0004}, {16, 0x0008}, {8, 0x0101}}) {
        test.send(laserFrame(w, h, bits, flags, 1));
        EXPECT_TRUE(oa->m_oaQueue.pull().empty()) << flags;
    }
    test.send(alphaTable(0x0408, 0x21));
    test.send(alphaTable(0x0404, 0x22));
    // Carries a value of its own, 0x23, so the checks below would show it if it replaced 0x21 or
    // 0x22.
    test.send(alphaTable(0x0400, 0x23)); // neither table
    test.bFrame(1);
    EXPECT_EQ(oa->m_oaProcessor.GetOAAlphaChannelTotal()[0], 0x21);
    EXPECT_EQ(oa->m_oaProcessor.GetOAAlphaChannelRelative()[0], 0x22);

    const std::vector<std::uint8_t> sent = test.link->lastParamBytes();
    ASSERT_EQ(sent.size(), 98u);
    // The shift binds tighter than the or, so the two bytes are read low byte first: 0x10 and 0x00
    // give 16. The fatal size check above guards the indexing.
    EXPECT_EQ(sent[92] | sent[93] << 8, 16); // the combined image only
}

// A combined frame of another red than combinedColour's.
COALinkSimulated::Frame redder(int w, int h, std::int64_t id)
{
    auto frame = laserFrame(w, h, 32, 0x0010, id);
    // Starting at byte 2 and stepping by a whole four-byte pixel changes red alone; the other
    // three bytes stay as laserFrame made them.
    for (std::size_t i = 2; i < frame.pixels.size(); i += 4)
        frame.pixels[i] = 0x20;
    return frame;
}

std::uint32_t redderColour(int y)
{
    // Has to agree with redder: the two low bytes stay and red becomes 0x20, so 0x123456 would
    // turn into 0x203456.
    return (combinedColour(y) & 0x00FFFF) | 0x20u << 16;
}

class OAQuadDisplayTest : public OADisplayTest<QuadDisplay> {
protected:
    OAQuadDisplayTest() : OADisplayTest(2, 2, DISPLAY_QUAD_OA) {}

    void setTop(int value)
    {
        variables.setInt("OA Quad Mode Active Top", value);
        oa->Update(false);
    }
    // The middle pixel of each pane as drawn.
    // The top right pixel of each pane as drawn.
    std::vector<COLORREF> drawn(Canvas& canvas)
    {
        oa->Draw(&canvas.dc);
        std::vector<COLORREF> corners;
        // n % 2 is the column and n / 2 the row, so n = 3 samples x = 2w - 1, y = h.
        for (int n = 0; n < 4; ++n)
            corners.push_back(canvas.dc.GetPixel((n % 2) * oa->w() + oa->w() - 1, (n / 2) * oa->h()));
        return corners;
    }
};

class OASplitDisplayTest : public OADisplayTest<SplitDisplay> {
protected:
    OASplitDisplayTest() : OADisplayTest(2, 1, DISPLAY_OA) {}

    void set(const char* id, int value)
    {
        variables.setInt(id, value);
        oa->Update(false);
    }
};

} // namespace

TEST_F(OAQuadDisplayTest, TakesOnlyCombinedFramesAndAlphaTables)
{
    expectCombinedAndAlphaOnly(*this);
}

TEST_F(OAQuadDisplayTest, OnlyTheSelectedRowFollowsOnTheScreen)
{
    const int w = oa->w(), h = oa->h();
    Canvas canvas(2 * w, 2 * h);
    bFrame(1);
    // Selects the bottom row, panes 2 and 3; 0 selects the top row, panes 0 and 1.
    setTop(1);
    sendAndPass(laserFrame(w, h, 32, 0x0010, 1));
    bFrame(2);
    auto panes = drawn(canvas);
    EXPECT_TRUE(shows(panes[1], 0)) << "top row not refreshed";
    // The top line of a pane shows the colour for h - 1, as the image stands upside down relative
    // to combinedColour's index.
    EXPECT_TRUE(shows(panes[3], combinedColour(h - 1)));

    setTop(0);
    // A different red makes it visible which of the two frames a pane shows.
    sendAndPass(redder(w, h, 2));
    bFrame(3);
    panes = drawn(canvas);
    EXPECT_TRUE(shows(panes[1], redderColour(h - 1))); // the top row takes the newest frame
    EXPECT_TRUE(shows(panes[3], combinedColour(h - 1))); // the bottom row keeps its picture
    EXPECT_EQ(oa->at(oa->m_paneBuffers[3], w - 1, 0), redderColour(h - 1)); // though its buffer follows
    EXPECT_EQ(oa->m_lastOAFrameId.load(), 2);
}

TEST_F(OAQuadDisplayTest, TheExportedBImageIsTheSelectedRowsBPane)
{
    int id = 0;
    setTop(1);
    CDisplayData record = oa->GetData(udtBPost32, id);
    // The B pane of row r is buffer 2r, so the bottom row exports buffer 2 and the top row buffer
    // 0.
    EXPECT_EQ(record.image, oa->m_paneBuffers[2].Ptr());
    EXPECT_EQ(record.width, kWidth);
    EXPECT_EQ(record.height, kHeight);
    setTop(0);
    EXPECT_EQ(oa->GetData(udtBPost32, id).image, oa->m_paneBuffers[0].Ptr());
}

TEST_F(OAQuadDisplayTest, AFrameBeforeTheWindowExistsIsDropped)
{
    QuadDisplay early; // takes the live frames from construction on
    send(alphaTable(0x0408, 0x55));
    EXPECT_TRUE(early.m_oaQueue.pull().empty());
    // The table does not fall back to the fixture's display either.
    EXPECT_TRUE(oa->m_oaQueue.pull().empty());
}

TEST_F(OAQuadDisplayTest, PanesSplitRegionsAndCompositeTwoByTwo)
{
    const int w = oa->w(), h = oa->h();
    // Filling with the byte n + 1 gives pixels such as 0x03030303, so a composite pixel tells
    // which pane it came from.
    for (int n = 0; n < 4; ++n)
        oa->fill(oa->m_paneBuffers[n], static_cast<std::uint8_t>(n + 1));
    const auto* composite = reinterpret_cast<const std::uint32_t*>(oa->GetBitmapDataPtr());
    const std::size_t row = 2 * static_cast<std::size_t>(w);
    EXPECT_EQ(composite[0], 0x01010101u);
    EXPECT_EQ(composite[w], 0x02020202u);
    // One composite row spans both panes, 2w pixels, so the lower panes start at h * row; the next
    // check takes the very last pixel.
    EXPECT_EQ(composite[h * row], 0x03030303u);
    EXPECT_EQ(composite[(2 * h - 1) * row + row - 1], 0x04040404u);

    variables.setRect("Display Rectangle", URect(0, 0, 800, 600));
    std::vector<SRegion> regions;
    ASSERT_EQ(oa->GetRegions(regions), 4);
    const CRect expected[] = {{0, 0, 400, 300}, {400, 0, 800, 300}, {0, 300, 400, 600}, {400, 300, 800, 600}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(regions[i].pixelRect, expected[i]) << i;
}

TEST_F(OASplitDisplayTest, TakesOnlyCombinedFramesAndAlphaTables)
{
    expectCombinedAndAlphaOnly(*this);
}

TEST_F(OASplitDisplayTest, TheLaserPaneIsBlackUntilShownThenBlendedAtTheNextDraw)
{
    const int w = oa->w(), h = oa->h();
    bFrame(1);
    sendAndPass(laserFrame(w, h, 32, 0x0010, 4));
    // The buffer already holds the frame while the drawn pane is still black, so hiding affects
    // the drawing and not the reception.
    EXPECT_EQ(oa->at(oa->m_paneBuffers[1], 0, 0), combinedColour(h - 1));
    Canvas canvas(2 * w, h);
    oa->Draw(&canvas.dc);
    EXPECT_EQ(canvas.dc.GetPixel(w, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.dc.GetPixel(2 * w - 1, h - 1) & 0xFFFFFF, 0u);

    set("OA Display Image", 1);
    // No further frame is sent: the picture comes from the data already received.
    oa->Draw(&canvas.dc);
    EXPECT_TRUE(shows(canvas.dc.GetPixel(w, 0), combinedColour(h - 1)));
    EXPECT_TRUE(shows(canvas.dc.GetPixel(2 * w - 1, h - 1), combinedColour(0)));
}

TEST_F(OASplitDisplayTest, TheLeftRightFlipMirrorsBothPanesAndPutsTheLaserPaneFirstInTheExport)
{
    const int w = oa->w(), h = oa->h();
    set("OA Display Image", 1);
    set("Image Flip", 1);
    // Gives every column a grey by its number, below 0x80 in the B pane and from 0x80 up in the
    // laser pane, so a pixel reveals both its pane and its column, modulo 128.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            oa->pane(oa->m_imageBuffer)[y * w + x] = greyPixel(x & 0x7F);
            oa->pane(oa->m_paneBuffers[1])[y * w + x] = greyPixel(0x80 | (x & 0x7F));
        }
    Canvas canvas(2 * w, h);
    oa->Draw(&canvas.dc);
    for (int x : {0, 5, w - 1}) {
        // On the screen the panes keep their places and are mirrored within themselves: x = 0
        // shows column w - 1.
        EXPECT_EQ(canvas.dc.GetPixel(x, 3) & 0xFFFFFF, greyPixel((w - 1 - x) & 0x7F)) << x;
        EXPECT_EQ(canvas.dc.GetPixel(w + x, 3) & 0xFFFFFF, greyPixel(0x80 | ((w - 1 - x) & 0x7F))) << x;
    }
    const auto* rows = reinterpret_cast<const std::uint32_t*>(oa->GetBitmapDataPtr());
    // The export swaps the panes but leaves their columns unmirrored: the laser pane's column 0
    // comes first, and B starts at w.
    EXPECT_EQ(rows[0], greyPixel(0x80));
    EXPECT_EQ(rows[w], greyPixel(0));
    EXPECT_EQ(rows[(h - 1) * 2 * w + 2 * w - 1], greyPixel((w - 1) & 0x7F));
}

TEST_F(OASplitDisplayTest, WithoutABImageReviewAndCineStoreFail)
{
    SplitDisplay windowless; // no pane, so no B image
    EXPECT_FALSE(windowless.ProcessFrame(0, false, true, false));
    EXPECT_FALSE(windowless.ProcessCineStore(0, 0, 1, 0));
    bFrame(1);
    // The same call succeeds once a display with a window has had a B frame.
    EXPECT_TRUE(oa->ProcessCineStore(0, 0, 1, 0));
}

TEST_F(OASplitDisplayTest, RegionsKeepTheBaseListWithTheFirstCutInTwo)
{
    variables.setRect("Display Rectangle", URect(0, 0, 800, 600));
    std::vector<SRegion> regions;
    ASSERT_EQ(oa->GetRegions(regions), 2);
    EXPECT_EQ(regions[0].pixelRect, CRect(0, 0, 400, 600));
    EXPECT_EQ(regions[1].pixelRect, CRect(400, 0, 800, 600));
    int id = 0;
    EXPECT_EQ(oa->GetData(udtBPost32, id).width, 400);
    // Here the B image is the display's own image buffer, not one of the pane buffers.
    EXPECT_EQ(oa->GetData(udtBPost32, id).image, oa->m_imageBuffer.Ptr());
}

TEST_F(OAQuadDisplayTest, CopyInitTakesTheSelectedRowWithTheSharedState)
{
    send(alphaTable(0x0408, 0x31));
    bFrame(1);
    QuadDisplay* copy = make(); // before the setting, so that only the source reads it
    setTop(1);
    ASSERT_TRUE(copy->CopyInit(oa));
    EXPECT_EQ(copy->m_quadModeActiveTop, 1);
    EXPECT_EQ(copy->m_oaProcessor.GetOAAlphaChannelTotal()[0], 0x31);
    int id = 0;
    // The copied row also steers the export, which now gives the copy's own buffer 2, not the
    // source's.
    EXPECT_EQ(copy->GetData(udtBPost32, id).image, copy->m_paneBuffers[2].Ptr());
    copy->DestroyWindow();
}

TEST_F(OASplitDisplayTest, CopyInitTakesWhetherTheLaserPaneIsShown)
{
    // Made before the setting changes, so the flag can reach it through CopyInit alone.
    SplitDisplay* copy = make();
    set("OA Display Image", 1);
    ASSERT_TRUE(copy->CopyInit(oa));
    EXPECT_TRUE(copy->m_showOAImage);
    copy->DestroyWindow();
}
