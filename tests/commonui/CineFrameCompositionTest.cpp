/*
 * Composes small 16 by 12 frames through the cine writer and compares the pixels that reach
 * WriteSample with a picture worked out in the test. A test opens a recording writer with a layout
 * of named rectangles, hands AddFrame some of its image buffers, with null for an absent layer,
 * and wraps the recorded frame in a Screen that deals with the bottom-up row order. The copies are
 * taken before the base class stores the frame, so the codec has no part in the pixel checks.
 */
#include "CineWriterFixture.h"

#include "platform/VideoProbe.h"

namespace {

constexpr int W = 16;
constexpr int H = 12;
// Must agree with the strip height the writer assumes: AddFrame gets a bare pointer for the strip,
// and the layout has no rectangle for it.
constexpr int kStripRows = 5;

// The screen's layers: first image, second image, overlay, fifth image
// (its top is a row offset), and two overlay regions in overlay coordinates.
const ImageRect r0(CRect(2, 1, 8, 5));
const ImageRect r1(CRect(9, 1, 15, 11));
const ImageRect r2(CRect(0, 6, 16, 12));
const ImageRect r3(CRect(0, 1, 3, 3));
const ImageRect r4(CRect(1, 1, 3, 2));
const ImageRect r5(CRect(10, 3, 12, 5));

// Frame buffers run bottom-up: picture row y is buffer row H - 1 - y.
class Screen {
public:
    explicit Screen(std::vector<uint32_t> pixels) : m_pixels(std::move(pixels)) {}
    // A top-down picture as the writer keeps it.
    static Screen fromPicture(const std::vector<uint32_t>& picture)
    {
        std::vector<uint32_t> pixels(picture.size());
        for (int y = 0; y < H; ++y)
            std::copy_n(picture.begin() + y * W, W, pixels.begin() + (H - 1 - y) * W);
        return Screen(pixels);
    }
    // Rows count from the bottom here and from the top in picture(): at(x, 0) and picture(x, 11)
    // are the same pixel.
    uint32_t& at(int x, int bufferRow) { return m_pixels[bufferRow * W + x]; }
    uint32_t picture(int x, int y) const { return m_pixels[(H - 1 - y) * W + x]; }
    // Colour parts only, so that an opaque copy compares with its source.
    bool operator==(const Screen& other) const
    {
        for (size_t i = 0; i < m_pixels.size(); ++i)
            if (rgb(m_pixels[i]) != rgb(other.m_pixels[i]))
                return false;
        return true;
    }

private:
    std::vector<uint32_t> m_pixels;
};

std::vector<uint32_t> flat(int width, int height, uint32_t colour)
{
    return std::vector<uint32_t>(size_t(width) * height, colour);
}

class CineFrameCompositionTest : public CineWriterTest {
protected:
    // The base class has already pointed the profile at the scratch folder, so the codec written
    // here is in place before a test opens its writer.
    CineFrameCompositionTest()
    {
        codec(L"Uncompressed");
        makeMask(m_setMask, W, H, true);
        makeMask(m_clearMask, W, H, false);
    }

    // Opens the writer over the background picture with the layout; without
    // a background the writer keeps the layout it had.
    void open(RecordingCineWriter& writer, const std::vector<uint32_t>* background, CCineStoreAVI::RectMap rects)
    {
        CBitmap bitmap;
        if (background)
            makeBitmap(bitmap, W, H, *background);
        // A failed ASSERT_TRUE returns from this function alone; the test body goes on after it.
        ASSERT_TRUE(writer.InitStorage(file("composed.avi").c_str(), background ? &bitmap : nullptr, W, H, rects,
                                       32));
    }
    static CCineStoreAVI::RectMap layout(bool withRegions)
    {
        CCineStoreAVI::RectMap rects{{CSE_FIRST_IMAGE, r0}, {CSE_SECOND_IMAGE, r1}, {CSE_OVERLAY, r2},
                                     {CSE_FIFTH_IMAGE, r3}};
        if (withRegions) {
            rects[CSE_OVERLAY_REGION1] = r4;
            rects[CSE_OVERLAY_REGION2] = r5;
        }
        return rects;
    }
    // The buffers carry no sizes: an image must be as large as its rectangle in the layout, and
    // the strip r1.width() by kStripRows. The second image's mask stays clear, and mirroring can
    // be asked for the first image alone.
    bool addLayers(CCineStoreAVI& writer, uint32_t* first, uint32_t* second, uint32_t* overlay, uint32_t* strip,
                   uint32_t* fifth, bool firstMaskSet, bool mirrorFirst = false)
    {
        return writer.AddFrame(first, second, overlay, strip, fifth, firstMaskSet ? m_setMask : m_clearMask,
                               m_clearMask, mirrorFirst, false, false, false);
    }

    const std::vector<uint32_t> background = pattern(W, H, 0x40);
    // A set bit keeps what is on the screen, a clear bit lets the image through; both masks hold
    // one value over the whole frame.
    CBitmap m_setMask;
    CBitmap m_clearMask;
};

} // namespace

TEST_F(CineFrameCompositionTest, WithoutBuffersOnlyTheOverlayRegionsArePaintedBlank)
{
    RecordingCineWriter writer;
    open(writer, &background, layout(true));
    ASSERT_TRUE(addLayers(writer, nullptr, nullptr, nullptr, nullptr, nullptr, false));
    ASSERT_EQ(writer.frames.size(), 1u);
    Screen expected = Screen::fromPicture(background);
    // Region tops count upwards from the overlay's lower edge. For r4 the buffer row is 12 - 12 +
    // 1 = 1, picture row 10, at columns 1 and 2; pixels outside the two regions must still show
    // the background.
    for (const ImageRect& region : {r4, r5})
        for (int j = 0; j < region.height(); ++j)
            for (int i = 0; i < region.width(); ++i)
                expected.at(r2.left + region.left + i, H - r2.bottom + region.top + j) = 0;
    EXPECT_TRUE(Screen(writer.frames[0]) == expected);
}

TEST_F(CineFrameCompositionTest, OverlayRegionsComeFromTheOverlayOnlyWhenMapped)
{
    std::vector<uint32_t> overlay = pattern(r2.width(), r2.height(), 0x99);
    // AddFrame takes non-const buffers, so the expected pixels come from this copy and the overlay
    // is refilled before each pass.
    const std::vector<uint32_t> given = overlay;
    for (const bool mapped : {true, false}) {
        RecordingCineWriter writer;
        open(writer, &background, layout(mapped));
        overlay = given;
        ASSERT_TRUE(addLayers(writer, nullptr, nullptr, overlay.data(), nullptr, nullptr, false));
        Screen expected = Screen::fromPicture(background);
        // For r4 the source is overlay row 6 - 1 - 1 = 4, which lies at picture row 6 + 4 = 10,
        // the same place as buffer row 1.
        if (mapped) {
            // The overlay lies over its area as a picture: region rows count
            // from the overlay's bottom in the file's order.
            for (const ImageRect& region : {r4, r5})
                for (int j = 0; j < region.height(); ++j)
                    for (int i = 0; i < region.width(); ++i)
                        expected.at(r2.left + region.left + i, H - r2.bottom + region.top + j) =
                            given[(r2.height() - 1 - (region.top + j)) * r2.width() + region.left + i];
        }
        EXPECT_TRUE(Screen(writer.frames[0]) == expected) << "mapped " << mapped;
    }
}

TEST_F(CineFrameCompositionTest, FirstImageMaskDecidesWhatIsCopied)
{
    const std::vector<uint32_t> image = pattern(r0.width(), r0.height(), 0x77);
    struct Case {
        bool maskSet;
        bool mirror;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
        RecordingCineWriter writer;
        open(writer, &background, layout(false));
        std::vector<uint32_t> first = image;
        ASSERT_TRUE(addLayers(writer, first.data(), nullptr, nullptr, nullptr, nullptr, c.maskSet, c.mirror));
        std::vector<uint32_t> picture = background;
        // Rows keep their order and only columns turn: with a width of 6, mirrored column 0 takes
        // image column 5.
        if (!c.maskSet)
            for (int j = 0; j < r0.height(); ++j)
                for (int i = 0; i < r0.width(); ++i)
                    picture[(r0.top + j) * W + r0.left + i] =
                        image[j * r0.width() + (c.mirror ? r0.width() - 1 - i : i)];
        EXPECT_TRUE(Screen(writer.frames[0]) == Screen::fromPicture(picture))
            << "mask " << c.maskSet << " mirror " << c.mirror;
    }
}

TEST_F(CineFrameCompositionTest, StripAndFifthImageFollowTheSecondImageOrFallBack)
{
    const std::vector<uint32_t> strip = pattern(r1.width(), kStripRows, 0x11);
    const std::vector<uint32_t> fifth = pattern(r3.width(), r3.height(), 0x22);
    const std::vector<uint32_t> black = flat(W, H, 0xFF000000u);
    for (const bool withSecond : {false, true}) {
        RecordingCineWriter writer;
        open(writer, &black, layout(false));
        // Opaque black like the background, so the layers ORed over it keep their colours.
        std::vector<uint32_t> second = flat(r1.width(), r1.height(), 0xFF000000u);
        std::vector<uint32_t> stripCopy = strip;
        std::vector<uint32_t> fifthCopy = fifth;
        ASSERT_TRUE(addLayers(writer, nullptr, withSecond ? second.data() : nullptr, nullptr, stripCopy.data(),
                              fifthCopy.data(), false));
        const Screen screen(writer.frames[0]);
        // Over a black screen OR leaves the layers as they are.
        const int stripLeft = withSecond ? r1.left : 0;
        // With the second image the strip covers that image's last rows, 11 - 5 = 6 to 10. Without
        // it the strip falls back to the lower left corner of the frame, rows 7 to 11.
        const int stripTop = withSecond ? r1.bottom - kStripRows : H - kStripRows;
        for (int j = 0; j < kStripRows; ++j)
            for (int i = 0; i < r1.width(); ++i)
                ASSERT_EQ(rgb(screen.picture(stripLeft + i, stripTop + j)), rgb(strip[j * r1.width() + i]))
                    << "second " << withSecond;
        // The fifth image starts at its owner's left edge, r3.top rows below the owner's top: row
        // 1 + 1 = 2 in both cases, but column 9 under r1 and column 2 under r0.
        const ImageRect& owner = withSecond ? r1 : r0;
        for (int j = 0; j < r3.height(); ++j)
            for (int i = 0; i < r3.width(); ++i)
                ASSERT_EQ(rgb(screen.picture(owner.left + i, owner.top + r3.top + j)), rgb(fifth[j * r3.width() + i]))
                    << "second " << withSecond;
    }
}

TEST_F(CineFrameCompositionTest, UnpaintedPixelsKeepTheLastFrame)
{
    RecordingCineWriter writer;
    open(writer, &background, layout(false));
    std::vector<uint32_t> first = flat(r0.width(), r0.height(), 0xFF123456u);
    ASSERT_TRUE(addLayers(writer, first.data(), nullptr, nullptr, nullptr, nullptr, false));
    // No layer is passed, so whatever this frame shows has to come from the one before.
    ASSERT_TRUE(addLayers(writer, nullptr, nullptr, nullptr, nullptr, nullptr, false));
    ASSERT_EQ(writer.frames.size(), 2u);
    EXPECT_TRUE(Screen(writer.frames[1]) == Screen(writer.frames[0]));
    const Screen second(writer.frames[1]);
    EXPECT_EQ(rgb(second.picture(r0.left, r0.top)), 0x123456u);
    EXPECT_EQ(rgb(second.picture(0, 0)), rgb(background[0]));
}

TEST_F(CineFrameCompositionTest, DroppedFramesAreMadeUpWithTheLastFrame)
{
    RecordingCineWriter writer;
    open(writer, &background, layout(false));
    // The second write reports a stored size of 1 although the base class was given the whole
    // frame, so the writer counts a drop while the file still gets the sample.
    writer.storedAs = [](size_t call, int64_t stored) { return call == 1 ? 1 : stored; };
    for (uint32_t f = 0; f < 3; ++f) {
        std::vector<uint32_t> first = flat(r0.width(), r0.height(), 0xFF000000u | f);
        ASSERT_TRUE(addLayers(writer, first.data(), nullptr, nullptr, nullptr, nullptr, false));
    }
    EXPECT_EQ(writer.GetDroppedFrames(), 1);
    // Ending the storage repeats the last frame once for the drop, at position 3: three frames
    // added and one made up give four in the file.
    ASSERT_TRUE(writer.EndStorage());
    EXPECT_EQ(writer.positions, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(writer.frames[3], writer.frames[2]);
    EXPECT_EQ(videoprobe::stream(path("composed.avi"), "nb_read_frames"), "4");
}

TEST_F(CineFrameCompositionTest, WithoutABackgroundTheLayoutStays)
{
    RecordingCineWriter writer;
    open(writer, &background, layout(false));
    ASSERT_TRUE(writer.EndStorage());
    // The empty map must not replace the layout: r0 still places the image. The old background
    // does not carry over, so pixel (0, 0) is black. The first session added no frame, so
    // frames[0] belongs to this one.
    open(writer, nullptr, {});
    std::vector<uint32_t> first = flat(r0.width(), r0.height(), 0xFF654321u);
    ASSERT_TRUE(addLayers(writer, first.data(), nullptr, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(rgb(Screen(writer.frames[0]).picture(r0.left, r0.top)), 0x654321u);
    EXPECT_EQ(rgb(Screen(writer.frames[0]).picture(0, 0)), 0u);
}

// Without InitStorage, AddFrame has to fail and leave the caller's buffer and the stream position
// as they were.
TEST_F(CineFrameCompositionTest, AClosedWriterComposesNothing)
{
    RecordingCineWriter writer;
    std::vector<uint32_t> first = flat(r0.width(), r0.height(), 0xFF00FF00u);
    EXPECT_FALSE(addLayers(writer, first.data(), nullptr, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(first, flat(r0.width(), r0.height(), 0xFF00FF00u));
    EXPECT_TRUE(writer.frames.empty());
    EXPECT_EQ(writer.GetStreamPosition(), 0);
}
