#include "ScreenFixture.h"
#include "screendvr/ScreenGrabber.h"

#include <QAbstractEventDispatcher>

#include <gtest/gtest.h>

#include <vector>

using kvz::ScreenGrabber;

namespace {

// What a sink received.
struct Received
{
    std::vector<QImage> images;

    ScreenGrabber::Sink sink()
    {
        return [this](const QImage& image) { images.push_back(image); };
    }

    // Runs the event loop until count images came; whether they did.
    bool waitFor(size_t count)
    {
        return runEventsUntil([&] { return images.size() >= count; });
    }
};

// The intervals of the timers the grabber holds, as the event loop has them.
std::vector<int> timerIntervals(ScreenGrabber& grabber)
{
    std::vector<int> intervals;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(&grabber))
        intervals.push_back(timer.interval);
    return intervals;
}

} // namespace

TEST(ScreenGrabberTest, EveryImageShowsTheWindowAtItsPlace)
{
    PatternScreen screen;
    ScreenGrabber grabber;
    Received received;
    grabber.start(boost::none, 30, received.sink());
    ASSERT_TRUE(received.waitFor(2));
    grabber.stop();

    const QRect area = PatternScreen::markArea();
    for (const QImage& image : received.images) {
        ASSERT_EQ(image.size(), QGuiApplication::primaryScreen()->size());
        EXPECT_EQ(image.pixel(area.center()), PatternScreen::mark);
        EXPECT_EQ(image.pixel(area.topLeft()), PatternScreen::mark);
        EXPECT_EQ(image.pixel(area.left() - 1, area.top()), PatternScreen::background);
        EXPECT_EQ(image.pixel(area.right() + 1, area.bottom()), PatternScreen::background);
    }
}

// The interval is read from the event loop's timer: how soon a busy machine
// delivers the grabs is no measure of it.
TEST(ScreenGrabberTest, RateSetsTheInterval)
{
    const struct {
        int rate;
        int interval;
    } table[] = {{10, 100}, {30, 33}};
    for (const auto& row : table) {
        ScreenGrabber grabber;
        Received received;
        grabber.start(0, row.rate, received.sink());
        EXPECT_EQ(timerIntervals(grabber), std::vector<int>{row.interval}) << row.rate;
        ASSERT_TRUE(received.waitFor(6)) << row.rate;
        grabber.stop();
        EXPECT_TRUE(timerIntervals(grabber).empty()) << row.rate;
        const size_t count = received.images.size();
        runEventsFor(150);
        EXPECT_EQ(received.images.size(), count) << "grabs after stop";
    }
}

TEST(ScreenGrabberTest, StartWhileRunningChangesNothing)
{
    ScreenGrabber grabber;
    Received first, second;
    grabber.start(0, 10, first.sink());
    grabber.start(boost::none, 30, second.sink());
    EXPECT_EQ(timerIntervals(grabber), std::vector<int>{100});
    ASSERT_TRUE(first.waitFor(3));
    grabber.stop();
    EXPECT_TRUE(second.images.empty());
}

TEST(ScreenGrabberTest, RefusedRatesAndAnEmptySinkDeliverNothing)
{
    ScreenGrabber grabber;
    Received received;
    for (int rate : {0, -10})
        grabber.start(0, rate, received.sink());
    EXPECT_TRUE(timerIntervals(grabber).empty());
    runEventsFor(150);
    EXPECT_TRUE(received.images.empty());

    // Grabs go on with nobody to take them.
    grabber.start(0, 100, {});
    runEventsFor(100);
    grabber.stop();
    grabber.start(0, 100, received.sink());
    EXPECT_TRUE(received.waitFor(1));
}
