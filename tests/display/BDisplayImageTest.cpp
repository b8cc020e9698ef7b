/*
 * Checks the picture a B display makes from synthetic echoes: where targets land, flips, the RF
 * trace, the anatomical M strip, exported frame records, freezing and cine review. Most tests
 * write a frame to the B ring, run it through Process and UpdateBuffers, and then read the
 * display's own buffer or a canvas it is drawn on. A changed variable takes effect through Update,
 * which also restarts the count of frames that several tests watch. The last two tests need no B
 * ring and check how an injected image is resized.
 */
#include "BDisplayFixture.h"
#include "RecordingViewer.h"

#include <cstring>

using namespace display_test;

namespace {

class BDisplayImageTest : public BDisplayTest {
protected:
    // The variables that these tests set on top of the B image's. They have to be declared here,
    // because the setters assert that the variable exists.
    BDisplayImageTest()
        : BDisplayTest({{"Image Flip", "integer"},
                        {"RF Line Visible", "boolean"},
                        {"RF Line Type", "integer"},
                        {"Draw RF Line", "integer"},
                        {"RF Overlay Height Reduction Ratio", "integer"},
                        {"M Anatomical Samples", "integer"},
                        {"M Anatomical Pos Y", "integer"},
                        {"M Anatomical Angle", "integer"},
                        {"B Persistence", "integer"}})
    {
    }
    // Takes one frame the whole way from the ring to the image buffer. The assertion fails if the
    // display does not see the frame as pending, so a test cannot go on with an old picture.
    void process(const std::vector<Target>& targets, short id)
    {
        const auto frame = echoes(targets);
        bRing->write(frame.data(), id);
        ASSERT_TRUE(runRoad());
    }
    // Draws to a fresh canvas and reads it back, which includes what Draw adds or mirrors and the
    // image buffer does not show. The values are in GetPixel's colour order, so compare them with
    // RGB() or with each other, not with display->pixel().
    std::vector<std::uint32_t> drawn(int width = kWidth, int height = kHeight)
    {
        Canvas canvas(width, height);
        display->Draw(&canvas.dc);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = canvas.dc.GetPixel(x, y);
        return pixels;
    }
};

} // namespace

TEST_F(BDisplayImageTest, PointTargetsLandWhereThePixelGeometryPutsThem)
{
    const std::vector<Target> targets = {{lines() / 5, 15}, {lines() / 2, 40}, {4 * lines() / 5, 25}};
    process(targets, 1);
    EXPECT_EQ(display->m_framesSinceUpdate, 0);
    for (const Target& t : targets) {
        const auto [tx, ty] = pixelOf(t.line, t.sample);
        int bestX = -1, bestY = -1;
        std::uint32_t best = 0;
        // Looks for the brightest pixel in a window of 6 pixels to each side, clamped to the image
        // so that a target near an edge does not read outside the buffer. The window is wider than
        // the 2 pixels allowed below, so a misplaced echo shows up as a distance.
        for (int y = std::max(ty - 6, 0); y <= std::min(ty + 6, kHeight - 1); ++y)
            for (int x = std::max(tx - 6, 0); x <= std::min(tx + 6, kWidth - 1); ++x)
                if ((display->pixel(x, y) & 0xFF) > best)
                    best = display->pixel(x, y) & 0xFF, bestX = x, bestY = y;
        EXPECT_GT(best, 100u);
        EXPECT_LE(std::abs(bestX - tx), 2) << t.line << "," << t.sample;
        EXPECT_LE(std::abs(bestY - ty), 2) << t.line << "," << t.sample;
    }
    // Away from the targets the image stays dark.
    EXPECT_LT(display->pixel(2, kHeight - 2) & 0xFF, 20u);
}

TEST_F(BDisplayImageTest, FlipsMirrorTheDrawnImage)
{
    process({{lines() / 5, 15}, {lines() / 2, 40}}, 1);
    const auto plain = drawn();
    for (int flip : {1, 2, 3}) {
        // Bit 0 mirrors the columns and bit 1 the rows, so 3 does both. No new frame is processed
        // between the drawings; the setting alone has to change the picture.
        variables.setInt("Image Flip", flip);
        display->Update(false);
        const auto mirrored = drawn();
        int differences = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // With a width of 160 and flip 1, column 0 has to equal column 159 of the plain
                // drawing.
                const int sx = flip & 1 ? kWidth - 1 - x : x;
                const int sy = flip & 2 ? kHeight - 1 - y : y;
                differences += mirrored[y * kWidth + x] != plain[sy * kWidth + sx];
            }
        EXPECT_EQ(differences, 0) << flip;
    }
}

TEST_F(BDisplayImageTest, RfTraceIsDrawnInABandAtTheBottom)
{
    const int height = 400;
    variables.setRect("Display Rectangle", URect(0, 0, kWidth, height));
    variables.setBool("RF Line Visible", true);
    variables.setInt("RF Line Type", 1);
    variables.setInt("Draw RF Line", 10);
    // A height of 400 over a ratio of 4 gives a band of 100 rows, 300 to 399. Its frame is on rows
    // 300 and 399 and on column 0, and the flat trace is on row 400 - 50 - 1 = 349.
    variables.setInt("RF Overlay Height Reduction Ratio", 4);
    display->Update(true);
    // The traced line holds no echo: the trace is flat at the band's middle.
    process({{lines() / 2, 40}}, 1);
    const auto white = [](std::uint32_t colour) { return colour == RGB(255, 255, 255); };
    auto pixels = drawn(kWidth, height);
    // Refers to the pixels by reference, so after each new drawing below it reads the new picture.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    EXPECT_TRUE(white(at(80, 349)));
    EXPECT_FALSE(white(at(80, 348)));
    EXPECT_FALSE(white(at(80, 350)));
    EXPECT_TRUE(white(at(80, 300)));
    EXPECT_TRUE(white(at(80, 399)));
    EXPECT_TRUE(white(at(0, 330)));
    EXPECT_FALSE(white(at(80, 299)));
    // Counts white pixels in rows 302 to 319, under the band's top border and well above the flat
    // trace. The column ranges used below leave out columns 0 and 159, so that a side border is
    // not taken for text.
    const auto whiteIn = [&](int left, int right) {
        int count = 0;
        for (int y = 302; y < 320; ++y)
            for (int x = left; x < right; ++x)
                count += white(at(x, y));
        return count;
    };
    EXPECT_GT(whiteIn(1, 40), 0) << "the frequency label";
    EXPECT_GT(whiteIn(110, 159), 0) << "the top value";
    EXPECT_EQ(whiteIn(60, 100), 0);

    // A ratio of 0 counts as 1: the band is the whole display.
    variables.setInt("RF Overlay Height Reduction Ratio", 0);
    // The band is now 400 rows high, which puts the trace on row 400 - 200 - 1 = 199 and the top
    // border on row 0.
    display->Update(false);
    pixels = drawn(kWidth, height);
    EXPECT_TRUE(white(at(80, height - 200 - 1)));
    EXPECT_TRUE(white(at(80, 0)));

    variables.setBool("RF Line Visible", false);
    display->Update(false);
    pixels = drawn(kWidth, height);
    EXPECT_FALSE(white(at(80, 199)));
}

TEST_F(BDisplayImageTest, AnatomicalMWritesOneLinePerFrameIdUntilFrozen)
{
    // A vertical line of 100 samples through the image centre.
    variables.setInt("M Anatomical Samples", 100);
    variables.setInt("M Anatomical Pos Y", (kHeight / 2 + 83) * 600);
    variables.setInt("M Anatomical Angle", 90000);
    display->Update(true);
    // The line size equals the number of M samples, and 64 lines are more than the 11 this test
    // writes, so the frame count does not reach the ring's capacity.
    CineRing strip(64, 100, 1);
    display->SetAnatMCineBlock(&strip.block);
    ASSERT_TRUE(display->m_anatMActive);
    ASSERT_EQ(strip.block.GetLineSize(), 100u);

    // Index 0 is the oldest line. With 10 lines in the strip, lineAt(0) reads index 9 and
    // lineAt(4) reads index 5.
    const auto lineAt = [&](int fromNewest) {
        const int count = strip.block.GetFrameCount();
        const unsigned char* data = strip.block.GetData(static_cast<unsigned>(count - 1 - fromNewest));
        return std::vector<unsigned char>(data, data + 100);
    };
    // Sets the current frame by hand instead of going through the ring, so the test can choose ids
    // with gaps. The samples have to stay alive until Process returns, because the frame only
    // points to them. Returns the M line that was just computed.
    const auto processAs = [&](short id, const std::vector<Target>& targets) {
        const auto frame = echoes(targets);
        display->m_currentFrames[0] = CineBlock::Frame{reinterpret_cast<const unsigned char*>(frame.data()), id, 0};
        display->Process();
        return std::vector<unsigned char>(display->m_anatMProcessor.GetImage(),
                                          display->m_anatMProcessor.GetImage() + 100);
    };
    const auto five = processAs(5, {{lines() / 2, 20}});
    const auto nine = processAs(9, {{lines() / 2, 45}});
    // If both lines were equal, the comparisons below could not tell which frame filled which
    // line.
    ASSERT_NE(five, nine);
    // Gaps in the ids are filled by repeating the line: going from id 5 to id 9 adds 9 - 5 = 4
    // copies, and the first frame had added the 6 lines for ids 0 to 5.
    EXPECT_EQ(strip.block.GetFrameCount(), 10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lineAt(i), nine) << i;
    EXPECT_EQ(lineAt(4), five);
    EXPECT_EQ(display->m_anatMLastFrame, 9);

    // An id below the last one does not count as a gap: it adds one line, and counting goes on
    // from the new id.
    const auto zero = processAs(0, {});
    EXPECT_EQ(strip.block.GetFrameCount(), 11);
    EXPECT_EQ(lineAt(0), zero);
    EXPECT_EQ(display->m_anatMLastFrame, 0);

    freeze.set(true);
    // Unfrozen, going from id 0 to id 3 would add lines; frozen, the strip stays as it is.
    processAs(3, {});
    EXPECT_EQ(strip.block.GetFrameCount(), 11);
    freeze.set(false);

    // Without samples the strip is given up.
    variables.setInt("M Anatomical Samples", 0);
    display->Update(false);
    display->SetAnatMCineBlock(&strip.block);
    EXPECT_FALSE(display->m_anatMActive);
    processAs(1, {});
    EXPECT_EQ(strip.block.GetFrameCount(), 11);
}

TEST_F(BDisplayImageTest, FrameRecordsPerKindWithTheNewFrameRule)
{
    process({{lines() / 2, 40}}, 1);
    // Starts at a value that is no frame id, to show that GetData sets it.
    int id = -5;
    CDisplayData post = display->GetData(udtBPost, id);
    EXPECT_EQ(id, display->m_frameId);
    EXPECT_EQ(post.kind, udtBPost);
    EXPECT_EQ(post.width, kWidth);
    EXPECT_EQ(post.height, kHeight);
    EXPECT_EQ(post.bitsPerSample, 8);
    // The records point straight into the display's buffers, and the RF record further down into
    // the ring, so their content changes when those are written again.
    EXPECT_EQ(post.image, display->m_bProcessor.GetImage());
    EXPECT_TRUE(post.newFrame);
    UPoint p1, p2, p3, p4;
    display->GetROI(p1, p2, p3, p4, false);
    const auto [x1, y1] = pixelOf(0, 0);
    EXPECT_EQ(p1, UPoint(x1, y1));
    // The record holds the last two corners in the opposite order to GetROI: region[2] is p4 and
    // region[3] is p3.
    EXPECT_EQ(post.region[2].x, p4.x);
    EXPECT_EQ(post.region[3].y, p3.y);

    const CDisplayData post32 = display->GetData(udtBPost32, id);
    EXPECT_EQ(post32.bitsPerSample, 32);
    EXPECT_EQ(post32.image, display->m_imageBuffer.Ptr());

    const CDisplayData pre = display->GetData(udtBPre, id);
    EXPECT_EQ(pre.width, lines());
    EXPECT_EQ(pre.height, samples());
    EXPECT_EQ(pre.image, display->m_bProcessor.GetRawData());

    const CDisplayData rf = display->GetData(udtRF, id);
    EXPECT_EQ(rf.width, lines());
    EXPECT_EQ(rf.height, 256);
    EXPECT_EQ(rf.bitsPerSample, 16);
    EXPECT_EQ(rf.image, bRing->block.GetData(0));

    // A kind the display cannot supply gives an empty record with kind 0, width -1 and no image.
    // Its newFrame is still true, so a caller has to look at the image pointer first.
    for (uData other : {udtColorCombined, udtColorVelocityVariance, udtScreen}) {
        const CDisplayData empty = display->GetData(other, id);
        EXPECT_EQ(empty.kind, static_cast<uData>(0));
        EXPECT_EQ(empty.width, -1);
        EXPECT_EQ(empty.image, nullptr);
        EXPECT_TRUE(empty.newFrame);
    }

    process({}, 2);
    // This is the second frame since the update, so it is no longer new.
    EXPECT_FALSE(display->GetData(udtBPost, id).newFrame);

    // Frozen with persistence, every persistence-th frame since the update is new.
    variables.setInt("B Persistence", 2);
    display->Update(false);
    freeze.set(true);
    std::vector<bool> fresh;
    for (short n = 3; n < 7; ++n) {
        process({}, n);
        fresh.push_back(display->GetData(udtBPost, id).newFrame);
    }
    // Frames 3 to 6 are numbers 0, 1, 2 and 3 since the update; with a persistence of 2, numbers 0
    // and 2 are new.
    EXPECT_EQ(fresh, (std::vector<bool>{true, false, true, false}));
    freeze.set(false);

    int w = 9, h = 9, bits = 9;
    display->GetRawDims(udtBPre, w, h, bits);
    // Packs the three results into one number; a depth of 8 bits adds the final 1.
    EXPECT_EQ(w * 1000 + h * 10 + bits / 8, lines() * 1000 + samples() * 10 + 1);
    display->GetRawDims(udtRF, w, h, bits);
    EXPECT_EQ(h, 256);
    display->GetRawDims(udtBPost, w, h, bits);
    // The height was 256 after the RF call, so a sum of 0 shows that the values are reset and not
    // just left alone.
    EXPECT_EQ(w + h + bits, 0);
}

TEST_F(BDisplayImageTest, FrozenDisplaysShowNewSettingsOnTheirCurrentFrame)
{
    process({{lines() / 2, 40}}, 1);
    freeze.set(true);
    // This update is the first to see the freeze. It restarts the count at -1 and does not process
    // the frame again.
    display->Update(false);
    EXPECT_EQ(display->m_framesSinceUpdate, -1);
    // Frozen before and after: the current frame is processed again.
    display->Update(false);
    EXPECT_EQ(display->m_framesSinceUpdate, 0);
}

TEST_F(BDisplayImageTest, AnInactiveFrozenDualBDisplayKeepsItsImageUntilForced)
{
    process({{lines() / 2, 40}}, 1);
    const auto [tx, ty] = pixelOf(lines() / 2, 40);
    ASSERT_GT(display->pixel(tx, ty) & 0xFF, 100u);
    modes.setMode(6);
    variables.setInt("Active", 1);
    freeze.set(true);
    // Two updates, because an active display processes its frame again on the second one that sees
    // the freeze. Here the count stays at -1 and the old echo stays visible.
    display->Update(false);
    display->Update(false);
    EXPECT_FALSE(display->IsActive());
    EXPECT_EQ(display->m_framesSinceUpdate, -1);
    EXPECT_GT(display->pixel(tx, ty) & 0xFF, 100u);
    // A forced update clears the image even though the display is inactive, and no frame is
    // processed to fill it again.
    display->Update(true);
    EXPECT_EQ(display->pixel(tx, ty), 0u);
}

TEST_F(BDisplayImageTest, CineReviewHandsThePreScanImageToAnActiveViewer)
{
    for (short id = 0; id < 3; ++id)
        bRing->write(echoes({{lines() / 2, 10 + 10 * id}}).data(), id);
    RecordingViewer viewer;
    display->Set3DViewer(&viewer);
    // Counts the images that arrive with the display's own buffer and full size; a call with
    // another pointer or size adds nothing.
    struct Receiver {
        const unsigned char* expected = nullptr;
        int shown = 0;
        void image(unsigned char* pixels, int width, int height, int)
        {
            shown += pixels == expected && width == kWidth && height == kHeight;
        }
    } receiver{display->m_imageBuffer.Ptr()};
    cSlot<Receiver, void, unsigned char*, int, int, int> slot;
    slot.bind(&receiver, &Receiver::image);
    display->GetImageSignal().connect(&slot);
    // Picks a frame by its index in the ring: the middle one of three, although frame 2 is newer.
    EXPECT_TRUE(display->ProcessFrame(1, false, true, false));
    EXPECT_EQ(display->m_cineFrame, 1);
    EXPECT_EQ(display->m_framesSinceUpdate, 0);
    ASSERT_EQ(viewer.frames.size(), 1u);
    EXPECT_EQ(viewer.frames[0], display->m_bProcessor.GetRawData());
    EXPECT_EQ(receiver.shown, 1);

    viewer.active = false;
    // The viewer is inactive now and the third argument is false: neither the viewer nor the slot
    // receives anything more.
    display->ProcessFrame(2, false, false, false);
    EXPECT_EQ(viewer.frames.size(), 1u);
    EXPECT_EQ(receiver.shown, 1);
    // The viewer is local to this test while the display lives until TearDown, so the display has
    // to let go of it here.
    display->Set3DViewer(nullptr);
}

TEST_F(BDisplayImageTest, FrameGeometryOfTheProbe)
{
    float start = -1, extent = -1;
    display->GetFrameGeometry(start, extent);
    // 127 pitches of 400 µm on a 60 mm radius.
    EXPECT_FLOAT_EQ(start, 60.0f);
    // An arc of 50800 µm over a radius of 60000 µm is 0.847 rad, or about 48.5 degrees.
    EXPECT_NEAR(extent, 127 * 400.0 / 60000 * 180 / std::numbers::pi, 1e-3);
    // Without a probe both results are set to 0, and the sample distance is the same at both ends
    // of a line.
    VariableReader::m_probe = nullptr;
    display->GetFrameGeometry(start, extent);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(extent, 0.0f);
    EXPECT_EQ(display->GetSampleDistance(0, 0), display->GetSampleDistance(0, samples()));
}

TEST(ImageInjectionTest, ALargerImageIsTakenAtOddRowsAndColumns)
{
    qtTestApp();
    DisplayVariables variables;
    variables.setRect(0, 0, 320, 240);
    TestDisplayB display;
    display.Create(info("B 1"), &variables.assigned, nullptr);
    std::vector<std::uint32_t> image(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image[y * 640 + x] = static_cast<std::uint32_t>(y << 16 | x);
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());

    // A null image or an empty side is refused before the buffer is touched.
    EXPECT_FALSE(display.InjectImage(nullptr, 640, 480));
    EXPECT_FALSE(display.InjectImage(bytes, 0, 480));
    EXPECT_FALSE(display.InjectImage(bytes, 640, 0));
    EXPECT_TRUE(display.m_injectBuffer.empty());

    ASSERT_TRUE(display.InjectImage(bytes, 640, 480));
    ASSERT_EQ(display.m_injectBuffer.size(), 320u * 240 * 4);
    const auto* out = reinterpret_cast<const std::uint32_t*>(display.m_injectBuffer.data());
    int wrong = 0;
    // Output pixel (0, 0) comes from source (1, 1) and (319, 239) from (639, 479): the centre of a
    // pixel is scaled, (0 + 0.5) * 2 = 1.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            wrong += out[y * 320 + x] != static_cast<std::uint32_t>((2 * y + 1) << 16 | (2 * x + 1));
    EXPECT_EQ(wrong, 0);

    // An image of the display's size is taken as it is.
    std::vector<std::uint32_t> same(320 * 240, 0x123456);
    ASSERT_TRUE(display.InjectImage(reinterpret_cast<unsigned char*>(same.data()), 320, 240));
    EXPECT_EQ(std::memcmp(display.m_injectBuffer.data(), same.data(), same.size() * 4), 0);
}

TEST(ImageInjectionTest, NearestNeighbourResizeTable)
{
    struct Case {
        int srcW, srcH, dstW, dstH;
        std::vector<unsigned char> src, expected;
    };
    // A source index is (i + 0.5) * source / target, rounded down. From 4x2 to 2x1 this gives row
    // 1 and columns 1 and 3, which hold 6 and 8.
    const Case cases[] = {
        // Enlarged: each source pixel repeated.
        {2, 1, 4, 1, {1, 2}, {1, 1, 2, 2}},
        {1, 2, 1, 4, {1, 2}, {1, 1, 2, 2}},
        // Shrunk by 1.5: columns at 0.75 and 2.25.
        {3, 1, 2, 1, {1, 2, 3}, {1, 3}},
        {4, 2, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {6, 8}},
        {2, 2, 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Starts with the wrong size and content, so the resize has to set both.
        std::vector<unsigned char> out{9, 9, 9};
        CDisplayB::resizeImgNearest(c.src.data(), c.srcW, c.srcH, out, c.dstW, c.dstH, 8);
        EXPECT_EQ(out, c.expected) << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH;
    }
}
