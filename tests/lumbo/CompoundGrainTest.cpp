// Compound B on the default phantom: every steered frame images the speckle
// as bright as the unsteered B frame does, so that averaging the angles
// evens the speckle out instead of mixing darker frames into the image; the
// grey getter gives the compound picture.
#include "CompoundImaging.h"

#include "lumbo-image/checks/ModeChecks.h"

#include <gtest/gtest.h>

namespace {

using lumbo_image::SpeckleLevel;

// How far an angle's speckle may lie from B's level.
constexpr double kLevelDb = 1.0;

TEST(CompoundSpeckle, EveryAngleAsBrightAsBAndTheCompoundEvener)
{
    lumbo_test::CompoundImaging imaging(640, 480);
    imaging.start(0, 1);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const lumbo_image::GreyImage bImage = imaging.image(0, 3);
    // A stretch of the phantom with speckle alone in the B picture.
    const lumbo_image::Aim<lumbo_image::PlainRegion> plain =
        lumbo_image::plainRegion(imaging.defaults.board->phantom(), lumbo_image::ImagedField::current());
    ASSERT_TRUE(plain.target) << plain.missing;
    const lumbo_image::PlainRegion region = *plain.target;
    const SpeckleLevel b = lumbo_image::speckleLevel(bImage, lumbo_image::pixelMap(0), region);
    const lumbo_image::GreyImage compoundImage = imaging.image(lumbo_test::CompoundImaging::kCompoundMode, 6);
    const SpeckleLevel compound = lumbo_image::speckleLevel(compoundImage, lumbo_image::pixelMap(0), region);
    ASSERT_GT(b.contrast, 0);
    ASSERT_GT(compound.contrast, 0);
    // The grey getter gives the compound picture, untinted.
    lumbo_image::GreyImage grey{compoundImage.width, compoundImage.height,
                                std::vector<unsigned char>(compoundImage.pixels.size())};
    void* buffer = grey.pixels.data();
    ASSERT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
    EXPECT_NEAR(lumbo_image::speckleLevel(grey, lumbo_image::pixelMap(0), region).mean, compound.mean, 3.0);
    EXPECT_LT(compound.contrast, b.contrast) << "B mean " << b.mean << ", compound mean " << compound.mean;

    const auto byAngle = imaging.eachAngle(0, 1);
    ASSERT_EQ(byAngle.size(), 3u);
    const lumbo_image::PixelMap map = lumbo_image::pixelMap(0);
    for (const auto& [angle, image] : byAngle) {
        const SpeckleLevel alone = lumbo_image::speckleLevel(image, map, region);
        // A frame fainter than the others would darken the compound and
        // raise its contrast, however much the angles decorrelate.
        EXPECT_NEAR((alone.mean - b.mean) * lumbo_image::kDbPerGrey, 0.0, kLevelDb)
            << "angle " << angle << ": mean grey " << alone.mean << " against B's " << b.mean;
        EXPECT_LT(compound.contrast, alone.contrast) << "angle " << angle;
    }
}

} // namespace
