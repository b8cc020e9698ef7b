#include "LumboFixture.h"
#include "PointTarget.h"

#include "lumbo/CDisplayBX.h"
#include "sysutil/SyntheticProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

using namespace lumbo_test;

namespace {

constexpr int kRounds = 16;

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{256, 256}, {160, 120}};

// Processes the fetched frame over and over until stopped.
class ProcessingThread {
public:
    explicit ProcessingThread(lumbo::CDisplay& display)
        : m_thread([this, &display] {
              while (!m_stop) {
                  if (display.Process())
                      ++processed;
                  // Lets the other thread at the display's lock: a yield alone
                  // can starve it for a long time on a busy machine.
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
          })
    {
    }
    ~ProcessingThread()
    {
        m_stop = true;
        m_thread.join();
    }
    // Waits for the next image to be finished after this call.
    void waitForNext() const
    {
        const int seen = processed;
        while (processed < seen + 2)
            std::this_thread::yield();
    }

    std::atomic<int> processed{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class ThreadedDisplayTest : public LumboTest {
protected:
    void SetUp() override
    {
        ModeVariables& modes = installModes();
        modes.set("b-depth", 20);
        modes.set("zoom user", 100);
    }
};

} // namespace

TEST_F(ThreadedDisplayTest, ImagesCopiedWhileResizingAreWhole)
{
    PointTarget target;
    ASSERT_TRUE(target.display.SetDimensions(kSizes[0].width, kSizes[0].height));
    const std::vector<unsigned char> data = target.frame(63, 128);
    CineRing ring(2, static_cast<unsigned>(data.size()));
    ring.write(data, 1);
    target.display.AddCineBlock(&ring.block);
    ASSERT_TRUE(target.display.FetchFrames());

    // The image each size gives, processed alone.
    std::map<int, std::vector<std::uint32_t>> expected;
    for (const Size& size : kSizes) {
        ASSERT_TRUE(target.display.SetDimensions(size.width, size.height));
        ASSERT_TRUE(target.display.Process());
        std::vector<std::uint32_t> image(std::size_t(size.width) * size.height);
        std::uint32_t* out = image.data();
        ASSERT_TRUE(target.display.GetImage(&out));
        expected[size.width] = image;
    }

    ProcessingThread processing(target.display);
    std::vector<std::uint32_t> copy(std::size_t(kSizes[0].width) * kSizes[0].height);
    int whole = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Size& size = kSizes[round % 2];
        ASSERT_TRUE(target.display.SetDimensions(size.width, size.height));
        processing.waitForNext();
        std::uint32_t* out = copy.data();
        ASSERT_TRUE(target.display.GetImage(&out));
        const std::vector<std::uint32_t>& want = expected[size.width];
        if (std::equal(want.begin(), want.end(), copy.begin()))
            ++whole;
    }
    EXPECT_EQ(whole, kRounds);
}

namespace {

// Checks, inside every processing step, that the compound record was made
// for the size the processor has.
class CheckedBX : public lumbo::CDisplayBX {
public:
    std::map<int, UPoint> micronsForWidth;
    std::atomic<int> inconsistent{0};

protected:
    bool ProcessFrame(const std::uint8_t*, int) override
    {
        int width = 0, height = 0;
        GetProcessor().GetImageDimensions(width, height);
        prmsScanConvertBxIq sc;
        GetProcessor().GetScParamsBxIq(sc);
        const auto found = micronsForWidth.find(width);
        if (found != micronsForWidth.end() && !(found->second == sc.m_microns))
            ++inconsistent;
        return true;
    }
};

} // namespace

TEST_F(ThreadedDisplayTest, CompoundResizeIsNeverSeenHalfDone)
{
    Variables vars({{"B Image Rect", "rectangle"}});
    vars.set("B Image Rect", URect(0, 0, 128, 200));
    const KvzProbe probe = probeOf(0, 128, 400, 40000);
    CheckedBX display;
    display.Initialize(DisplayInfo(), &probe, &vars.assigned);
    for (const Size& size : kSizes) {
        ASSERT_TRUE(display.SetDimensions(size.width, size.height));
        int x = 0, y = 0;
        display.GetMicronsPerPixel(&x, &y);
        display.micronsForWidth[size.width] = UPoint(x, y);
    }
    ASSERT_FALSE(display.micronsForWidth[kSizes[0].width] == display.micronsForWidth[kSizes[1].width]);

    CineRing ring;
    ring.write(1);
    display.AddCineBlock(&ring.block);
    ASSERT_TRUE(display.FetchFrames());
    {
        ProcessingThread processing(display);
        for (int round = 0; round < 2 * kRounds; ++round)
            ASSERT_TRUE(display.SetDimensions(kSizes[round % 2].width, kSizes[round % 2].height));
        processing.waitForNext();
    }
    EXPECT_EQ(display.inconsistent, 0);
}
