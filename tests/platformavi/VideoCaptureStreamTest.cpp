#include "platform/capture/VideoCaptureError.h"
#include "platform/capture/VideoCaptureStream.h"
#include "platform/capture/VideoInputDevices.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::avi;

namespace {

// Keeps the first frame the capture thread hands over.
struct FirstFrame {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<unsigned char> data;
    int length = 0;
    int bits = 0;
    int calls = 0;

    VideoCaptureStream::FrameSink sink()
    {
        return [this](unsigned char* bytes, int count, int bitsPerPixel) {
            std::lock_guard lock(mutex);
            if (calls++ == 0) {
                data.assign(bytes, bytes + count);
                length = count;
                bits = bitsPerPixel;
            }
            arrived.notify_all();
        };
    }
    bool wait()
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, kvztest::kPatience, [this] { return calls > 0; });
    }
};

struct Bgr {
    int b, g, r;
};

Bgr pixelAt(const std::vector<unsigned char>& data, int stride, int x, int row)
{
    const std::size_t at = static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * 3;
    return {data[at], data[at + 1], data[at + 2]};
}

TEST(VideoCaptureStreamTest, FramesAreBottomUpRgb24AtTheNegotiatedSize)
{
    // Red below, blue in the top half of the picture; an odd width pads rows.
    VideoCaptureStream stream(
        {L"half", "lavfi", "color=c=red:size=30x20:rate=25,drawbox=x=0:y=0:w=30:h=10:color=blue:t=fill"});
    FirstFrame frame;
    stream.start(frame.sink());
    ASSERT_TRUE(frame.wait());
    stream.stop();
    EXPECT_EQ(stream.width(), 30);
    EXPECT_EQ(stream.height(), 20);
    const int stride = 92;
    EXPECT_EQ(frame.length, stride * 20);
    EXPECT_EQ(stream.frameBytes(), stride * 20);
    EXPECT_EQ(frame.bits, 24);
    const Bgr first = pixelAt(frame.data, stride, 3, 1);  // bottom of the picture
    const Bgr last = pixelAt(frame.data, stride, 29, 18); // top of the picture
    EXPECT_LT(first.b, 40);
    EXPECT_GT(first.r, 200);
    EXPECT_GT(last.b, 200);
    EXPECT_LT(last.r, 40);
}

TEST(VideoCaptureStreamTest, StopEndsTheDeliveriesAndStartCountsEachCapture)
{
    VideoCaptureStream stream(lavfiVideoDevice(L"pattern", "testsrc", 64, 48));
    const unsigned long before = VideoCaptureStream::startCount();
    FirstFrame frame;
    stream.start(frame.sink());
    stream.start(frame.sink()); // already running: nothing
    EXPECT_EQ(VideoCaptureStream::startCount(), before + 1);
    ASSERT_TRUE(frame.wait());
    EXPECT_TRUE(stream.running());
    stream.stop();
    EXPECT_FALSE(stream.running());
    int calls = 0;
    {
        std::lock_guard lock(frame.mutex);
        calls = frame.calls;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    std::lock_guard lock(frame.mutex);
    EXPECT_EQ(frame.calls, calls);
}

TEST(VideoCaptureStreamTest, DeviceThatDoesNotOpenThrowsAndLeavesNoThread)
{
    for (const VideoInputDevice& device : {VideoInputDevice{L"bad", "lavfi", "nosuchsource=size=8x8"},
                                           VideoInputDevice{L"gone", "video4linux2", "/nonexistent/video7"},
                                           VideoInputDevice{L"odd", "no-such-format", "x"}}) {
        VideoCaptureStream stream(device);
        EXPECT_THROW(stream.start([](unsigned char*, int, int) {}), VideoCaptureError) << device.url;
        EXPECT_FALSE(stream.running());
    }
}

TEST(VideoCaptureStreamTest, TestDevicesStandInForTheMachinesCameras)
{
    setTestVideoDevices({lavfiVideoDevice(L"One", "color=c=red", 32, 24), lavfiVideoDevice(L"Two", "testsrc", 16, 8)});
    const std::vector<VideoInputDevice> devices = videoInputDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, L"One");
    EXPECT_EQ(devices[0].url, "color=c=red:size=32x24:rate=25,realtime");
    EXPECT_EQ(devices[1].url, "testsrc=size=16x8:rate=25,realtime");
    setTestVideoDevices({});
    EXPECT_TRUE(videoInputDevices().empty());
    clearTestVideoDevices();
    // The machine's own list: this one may have cameras or none, but it reads.
    EXPECT_NO_THROW(videoInputDevices());
}

} // namespace
