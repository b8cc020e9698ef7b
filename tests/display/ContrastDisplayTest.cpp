/*
 * Tests a display that shows a contrast image and a B image side by side, each half in a pixel
 * buffer of its own. The fixture sets the variables, creates the display on them and attaches a
 * cine ring as its RF source. A test then either sets a variable and calls Update, or writes a
 * frame to the ring and calls pass(), and afterwards reads settings, colour tables or pixels
 * through the opened members. Variables act on the display at an Update, frames at a pass, so the
 * order of these calls decides what a test sees.
 */
#include "BDisplayFixture.h"

#include "Display/CDisplayContrast.h"
#include "imgchain/ChromaMap.h"

#include <algorithm>
#include <cstring>

using namespace display_test;

namespace {

// The using lines turn protected state of four levels of the class chain into public members, so
// that tests can read it and also plant values in it. CreateMaps is overridden only to count its
// calls; the real tables are still built by the base class.
class TestContrast : public CDisplayContrast {
public:
    using CDisplay::m_clientRect;
    using CDisplay::m_currentFrames;
    using CDisplay::m_frameId;
    using CDisplay::m_imageBuffer;
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorTable;
    using CDisplayBColorSplit::m_bOnlyBuffer;
    using CDisplayContrast::m_contrastColorTable;
    using CDisplayContrast::m_contrastProcessor;

    // Counts since construction, so it includes the builds made while the display is set up. A
    // test that wants the effect of one change sets it to 0 first.
    int mapBuilds = 0;
    std::uint32_t* left() { return reinterpret_cast<std::uint32_t*>(m_imageBuffer.Ptr()); }
    std::uint32_t* right() { return reinterpret_cast<std::uint32_t*>(m_bOnlyBuffer.Ptr()); }
    // m_clientRect serves as the size of one half, which is why nothing is divided by two here.
    // The count is in 32-bit pixels; multiply by 4 for bytes.
    std::size_t halfPixels() const { return static_cast<std::size_t>(m_clientRect.Width()) * m_clientRect.Height(); }

protected:
    void CreateMaps() override
    {
        ++mapBuilds;
        CDisplayContrast::CreateMaps();
    }
};

// Counts pixels whose lowest byte is above 60; the other three bytes are ignored. 0x3D3D3D (61)
// counts, 0x3C3C3C (60) does not, and neither does 0xFF0000.
int lit(const std::uint32_t* pixels, std::size_t count)
{
    return static_cast<int>(std::count_if(pixels, pixels + count, [](std::uint32_t p) { return (p & 0xFF) > 60; }));
}

// The contrast display beside the fixture's B display, on its variables,
// in a window of two halves as wide as the B image.
class ContrastDisplayTest : public BDisplayTest {
protected:
    // Declares the integer variables that the tests below set by name. "Display Rectangle" is not
    // in the list because it has to come from the base fixture. A test that sets a further
    // variable needs a new entry here.
    ContrastDisplayTest()
        : BDisplayTest({{"Contrast MIP Persistence", "integer"},
                        {"Contrast Chroma", "integer"},
                        {"Contrast Dynamic Range 1", "integer"},
                        {"Contrast DR New Reject", "integer"},
                        {"Contrast Blend Percent Base", "integer"},
                        {"Contrast Blend Depth Base 1", "integer"},
                        {"Blend Depth Base 1", "integer"},
                        {"Blend Percent Base", "integer"},
                        {"Saturation", "integer"},
                        {"Hue", "integer"},
                        {"Image Flip", "integer"}})
    {
    }
    void SetUp() override
    {
        BDisplayTest::SetUp();
        // The values must be in place before make(), whose Update(true) is the first to bring them
        // into the display. The rectangle is twice kWidth so that each half comes out kWidth wide.
        variables.setInt("Contrast Dynamic Range 1", 70);
        variables.setInt("Contrast DR New Reject", 20);
        variables.setInt("Contrast Blend Percent Base", 100);
        variables.setRect("Display Rectangle", URect(0, 0, 2 * kWidth, kHeight));
        contrast = make();
        // Room for eight frames of lines() lines with rfLength() * 2 bytes each. Frames written by
        // a test have to be exactly this large, since the ring copies a whole frame from the
        // pointer it gets.
        ring = std::make_unique<CineRing>(8, static_cast<unsigned>(rfLength() * 2), static_cast<unsigned>(lines()));
        contrast->AddCineBlock(udtRF, &ring->block);
    }
    void TearDown() override
    {
        // Only one test sets copy, so null is normal here. The windows go before the base TearDown
        // because both displays were created on the fixture's variables and parent window.
        for (TestContrast* d : {contrast, copy})
            if (d)
                d->DestroyWindow();
        BDisplayTest::TearDown();
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
    // returns a value. The caller therefore gets the pointer even when Create has failed.
    TestContrast* make()
    {
        auto* made = new TestContrast;
        EXPECT_TRUE(made->Create(info("Contrast 1", DISPLAY_CONTRAST), &variables.assigned, &parent));
        made->Update(true);
        return made;
    }
    // One round of the display's work: ask for new data, process it, then bring the result into
    // the buffers. Returns false and leaves the buffers alone when nothing new is waiting, so
    // write a frame to the ring first.
    bool pass()
    {
        if (!contrast->NeedsUpdate())
            return false;
        contrast->Process();
        contrast->UpdateBuffers();
        return true;
    }

    TestContrast* contrast = nullptr;
    TestContrast* copy = nullptr;
    std::unique_ptr<CineRing> ring;
};

} // namespace

TEST_F(ContrastDisplayTest, ProjectionPersistenceReachesTheContrastChainUnchanged)
{
    // Zero is included so that "no persistence" is seen to arrive as 0, and 5 so that a scaled or
    // clamped value would show.
    for (int persistence : {0, 5}) {
        variables.setInt("Contrast MIP Persistence", persistence);
        contrast->Update(false);
        EXPECT_EQ(contrast->m_contrastProcessor.GetContrastParams(), persistence);
    }
}

TEST_F(ContrastDisplayTest, AContrastChromaChangeAloneRebuildsTheTablesFromTheBSaturationAndHue)
{
    variables.setInt("Saturation", 80);
    variables.setInt("Hue", 120);
    contrast->Update(true);
    // Drops the builds caused by creation and by the forced update above, so the expected 1
    // belongs to the chroma change alone.
    contrast->mapBuilds = 0;
    const std::vector<std::int32_t> bTable(std::begin(contrast->m_colorTable), std::end(contrast->m_colorTable));
    variables.setInt("Contrast Chroma", 3);
    contrast->Update(false);
    EXPECT_EQ(contrast->mapBuilds, 1);
    std::int32_t expected[256];
    // Chroma 3 comes from the contrast variable, while 80 and 120 are the shared "Saturation" and
    // "Hue" set above. The B table is compared with its earlier copy to show that it did not move.
    ChromaMap::Load(expected, 3, 80, 120);
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(contrast->m_contrastColorTable)));
    EXPECT_TRUE(std::equal(bTable.begin(), bTable.end(), std::begin(contrast->m_colorTable)));
    // An update without any changed variable must not build the tables again, so the count stays
    // at 1.
    contrast->Update(false);
    EXPECT_EQ(contrast->mapBuilds, 1);
}

TEST_F(ContrastDisplayTest, AChromaChangeKeepsTheMasksAndRecoloursOnlyTheContrastHalf)
{
    contrast->Update(true);
    const auto rf = echoes({{lines() / 2, 40}, {lines() / 4, 20}});
    struct Halves {
        std::vector<std::uint32_t> contrast, b;
    };
    // Writes the same echoes under a new hardware id, which makes them a new frame for the
    // display. The halves are copied out because the next pass writes to the same buffers.
    auto shown = [&](short id) {
        ring->write(rf.data(), id);
        EXPECT_TRUE(pass());
        return Halves{{contrast->left(), contrast->left() + contrast->halfPixels()},
                      {contrast->right(), contrast->right() + contrast->halfPixels()}};
    };
    // Copies the mask bytes, or gives an empty vector while there is no mask buffer. Comparing two
    // results thus also notices a mask that appears or vanishes.
    auto mask = [&] {
        const auto* bytes = static_cast<const std::uint8_t*>(contrast->m_colorMask.Ptr());
        return bytes ? std::vector<std::uint8_t>(bytes, bytes + contrast->m_colorMask.GetSize())
                     : std::vector<std::uint8_t>();
    };
    const Halves before = shown(1);
    const auto maskBefore = mask();
    variables.setInt("Contrast Chroma", 3);
    contrast->Update(false);
    // Checked before the next pass, so that it is the update itself that is shown to leave the
    // mask alone.
    EXPECT_EQ(mask(), maskBefore);
    const Halves after = shown(2);
    EXPECT_EQ(after.b, before.b);
    ASSERT_EQ(after.contrast.size(), before.contrast.size());
    int recoloured = 0;
    for (std::size_t i = 0; i < after.contrast.size(); ++i) {
        // The same pixels shown: only their colour may change.
        ASSERT_EQ((after.contrast[i] & 0xFFFFFF) != 0, (before.contrast[i] & 0xFFFFFF) != 0) << i;
        recoloured += after.contrast[i] != before.contrast[i];
    }
    EXPECT_GT(recoloured, 0);
}

TEST_F(ContrastDisplayTest, ContrastOnTheLeftBOnTheRightAndAFrameWithoutIdIsNotProcessed)
{
    const auto rf = echoes({{lines() / 2, 40}});
    ring->write(rf.data(), 1);
    ASSERT_TRUE(contrast->NeedsUpdate());
    // Planted after NeedsUpdate and before Process, the only place where it has an effect: the
    // pass() further down calls NeedsUpdate again and then works with a valid frame.
    contrast->m_currentFrames[0].id = -1;
    // A marker that differs from the id 1 just written. If Process took the frame in spite of its
    // id, the 7 would be replaced.
    contrast->m_frameId = 7;
    std::memset(contrast->m_imageBuffer.Ptr(), 0, contrast->halfPixels() * 4);
    contrast->Process();
    EXPECT_EQ(contrast->m_frameId, 7);
    EXPECT_EQ(lit(contrast->left(), contrast->halfPixels()), 0);

    // No second write is needed. The skipped frame still counts as new, so the same data now
    // lights both halves.
    ASSERT_TRUE(pass());
    ASSERT_NE(contrast->m_contrastProcessor.GetImage(), nullptr);
    EXPECT_GT(lit(contrast->left(), contrast->halfPixels()), 0);
    EXPECT_GT(lit(contrast->right(), contrast->halfPixels()), 0);
}

TEST_F(ContrastDisplayTest, RecordsGiveHalfWidthImagesAndTheWholeWindowContrastFirst)
{
    int id = 0;
    const CDisplayData b = contrast->GetData(udtBPost, id);
    const CDisplayData c = contrast->GetData(udtContrast, id);
    const CDisplayData whole = contrast->GetData(udtBPost32, id);
    EXPECT_EQ(b.width, kWidth);
    EXPECT_EQ(c.width, kWidth);
    EXPECT_EQ(c.kind, udtContrast);
    EXPECT_EQ(whole.width, 2 * kWidth);
    EXPECT_EQ(whole.bitsPerSample, 32);

    // One flat value per half, so the first pixel of a half tells which image lies there, whatever
    // happens to the order of pixels within it.
    std::fill(contrast->left(), contrast->left() + contrast->halfPixels(), 0x111111u);
    std::fill(contrast->right(), contrast->right() + contrast->halfPixels(), 0x222222u);
    variables.setInt("Image Flip", 1);
    contrast->Update(false);
    // A row of the whole window is 2 * kWidth pixels, so index 0 is the first pixel of the left
    // half and index kWidth the first of the right. Even with the flip set, this record keeps
    // contrast first.
    const auto* rows = reinterpret_cast<const std::uint32_t*>(contrast->GetData(udtBPost32, id).image);
    EXPECT_EQ(rows[0], 0x111111u);
    EXPECT_EQ(rows[kWidth], 0x222222u);
    // The exported window follows the flip, as the colour split display's.
    rows = reinterpret_cast<const std::uint32_t*>(contrast->GetBitmapDataPtr());
    EXPECT_EQ(rows[0], 0x222222u);
}

TEST_F(ContrastDisplayTest, ACopyStartsUnblendedWithTheSourceContrastSettings)
{
    variables.setInt("Blend Depth Base 1", 10);
    variables.setInt("Blend Percent Base", 60);
    variables.setInt("Contrast Blend Depth Base 1", 10);
    variables.setInt("Contrast MIP Persistence", 5);
    variables.setInt("Contrast Chroma", 2);
    contrast->Update(false);
    prmsRFIQ source;
    contrast->m_bProcessor.GetRfIqParams(source);
    // Makes sure that the source really blends; otherwise the zero depths expected of the copy
    // would prove nothing.
    ASSERT_GT(source.m_blendDepthBase1, 0);

    copy = new TestContrast;
    ASSERT_TRUE(copy->Create(info("Contrast 2", DISPLAY_CONTRAST), &variables.assigned, &parent));
    ASSERT_TRUE(copy->CopyInit(contrast));
    prmsRFIQ b, c, sourceContrast;
    copy->m_bProcessor.GetRfIqParams(b);
    // Depths of 0 with a percentage of 100 mean no blending in the copy's B chain, although the
    // source has depth above 0 and 60 percent. The contrast chain, in contrast, is compared for
    // equality with the source.
    EXPECT_EQ(b.m_blendDepthBase1, 0);
    EXPECT_EQ(b.m_blendDepthBase2, 0);
    EXPECT_EQ(b.m_blendPercentBase, 100);
    copy->m_contrastProcessor.GetRfIqParams(c);
    contrast->m_contrastProcessor.GetRfIqParams(sourceContrast);
    EXPECT_TRUE(c == sourceContrast);
    EXPECT_EQ(copy->m_contrastProcessor.GetContrastParams(), 5);
    EXPECT_TRUE(std::equal(std::begin(contrast->m_contrastColorTable), std::end(contrast->m_contrastColorTable),
                           std::begin(copy->m_contrastColorTable)));
    // Both displays read the same variables, so the first update of the copy brings back the 60
    // percent that CopyInit had left out.
    copy->Update(false);
    copy->m_bProcessor.GetRfIqParams(b);
    EXPECT_EQ(b.m_blendPercentBase, 60);
}
