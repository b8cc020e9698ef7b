#include "ScreenFixture.h"
#include "screendvr/ScreenGrabber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using kvz::ScreenGrabber;

namespace {

// What a sink received, and when.
struct Received
{
    std::vector<QImage> images;
    std::vector<qint64> at;
    QElapsedTimer clock;

    Received() { clock.start(); }

    ScreenGrabber::Sink sink()
    {
        return [this](const QImage& image) {
            images.push_back(image);
            at.push_back(clock.elapsed());
        };
    }

    qint64 medianGap() const
    {
        std::vector<qint64> gaps;
        for (size_t i = 1; i < at.size(); ++i)
            gaps.push_back(at[i] - at[i - 1]);
        if (gaps.empty())
            return -1;
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        return gaps[gaps.size() / 2];
    }
};

} // namespace

TEST(ScreenGrabberTest, EveryImageShowsTheWindowAtItsPlace)
{
    PatternScreen screen;
    ScreenGrabber grabber;
    Received received;
    grabber.start(boost::none, 30, received.sink());
    runEventsFor(500);
    grabber.stop();

    ASSERT_GE(received.images.size(), 2u);
    const QRect area = PatternScreen::markArea();
    for (const QImage& image : received.images) {
        ASSERT_EQ(image.size(), QGuiApplication::primaryScreen()->size());
        EXPECT_EQ(image.pixel(area.center()), PatternScreen::mark);
        EXPECT_EQ(image.pixel(area.topLeft()), PatternScreen::mark);
        EXPECT_EQ(image.pixel(area.left() - 1, area.top()), PatternScreen::background);
        EXPECT_EQ(image.pixel(area.right() + 1, area.bottom()), PatternScreen::background);
    }
}

TEST(ScreenGrabberTest, RateSetsTheInterval)
{
    const struct {
        int rate;
        qint64 interval;
    } table[] = {{10, 100}, {30, 33}};
    for (const auto& row : table) {
        ScreenGrabber grabber;
        Received received;
        grabber.start(0, row.rate, received.sink());
        runEventsFor(700);
        grabber.stop();
        const size_t count = received.images.size();
        runEventsFor(150);
        EXPECT_EQ(received.images.size(), count) << "grabs after stop";
        EXPECT_NEAR(received.medianGap(), row.interval, row.interval / 3 + 5) << row.rate;
    }
}

TEST(ScreenGrabberTest, StartWhileRunningChangesNothing)
{
    ScreenGrabber grabber;
    Received first, second;
    grabber.start(0, 10, first.sink());
    grabber.start(boost::none, 30, second.sink());
    runEventsFor(450);
    grabber.stop();
    EXPECT_TRUE(second.images.empty());
    EXPECT_GE(first.images.size(), 3u);
    EXPECT_NEAR(first.medianGap(), 100, 38);
}

TEST(ScreenGrabberTest, RefusedRatesAndAnEmptySinkDeliverNothing)
{
    ScreenGrabber grabber;
    Received received;
    for (int rate : {0, -10})
        grabber.start(0, rate, received.sink());
    runEventsFor(150);
    EXPECT_TRUE(received.images.empty());

    // Grabs go on with nobody to take them.
    grabber.start(0, 100, {});
    runEventsFor(100);
    grabber.stop();
    grabber.start(0, 100, received.sink());
    runEventsFor(100);
    EXPECT_FALSE(received.images.empty());
}
