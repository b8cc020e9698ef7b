/*
 * Runs two elastography displays side by side on one shared set of variables: an overlaid one, and
 * a split one twice as wide. Each reads a ring of its own, and the fixture writes the same
 * synthetic RF frame into both. Tests either change a variable, call Update and look at the
 * result, or write a frame and then go through NeedsUpdate, Process and, where pixels matter,
 * UpdateBuffers. Subclasses open the protected state of the displays and the static maps in which
 * displays are registered by address.
 */
#include "BDisplayFixture.h"

#include "Display/CDisplayBElastoSplit.h"
#include "Measurements/CElastoMeasurement.h"

#include <algorithm>

using namespace display_test;

namespace {

// What the register holds, for the tests.
class Register : public CElastoMeasurement {
public:
    // The lock is released on return, so the tests only compare the pointer and never read through
    // it.
    static const std::uint8_t* image(const void* owner)
    {
        std::lock_guard lock(m_lock);
        const auto found = m_elastoData.find(owner);
        return found == m_elastoData.end() ? nullptr : found->second.data;
    }
    static const std::uint8_t* mask(const void* owner)
    {
        std::lock_guard lock(m_lock);
        const auto found = m_elastoMask.find(owner);
        return found == m_elastoMask.end() ? nullptr : found->second;
    }
    // The owner serves only as a key and is not dereferenced, so the address of a display that has
    // gone may be passed. Adding both counts means that an entry left in either map is enough to
    // report true.
    static bool holds(const void* owner)
    {
        std::lock_guard lock(m_lock);
        return m_elastoData.count(owner) + m_elastoMask.count(owner) > 0;
    }
};

// Opens either kind and counts its passes.
template <typename Kind>
class Open : public Kind {
public:
    using CDisplay::m_cineFrame;
    using CDisplay::m_clientRect;
    using CDisplay::m_currentFrames;
    using CDisplay::m_frameId;
    using CDisplay::m_imageBuffer;
    using CDisplayElasto::m_bProcessor;
    using CDisplayElasto::m_elastProcessor;
    using CDisplayElasto::m_roi;
    using CDisplayElasto::m_roiMask;

    int passes = 0;
    // Counts before delegating, so a pass that the base class ends early is counted too.
    void Process() override
    {
        ++passes;
        Kind::Process();
    }
    // The mask has one byte per client pixel, and only bytes of exactly 255 count as inside. A
    // mask that was never allocated gives 0.
    int insidePixels() const
    {
        const std::uint8_t* mask = m_roiMask.Ptr();
        const int count = m_clientRect.Width() * m_clientRect.Height();
        return mask ? static_cast<int>(std::count(mask, mask + count, std::uint8_t(255))) : 0;
    }
};
using OpenElasto = Open<CDisplayElasto>;
using OpenSplit = Open<CDisplayBElastoSplit>;

// Compares the three low bytes and ignores the top one: 0x808080 is grey, 0x808081 is not.
bool isElastoGrey(std::uint32_t p)
{
    return (p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF);
}

// Both elastography kinds beside the fixture's B display, on its variables,
// each with a ring of the B frames.
class ElastographyDisplayTest : public BDisplayTest {
protected:
    ElastographyDisplayTest()
        : BDisplayTest({{"ROI", "rectangle"},
                        {"HD Zoom On", "boolean"},
                        {"E Map", "integer"},
                        {"Num Samples", "integer"},
                        {"Opacity", "integer"}})
    {
    }
    void SetUp() override
    {
        BDisplayTest::SetUp();
        variables.setInt("Num Samples", rfLength());
        variables.setInt("Opacity", 100);
        // The box covers the middle half in both directions, which leaves image outside it to
        // compare with.
        variables.setRect("ROI", URect(lines() / 4, samples() / 4, 3 * lines() / 4, 3 * samples() / 4));
        elasto = make<OpenElasto>("Elasto 1", DISPLAY_ELASTO_OVERLAYED, overlaidRing);
        // Both displays read this one variable, so it is widened only after the overlaid display
        // has been created and updated. The split display needs the double width because each of
        // its halves is kWidth wide.
        variables.setRect("Display Rectangle", URect(0, 0, 2 * kWidth, kHeight));
        split = make<OpenSplit>("Elasto 2", DISPLAY_ELASTO, splitRing);
    }
    void TearDown() override
    {
        // A test that destroys a display itself must set its pointer to null, or the window would
        // be destroyed twice. The rings are members and outlive this loop, so no display loses its
        // ring while it still exists.
        for (CDisplay* d : {static_cast<CDisplay*>(elasto), static_cast<CDisplay*>(split)})
            if (d)
                d->DestroyWindow();
        BDisplayTest::TearDown();
    }
    template <typename Kind>
    Kind* make(const char* id, EDisplayType type, std::unique_ptr<CineRing>& ring)
    {
        auto* made = new Kind;
        EXPECT_TRUE(made->Create(info(id, type), &variables.assigned, &parent));
        made->Update(true);
        // Eight frames of lines() lines each. An RF sample takes two bytes, hence the doubled line
        // length.
        ring = std::make_unique<CineRing>(8, static_cast<unsigned>(rfLength() * 2), static_cast<unsigned>(lines()));
        made->AddCineBlock(udtRF, &ring->block);
        return made;
    }
    // Echoes at depths squeezed by `squeeze` RF samples per 100 toward the top.
    void writeFrame(short id, int squeeze = 0)
    {
        // The shift grows with depth, which is what makes it strain and not plain motion. With
        // squeeze 3, sample 98 moves to 98 - 294 / 100 = 96, while sample 32 stays because 96 /
        // 100 is 0 in integers.
        std::vector<Target> targets;
        for (int line = 0; line < lines(); line += 2)
            for (int sample = 8; sample < samples() - 8; sample += 6)
                targets.push_back({line, sample - sample * squeeze / 100});
        const auto rf = echoes(targets);
        overlaidRing->write(rf.data(), id);
        splitRing->write(rf.data(), id);
    }

    OpenElasto* elasto = nullptr;
    OpenSplit* split = nullptr;
    std::unique_ptr<CineRing> overlaidRing, splitRing;
};

} // namespace

TEST_F(ElastographyDisplayTest, TheBoxMaskAndTheImageAreRegisteredUntilTheDisplayGoes)
{
    EXPECT_GT(elasto->insidePixels(), 0);
    EXPECT_EQ(Register::mask(elasto), elasto->m_roiMask.Ptr());
    EXPECT_EQ(Register::image(elasto), elasto->m_elastProcessor.GetImageY());
    EXPECT_NE(Register::image(elasto), nullptr);

    // An empty box must clear the mask on an ordinary, unforced update.
    variables.setRect("ROI", URect(0, 0, 0, 0));
    elasto->Update(false);
    EXPECT_EQ(elasto->insidePixels(), 0);

    // The address is kept because the pointer is cleared below. From here on it is only a key for
    // the register.
    const void* gone = elasto;
    elasto->DestroyWindow();
    elasto = nullptr;
    EXPECT_FALSE(Register::holds(gone));
    EXPECT_TRUE(Register::holds(split));
}

TEST_F(ElastographyDisplayTest, HdZoomMovesTheBoxAndTheBImageByTheSameShift)
{
    // A rectangle at the probe's first element, which HD zoom centres.
    URect image = setup.prms.m_imageRect;
    // The right edge must be moved first, since it needs the old left edge to keep the width: 40
    // to 140 becomes 0 to 100.
    image.right -= image.left;
    image.left = 0;
    variables.setRect("B Image Rect", image);
    elasto->Update(false);
    prmsScanConvert before;
    elasto->m_bProcessor.GetScParams(before);
    const CRect roi = elasto->m_roi;
    variables.setBool("HD Zoom On", true);
    elasto->Update(false);
    prmsScanConvert after;
    elasto->m_bProcessor.GetScParams(after);
    const int shift = after.m_imageRect.left - before.m_imageRect.left;
    // With a shift of zero the comparison below would hold even if the box never moved.
    ASSERT_NE(shift, 0);
    EXPECT_EQ(elasto->m_roi, CRect(roi.left + shift, roi.top, roi.right + shift, roi.bottom));
    // An update with nothing changed keeps the box where it is.
    elasto->Update(false);
    EXPECT_EQ(elasto->m_roi.left, roi.left + shift);
}

TEST_F(ElastographyDisplayTest, AFrozenDisplayShowsAMapChangeOnItsRememberedFrameAtOnce)
{
    writeFrame(1);
    freeze.set(true);
    elasto->Update(false);
    elasto->passes = 0;
    // With -1 as the remembered frame there is nothing to show again, so the map change must not
    // cause a pass. With frame 0 the next change must cause exactly one. The two map values differ
    // so that both updates see a change.
    elasto->m_cineFrame = -1;
    variables.setInt("E Map", 3);
    elasto->Update(false);
    EXPECT_EQ(elasto->passes, 0);
    elasto->m_cineFrame = 0;
    variables.setInt("E Map", 4);
    elasto->Update(false);
    EXPECT_EQ(elasto->passes, 1);
}

TEST_F(ElastographyDisplayTest, PreScanRecordFollowsTheSampleCount)
{
    int id = 0;
    CDisplayData pre = elasto->GetData(udtElastoPre, id);
    EXPECT_EQ(pre.height, rfLength());
    EXPECT_EQ(pre.bitsPerSample, 8);
    variables.setInt("Num Samples", 0);
    elasto->Update(false);
    pre = elasto->GetData(udtElastoPre, id);
    EXPECT_EQ(pre.height, 0);
    EXPECT_EQ(elasto->GetData(udtElastoCombined, id).bitsPerSample, 32);
    // The overlay record points at the processor's own image, the same buffer that the register
    // holds.
    EXPECT_EQ(elasto->GetData(udtElastoOverlay, id).image, elasto->m_elastProcessor.GetImageY());
    EXPECT_FALSE(elasto->GetData(udtBPost, id).newFrame);
    // The split display reports its 32-bit B image at the width of one half, and the other record
    // at the full width of both halves.
    EXPECT_EQ(split->GetData(udtBPost32, id).width, kWidth);
    EXPECT_EQ(split->GetData(udtBPost, id).width, 2 * kWidth);
}

TEST_F(ElastographyDisplayTest, AFrameWithoutIdIsSkippedByTheOverlaidKindOnly)
{
    writeFrame(1);
    for (CDisplay* d : {static_cast<CDisplay*>(elasto), static_cast<CDisplay*>(split)}) {
        ASSERT_TRUE(d->NeedsUpdate());
    }
    // NeedsUpdate has already filled in the current frames, so overwriting the id here affects
    // just the pass that follows.
    for (auto* frames : {elasto->m_currentFrames, split->m_currentFrames})
        frames[0].id = -1;
    // 7 is a marker: the overlaid display must leave it alone, while the split one goes on and
    // takes over the -1.
    elasto->m_frameId = split->m_frameId = 7;
    elasto->Process();
    split->Process();
    EXPECT_EQ(elasto->m_frameId, 7);
    EXPECT_EQ(split->m_frameId, -1);
}

TEST_F(ElastographyDisplayTest, StrainColoursTheBoxOfTheLeftHalfOnly)
{
    // The first frame is not squeezed and the second is squeezed by 3 in 100, so the pair differs
    // by a strain.
    for (int pass = 0; pass < 2; ++pass) {
        writeFrame(static_cast<short>(pass + 1), 3 * pass);
        ASSERT_TRUE(split->NeedsUpdate());
        split->Process();
        split->UpdateBuffers();
    }
    // The two halves are read from different buffers. The left one has rows of kWidth pixels; the
    // right one lies in the full bitmap, with rows of 2 * kWidth and a start of kWidth, so its
    // pixel (0, 1) is element 3 * kWidth.
    const auto* left = reinterpret_cast<const std::uint32_t*>(split->m_imageBuffer.Ptr());
    const auto* right = reinterpret_cast<const std::uint32_t*>(split->GetBitmapDataPtr()) + kWidth;
    int colouredLeft = 0, colouredRight = 0, outsideBox = 0;
    const std::uint8_t* mask = split->m_roiMask.Ptr();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inBox = mask[y * kWidth + x] != 0;
            const bool coloured = !isElastoGrey(left[y * kWidth + x] & 0xFFFFFF);
            colouredLeft += coloured;
            outsideBox += coloured && !inBox;
            colouredRight += !isElastoGrey(right[y * 2 * kWidth + x] & 0xFFFFFF);
        }
    EXPECT_GT(colouredLeft, 0);
    EXPECT_EQ(outsideBox, 0);
    EXPECT_EQ(colouredRight, 0);
}
