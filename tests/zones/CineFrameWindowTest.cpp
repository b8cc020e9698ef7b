#include "Zones/CineFrameWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(CineFrameWindowTest, TheWindowFollowsTheFrameUntilTheEndComesIntoView)
{
    struct Case {
        int index;
        int firstColumn;
        int position;
    };
    // 400 columns over 1000 frames.
    for (const Case& c : {Case{100, 0, 100}, Case{200, 0, 200}, Case{500, 300, 200}, Case{800, 600, 200},
                          Case{900, 600, 300}, Case{999, 600, 399}}) {
        const CineFrameWindow::Placement placed = CineFrameWindow::Place(c.index, 0, 1000, 400);
        EXPECT_EQ(placed.firstColumn, c.firstColumn) << c.index;
        EXPECT_EQ(placed.position, c.position) << c.index;
    }
    // A range narrower than the window never scrolls; a later start shifts it.
    EXPECT_EQ(CineFrameWindow::Place(350, 0, 399, 400).firstColumn, 0);
    EXPECT_EQ(CineFrameWindow::Place(600, 100, 1000, 400).firstColumn, 300);
}

TEST(CineFrameWindowTest, TheTimeLineGivesItsFirstColumnAndItsEcgSample)
{
    CineFrameWindow::Inputs inputs;
    inputs.timeLineWidth = 400;
    inputs.timeLine = {1000, 1000, 0};
    int first = -1;
    int position = -1;
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 500, &first, &position, false), 300);
    EXPECT_EQ(first, 300);
    EXPECT_EQ(position, 200);
    // With an ECG of 2000 samples the column maps to its sample.
    inputs.hasEcg = true;
    inputs.ecgCount = 2000;
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 500, nullptr, &position, false), 600);
    // A one-column window at the last column gives the last sample.
    inputs.timeLineWidth = 1;
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 999, &first, nullptr, false), 1999);
    EXPECT_EQ(first, 999);
}

TEST(CineFrameWindowTest, TheBImageWindowIsCountedInEcgSamples)
{
    CineFrameWindow::Inputs inputs;
    inputs.bWidth = 400;
    inputs.b = {100, 50, 10};
    int position = -1;
    // Without an ECG there is nothing to scroll.
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 40, nullptr, &position, true), 0);
    EXPECT_EQ(position, 0);
    // 1000 samples over 100 frames: frames 10 to 59 are samples 100 to 599.
    inputs.hasEcg = true;
    inputs.ecgCount = 1000;
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 20, nullptr, &position, true), 100);
    EXPECT_EQ(position, 100);
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 40, nullptr, &position, true), 200);
    EXPECT_EQ(position, 200);
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 55, nullptr, &position, true), 200);
    EXPECT_EQ(position, 350);
    // A display without frames is not mapped.
    inputs.b.frameCount = 0;
    EXPECT_EQ(CineFrameWindow::DetermineFrameIndex(inputs, 40, nullptr, &position, true), 0);
}

} // namespace
