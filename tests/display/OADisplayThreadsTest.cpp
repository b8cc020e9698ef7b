#include "CollectionFixture.h"
#include "OADisplayFixture.h"
#include "Eventually.h"

#include <QImage>

#include <atomic>

namespace {

using namespace display_test;
using namespace std::chrono_literals;

// A six-pane display made by the collection from its layout, its threads
// running, B frames written as the acquisition writes them and laser frames
// sent by the simulated controller from its own thread at the same time.
class OADisplayThreadsTest : public CollectionTest {
protected:
    void SetUp() override
    {
        link = COALinkSimulated::instance();
        link->resetSimulation();
        CollectionTest::SetUp();
        LayoutEntry entry{"OA 1", "Hex OA"};
        entry.rect = CRect(0, 0, 3 * kWidth, 2 * kHeight);
        initialize({entry});
    }
    void TearDown() override
    {
        link->waitIdle();
        CollectionTest::TearDown();
        link->resetSimulation();
    }

    COALinkSimulated* link = nullptr;
};

} // namespace

TEST_F(OADisplayThreadsTest, LaserFramesFromTheControllerThreadAreShownWhileBFramesFlow)
{
    CountingListener counting;
    IDisplayCollection::AddFrameListener(&counting);
    ASSERT_TRUE(create());
    auto* hex = dynamic_cast<CDisplayBOAHexSplit*>(collection->GetAt(0));
    ASSERT_NE(hex, nullptr);
    hex->Update(true);
    attachRings();
    std::atomic<int> shown{0};
    auto connection = hex->ListenToLaserStatusSignal([&](oaImageInfo) { ++shown; });

    constexpr int kFrames = 20;
    for (short id = 1; id <= kFrames; ++id) {
        link->sendFrame(laserFrame(kWidth, kHeight, 32, 0x0010, id));
        link->sendFrame(laserFrame(kWidth, kHeight, 8, 0x0101, id));
        acquire(id);
        std::this_thread::sleep_for(2ms);
    }
    link->waitIdle();
    const auto end = std::chrono::steady_clock::now() + kvztest::kPatience;
    while (shown < kFrames && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(shown, kFrames);
    // The B frames pass through the processing thread, not the laser's.
    EXPECT_TRUE(counting.waitFor(1));
    const std::uint64_t passes = collection->GetDrawPassCount();
    acquire(kFrames + 1);
    ASSERT_TRUE(waitForDraws(passes + 1));

    std::lock_guard lock(hex->bufferMutex());
    const QImage& window = hex->backBuffer();
    ASSERT_EQ(window.size(), QSize(3 * kWidth, 2 * kHeight));
    // Pane 1 shows the combined image, opaque everywhere; pane 2 the short
    // wavelength's grey rows, both turned upside down.
    EXPECT_TRUE(shows(RGB(qRed(window.pixel(kWidth, 0)), qGreen(window.pixel(kWidth, 0)), qBlue(window.pixel(kWidth, 0))),
                      combinedColour(kHeight - 1)));
    EXPECT_EQ(qGray(window.pixel(2 * kWidth + 5, kHeight - 1)), 0);
    EXPECT_EQ(qGray(window.pixel(2 * kWidth + 5, 0)), kHeight - 1);
    IDisplayCollection::RemoveFrameListener(&counting);
}
