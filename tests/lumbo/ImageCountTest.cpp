#include "lumbo-image/session/ImageCount.h"

#include <gtest/gtest.h>

#include <thread>

using lumbo_image::ImageCount;

namespace {

void tell(ImageCount& count, std::initializer_list<int> extras)
{
    for (const int extra : extras)
        ImageCount::onImage(&count, 0, extra);
}

} // namespace

// A display busy on a loaded machine steps over frames, and may draw one
// angle of a compound image again and again: a count of its images since
// it was sized does not tell that each angle is in its picture, the angles
// its images name do.
TEST(ImageCountTest, EveryAngleIsToldOnlyOnceAnImageOfEachCameSinceTheCountBegan)
{
    ImageCount count;
    tell(count, {0, 1, 2});
    EXPECT_TRUE(count.toldEvery(3));
    EXPECT_EQ(count.countFromNow(), 3);
    EXPECT_FALSE(count.toldEvery(3)) << "the angles before the count began";
    tell(count, {1, 1, 1, 1, 2});
    EXPECT_EQ(count.count(), 8);
    EXPECT_FALSE(count.toldEvery(3)) << "five images of two angles";
    tell(count, {0});
    EXPECT_TRUE(count.toldEvery(3));
    EXPECT_FALSE(count.toldEvery(4));
    EXPECT_TRUE(count.toldEvery(0));
    tell(count, {-1, 64, 3});
    EXPECT_TRUE(count.toldEvery(4)) << "extra words outside 0 to 63 name no angle";
}

// The rate waits for images timed over long enough: the span held grows
// with them, and starts anew with the timing.
TEST(ImageCountTest, TheImagesTimedSpanFromTheFirstTimedToTheNewest)
{
    ImageCount count;
    EXPECT_EQ(count.secondsTimed(), 0);
    tell(count, {0});
    EXPECT_EQ(count.secondsTimed(), 0) << "one image alone spans no time";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tell(count, {0});
    EXPECT_GE(count.secondsTimed(), 0.02);
    count.timeFromNow();
    EXPECT_EQ(count.secondsTimed(), 0);
    EXPECT_EQ(count.count(), 2) << "the count goes on";
}
