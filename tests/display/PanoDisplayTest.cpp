/*
 * Tests a display that feeds its B frames to a panorama and can show the panorama's composition in
 * place of the B image. Frames go through the ring and Process to a scripted panorama, which
 * counts what it is given and how often its image is fetched. The view is checked for zoom,
 * rotation and offset in the rendered pixels, and for falling back to the B image when there is no
 * composition.
 */
#include "BDisplayFixture.h"

#include "Display/CDisplayPano.h"
#include "Panoramic/Panoramic.h"

#include <cmath>
#include <numbers>

using namespace display_test;

namespace {

class TestDisplayPano : public CDisplayPano {
public:
    using CDisplay::m_clientRect;
    using CDisplayPano::GetDeltaPerPixelX;
    using CDisplayPano::GetDeltaPerPixelY;
    using CDisplayPano::m_panoPixels;
};

// A panorama that registers nothing: it keeps the frames it is given and
// hands out a fixed composition, counting the fetches.
class ScriptedPanorama : public CPanoramic {
public:
    bool AddImage(const uint8_t* frame) override
    {
        ++added;
        lastFirstByte = frame[0];
        return true;
    }
    bool IsAcquiring() const override { return acquiring; }
    bool HasImageToView() const override { return !image.empty(); }
    const uint8_t* GetLatestImage(int* w, int* h) const override
    {
        // Counts calls that return null as well, and the sizes are written in that case too.
        ++fetches;
        *w = width;
        *h = height;
        return image.empty() ? nullptr : image.data();
    }

    bool acquiring = false;
    int added = 0;
    int lastFirstByte = -1;
    // Mutable because the const GetLatestImage counts in it.
    mutable int fetches = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> image;
};

class PanoDisplayTest : public BDisplayTest {
protected:
    // Names the settings these tests write, in addition to what the base fixture sets up.
    PanoDisplayTest()
        : BDisplayTest({{"Pano View", "integer"},
                        {"Zoom", "integer"},
                        {"Rotation", "integer"},
                        {"Offset X", "integer"},
                        {"Offset Y", "integer"}})
    {
    }
    void SetUp() override
    {
        // Comes first, since the parent window, the variables and the ring used below belong to
        // the base fixture.
        BDisplayTest::SetUp();
        pano = new TestDisplayPano;
        ASSERT_TRUE(pano->Create(info("Pano 1", DISPLAY_PANORAMIC), &variables.assigned, &parent));
        pano->Update(true);
        pano->AddCineBlock(udtRF, &bRing->block);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when pano may still be null. The window goes
        // before the base fixture takes down its parent and ring.
        if (pano)
            pano->DestroyWindow();
        BDisplayTest::TearDown();
    }
    void processPano(short id)
    {
        const auto frame = echoes({{lines() / 2, 20}});
        bRing->write(frame.data(), id);
        // A failure here ends just this helper; the calling test carries on.
        ASSERT_TRUE(pano->NeedsUpdate());
        pano->Process();
        pano->SendSecondaryImages(false);
    }
    // A dark composition with one bright marker pixel.
    void compose(int w, int h, int mx, int my)
    {
        panorama.width = w;
        panorama.height = h;
        panorama.image.assign(std::size_t(w) * h, 0);
        // Rows follow one another without padding, so the marker lies at my * w + mx; mx and my
        // must be inside w and h. The assign before it clears any earlier marker.
        panorama.image[std::size_t(my) * w + mx] = 200;
    }
    void set(const char* id, int value)
    {
        variables.setInt(id, value);
        pano->Update(false);
    }
    std::vector<std::uint32_t> drawn()
    {
        Canvas canvas(kWidth, kHeight);
        pano->Draw(&canvas.dc);
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y) * kWidth + x] = canvas.dc.GetPixel(x, y) & 0xFFFFFF;
        return pixels;
    }

    TestDisplayPano* pano = nullptr;
    // Outlives the display that points to it, because TearDown destroys the window before the
    // members go.
    ScriptedPanorama panorama;
};

TEST_F(PanoDisplayTest, FramesReachThePanoramaOnlyWhileItAcquires)
{
    // Also shows that processing works with no panorama at all; the second frame meets one that is
    // not acquiring.
    processPano(1); // no panorama set
    pano->SetPanoramic(&panorama);
    processPano(2);
    EXPECT_EQ(panorama.added, 0);
    panorama.acquiring = true;
    processPano(3);
    processPano(4);
    EXPECT_EQ(panorama.added, 2);
}

TEST_F(PanoDisplayTest, ZoomScalesTheDistancePerPixel)
{
    const double x = pano->GetDeltaPerPixelX().getValue();
    const double y = pano->GetDeltaPerPixelY().getValue();
    // With a distance of zero the halving below would hold trivially.
    ASSERT_GT(x, 0.0);
    set("Zoom", 200);
    // Zoom is a percentage: at 200 a pixel covers half the distance.
    EXPECT_DOUBLE_EQ(pano->GetDeltaPerPixelX().getValue(), x / 2);
    EXPECT_DOUBLE_EQ(pano->GetDeltaPerPixelY().getValue(), y / 2);
}

TEST_F(PanoDisplayTest, PanoViewFetchesOnceAndTransformsReRenderOnly)
{
    pano->SetPanoramic(&panorama);
    compose(40, 20, 30, 5);
    set("Pano View", 1);
    // Switching the view on takes the composition once; the later settings have to work from what
    // was taken.
    EXPECT_EQ(panorama.fetches, 1);
    set("Rotation", 90);
    set("Zoom", 200);
    set("Offset X", 10);
    set("Offset Y", -7);
    EXPECT_EQ(panorama.fetches, 1);

    // Forward: centred on its middle, scaled, rotated, moved, put at the client centre.
    const double px = (30 + 0.5 - 20) * 2, py = (5 + 0.5 - 10) * 2;
    // A quarter turn maps (px, py) to (-py, px). Here px = 21 and py = -9, so the marker's centre
    // lands 9 + 10 = 19 right of the client centre and 21 - 7 = 14 below it.
    const double cx = -py + kWidth * 0.5 + 10, cy = px + kHeight * 0.5 - 7;
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pano->m_panoPixels[std::size_t(y) * kWidth + x] != 0) {
                ++lit;
                EXPECT_EQ(pano->m_panoPixels[std::size_t(y) * kWidth + x], 200u * 0x010101u);
                EXPECT_LT(std::abs(x + 0.5 - cx), 1.01) << x;
                EXPECT_LT(std::abs(y + 0.5 - cy), 1.01) << y;
            }
    // Zoom 200 doubles both directions, so the single marker covers 2 by 2 pixels.
    EXPECT_EQ(lit, 4); // one pixel at zoom 200

    // The drawn image is the panorama's.
    const auto pixels = drawn();
    EXPECT_EQ(pixels[std::size_t(cy) * kWidth + std::size_t(cx)], 200u * 0x010101u);
    EXPECT_EQ(pixels[0], 0u);
}

TEST_F(PanoDisplayTest, TheBImageIsDrawnWithoutAComposition)
{
    processPano(1);
    const auto live = drawn();
    // An all-black picture would make the comparisons below meaningless.
    ASSERT_TRUE(std::any_of(live.begin(), live.end(), [](std::uint32_t p) { return p != 0; }));
    set("Pano View", 1); // no panorama set
    EXPECT_EQ(drawn(), live);
    pano->SetPanoramic(&panorama);
    set("Pano View", 0);
    set("Pano View", 1); // a panorama without a composition
    EXPECT_EQ(drawn(), live);
    // The composition appears after the view was switched on and no setting changes, yet the next
    // draw picks it up.
    compose(40, 20, 30, 5);
    EXPECT_NE(drawn(), live);
}

} // namespace
