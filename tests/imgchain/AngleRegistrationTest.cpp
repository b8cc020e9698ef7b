#include "imgchain/AngleRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int kAngleRegistrationTestSide = 64;
using Image = std::vector<std::uint8_t>;

// Speckle-like texture: a hash of the position, kept within 20..230.
std::uint8_t texture(int x, int y)
{
    unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return std::uint8_t(20 + h % 211);
}

Image textured(int shiftX = 0, int shiftY = 0)
{
    Image img(std::size_t(kAngleRegistrationTestSide * kAngleRegistrationTestSide));
    for (int y = 0; y < kAngleRegistrationTestSide; ++y)
        for (int x = 0; x < kAngleRegistrationTestSide; ++x)
            img[std::size_t(y * kAngleRegistrationTestSide + x)] = texture(x + shiftX, y + shiftY);
    return img;
}

AngleRegistration registration(int lateral, int axial)
{
    AngleRegistration r;
    r.SetImageDimensions(kAngleRegistrationTestSide, kAngleRegistrationTestSide);
    r.SetSearch(lateral, axial);
    return r;
}

TEST(AngleRegistration, WindowIsAQuarterOfTheImageInItsCentre)
{
    AngleRegistration r;
    r.SetImageDimensions(203, 98);
    EXPECT_EQ(r.WindowSize(), (Coordinate{50, 24}));
    EXPECT_EQ(r.WindowPosition(), (Coordinate{76, 37}));
}

TEST(AngleRegistration, FindsOnlyOffsetsInsideTheHalfOpenSearchRange)
{
    struct Case {
        int dx, dy;
        bool found;
    };
    // Lateral 2 and axial 1 try dx -2..1 and dy -1..0.
    const Case cases[] = {{0, 0, true},   {-2, -1, true}, {1, 0, true},  {-1, -1, true},
                          {2, 0, false},  {-3, 0, false}, {0, 1, false}, {0, -2, false}};
    const Image reference = textured();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        auto r = registration(2, 1);
        // The moving image shows the reference's content displaced by the offset.
        Image moving = textured(c.dx, c.dy);
        const std::int64_t sad = r.RegisterImages(moving.data(), reference.data());
        if (!c.found) {
            EXPECT_GT(sad, 0);
            continue;
        }
        EXPECT_EQ(sad, 0);
        // Shifted back, the moving image matches the reference wherever
        // the shift brought content.
        for (int y = 2; y < kAngleRegistrationTestSide - 2; ++y)
            for (int x = 2; x < kAngleRegistrationTestSide - 2; ++x)
                ASSERT_EQ(moving[std::size_t(y * kAngleRegistrationTestSide + x)], reference[std::size_t(y * kAngleRegistrationTestSide + x)]) << x << "," << y;
    }
}

TEST(AngleRegistration, TiesKeepTheFirstOffsetTried)
{
    // Columns alternate 20 / 200 on every row, so dx -2 and 0 with either
    // dy match equally; (-2, -1) is tried first.
    Image reference(std::size_t(kAngleRegistrationTestSide * kAngleRegistrationTestSide));
    for (std::size_t i = 0; i < reference.size(); ++i)
        reference[i] = i % 2 ? 200 : 20;
    Image moving = reference;
    moving[40 * kAngleRegistrationTestSide + 40] = 77; // outside the window, to see the shift
    auto r = registration(2, 1);
    EXPECT_EQ(r.RegisterImages(moving.data(), reference.data()), 0);
    EXPECT_EQ(moving[39 * kAngleRegistrationTestSide + 38], 77) << "moved by (-2, -1) onto the reference";
}

TEST(AngleRegistration, UntexturedWindowsAreNotMatched)
{
    const Image reference = textured();
    struct Case {
        const char* what;
        int base, swing;
    };
    // A flat window has no variance; a dark one (mean 9 or less) too little signal.
    const Case cases[] = {{"flat", 100, 0}, {"dark", 2, 14}};
    for (const Case& c : cases) {
        Image moving(std::size_t(kAngleRegistrationTestSide * kAngleRegistrationTestSide));
        for (std::size_t i = 0; i < moving.size(); ++i)
            moving[i] = std::uint8_t(c.base + (c.swing ? int(i * 7 % unsigned(c.swing)) : 0));
        const Image before = moving;
        auto r = registration(2, 1);
        EXPECT_EQ(r.RegisterImages(moving.data(), reference.data()), 0) << c.what;
        EXPECT_EQ(moving, before) << c.what;
    }
}

TEST(AngleRegistration, EmptySearchOrAWindowPastTheEdgeShiftsNothing)
{
    const Image reference = textured();
    Image moving = textured(1, 0);
    const Image before = moving;
    auto none = registration(0, 1);
    EXPECT_EQ(none.RegisterImages(moving.data(), reference.data()), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(moving, before);

    // The window sits at 24; a lateral search of 30 reaches past the left edge.
    auto wide = registration(30, 1);
    EXPECT_EQ(wide.RegisterImages(moving.data(), reference.data()), -1);
    EXPECT_EQ(moving, before);
    std::uint8_t* images[] = {moving.data(), const_cast<std::uint8_t*>(reference.data()), moving.data()};
    EXPECT_FALSE(wide.RegisterAngles(images, 3, 0));
}

TEST(AngleRegistration, MiddleFrameRegistersEveryOtherImageOthersOnlyThemselves)
{
    const Image reference = textured();
    auto r = registration(2, 1);
    Image left = textured(1, 0), right = textured(-1, -1), middle = reference;
    std::uint8_t* images[] = {left.data(), middle.data(), right.data()};

    const Image rightBefore = right;
    ASSERT_TRUE(r.RegisterAngles(images, 3, 0));
    EXPECT_NE(left, textured(1, 0)) << "the current image moved";
    EXPECT_EQ(right, rightBefore) << "the others wait for their own frame";

    const Image fresh = textured(1, 0);
    std::copy(fresh.begin(), fresh.end(), left.begin()); // keeps the pointer in images
    ASSERT_TRUE(r.RegisterAngles(images, 3, 1));
    EXPECT_NE(left, textured(1, 0));
    EXPECT_NE(right, rightBefore);
    EXPECT_EQ(middle, reference);
}

TEST(AngleRegistration, ShiftKeepsUncoveredPixels)
{
    AngleRegistration r;
    r.SetImageDimensions(4, 3);
    Image img = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
    r.ShiftImage(img.data(), Coordinate{1, -1});
    // Row y takes row y - 1 moved left by one; row 0 and the last column keep theirs.
    const Image expected = {0, 1, 2, 3, 1, 2, 3, 13, 11, 12, 13, 23};
    EXPECT_EQ(img, expected);
}

} // namespace
