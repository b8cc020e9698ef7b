#include "OverlayFixture.h"
#include "Eventually.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace display_test;

namespace {

// An overlay as a strip of the host display is one: drawn by the display on
// its drawing thread, it marks its own column of the target.
class ColumnOverlay : public COverlay {
public:
    explicit ColumnOverlay(int column) : m_column(column) {}
    int CanDisplay() override { return 1; }
    void DrawDisplay(CDC* dc) override
    {
        dc->SetPixel(m_column, 0, RGB(255, 255, 255));
        ++draws;
    }
    void PostNcDestroy() override {}
    std::atomic<int> draws{0};

private:
    int m_column;
};

// A host display drawn over and over by a thread of its own, as the
// display thread draws it, while the test changes its overlays.
class OverlayListThreadsTest : public WiredDisplays {
protected:
    void SetUp() override
    {
        WiredDisplays::SetUp();
        ASSERT_TRUE(display.Create(info("B 1"), &variables.assigned, nullptr));
        drawer = std::thread([this] {
            while (!stop) {
                display.Draw(&canvas.dc);
                ++frames;
            }
        });
    }
    void TearDown() override
    {
        stop = true;
        if (drawer.joinable())
            drawer.join();
        WiredDisplays::TearDown();
    }
    // Waits until the drawing thread has drawn count more frames.
    bool framesPass(int count)
    {
        const int until = frames + count;
        const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
        while (frames < until) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    DisplayVariables variables;
    TestDisplay display;
    Canvas canvas{64, 1};
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread drawer;
};

} // namespace

TEST_F(OverlayListThreadsTest, OverlaysComeAndGoWhileTheDisplayIsDrawn)
{
    std::vector<std::unique_ptr<ColumnOverlay>> overlays;
    for (int round = 0; round < 20; ++round) {
        // Growing the list moves it; shrinking it from the front shifts it.
        for (int i = 0; i < 16; ++i) {
            overlays.push_back(std::make_unique<ColumnOverlay>(i));
            display.AddOverlay(overlays.back().get());
        }
        ASSERT_TRUE(framesPass(2));
        for (auto& overlay : overlays)
            display.RemoveOverlay(overlay.get());
        overlays.clear();
    }
    ASSERT_TRUE(framesPass(2));
}

TEST_F(OverlayListThreadsTest, ARemovedOverlayIsNeverDrawnAgain)
{
    ColumnOverlay kept(1);
    auto removed = std::make_unique<ColumnOverlay>(2);
    display.AddOverlay(&kept);
    display.AddOverlay(removed.get());
    ASSERT_TRUE(framesPass(3));
    ASSERT_GT(removed->draws.load(), 0);

    // A drawing in flight has ended when the removal returns: the count
    // stays and the overlay may go at once.
    display.RemoveOverlay(removed.get());
    const int drawn = removed->draws;
    const int keptBefore = kept.draws;
    ASSERT_TRUE(framesPass(3));
    EXPECT_EQ(removed->draws.load(), drawn);
    removed.reset();
    ASSERT_TRUE(framesPass(3));
    EXPECT_GT(kept.draws.load(), keptBefore);

    stop = true;
    drawer.join();
    display.RemoveOverlay(&kept);
    EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.dc.GetPixel(3, 0), RGB(0, 0, 0));
}
