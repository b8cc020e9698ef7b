#include "RecorderFixture.h"

#include <QColor>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using kvz::VideoRecorder;

namespace {

class VideoRecorderTest : public RecorderFixture
{
};

// Collects what the error handler is told, from the worker thread.
struct Reports
{
    std::mutex mutex;
    std::vector<QString> texts;

    std::function<void(const QString&)> handler()
    {
        return [this](const QString& text) {
            const std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(text);
        };
    }
};

} // namespace

TEST_F(VideoRecorderTest, FramesLieOnTheGridOfTheRate)
{
    VideoRecorder recorder;
    recorder.start(options(path("grid.webm")));
    EXPECT_TRUE(waitForWorker(true));
    feed(recorder.sink(), mediatool::movingPattern(64, 48, 0), 1000ms);
    recorder.stop();
    EXPECT_FALSE(workerRunning());

    const auto info = mediatool::probe(path("grid.webm"));
    EXPECT_EQ(info.at("codec_name"), "vp8");
    EXPECT_EQ(info.at("width"), "64");
    EXPECT_EQ(info.at("r_frame_rate"), "30/1");
    // Time base 1/30: every time is a whole number of frames. Ticks every
    // 33 ms: the times span the second fed, whatever ticks came late.
    const auto times = mediatool::times(path("grid.webm"));
    ASSERT_GE(times.size(), 5u);
    EXPECT_LE(times.size(), 33u);
    for (double ms : times) {
        const double frames = ms * 30.0 / 1000.0;
        EXPECT_NEAR(frames, std::round(frames), 0.05) << ms;
    }
    // (A loaded machine opens the file late and skips slots, which only
    // shortens the span; ticks at another interval would stretch or squeeze it.)
    EXPECT_GE(times.back() - times.front(), 500.0);
    EXPECT_LE(times.back() - times.front(), 1100.0);
}

TEST_F(VideoRecorderTest, SlowProducerImagesRepeatAboutThreeTimes)
{
    VideoRecorder recorder;
    recorder.start(options(path("slow.webm")));
    const auto sink = recorder.sink();
    const int images = 12;
    for (int i = 0; i < images; ++i) {
        sink(mediatool::solid(64, 48, QColor::fromHsv(i * 30, 255, 255).rgb()));
        std::this_thread::sleep_for(100ms);
    }
    recorder.stop();

    const auto frames = mediatool::decodeFrames(path("slow.webm"), 64, 48);
    const auto times = mediatool::times(path("slow.webm"), "frame");
    ASSERT_EQ(frames.size(), times.size());
    // Where each image begins in the file, by hue.
    std::vector<double> starts;
    int lastHue = -1000;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int hue = QColor(frames[i].pixel(32, 24)).hsvHue();
        if (std::abs(hue - lastHue) > 12)
            starts.push_back(times[i]);
        lastHue = hue;
    }
    // A loaded machine may open the file after the first images came, or
    // skip one when a tick is very late.
    ASSERT_GE(starts.size(), static_cast<size_t>(images - 4));
    ASSERT_LE(starts.size(), static_cast<size_t>(images));
    // Each image held for 100 ms fills about three slots of 1/30 s.
    std::vector<double> slotsPerImage;
    for (size_t i = 1; i < starts.size(); ++i)
        slotsPerImage.push_back((starts[i] - starts[i - 1]) * 30.0 / 1000.0);
    std::nth_element(slotsPerImage.begin(), slotsPerImage.begin() + slotsPerImage.size() / 2, slotsPerImage.end());
    EXPECT_NEAR(slotsPerImage[slotsPerImage.size() / 2], 3.0, 1.0);
}

TEST_F(VideoRecorderTest, StopBeforeAnyImageLeavesNoFile)
{
    VideoRecorder recorder;
    const auto sink = recorder.sink();
    sink(mediatool::solid(64, 48, 0xff0000ff)); // before start: not recorded
    recorder.start(options(path("none.webm")));
    std::this_thread::sleep_for(100ms);
    recorder.stop();
    EXPECT_FALSE(exists("none.webm"));
    EXPECT_FALSE(workerRunning());
}

TEST_F(VideoRecorderTest, StartWhileRecordingKeepsTheRunningRecording)
{
    VideoRecorder recorder;
    recorder.start(options(path("first.webm")));
    feed(recorder.sink(), mediatool::movingPattern(64, 48, 0), 200ms);
    recorder.start(options(path("second.webm")));
    feed(recorder.sink(), mediatool::movingPattern(64, 48, 1), 200ms);
    recorder.stop();
    EXPECT_FALSE(exists("second.webm"));
    EXPECT_FALSE(mediatool::times(path("first.webm")).empty());
}

TEST_F(VideoRecorderTest, EncoderThatCannotOpenIsReportedAndBlocksStartUntilStop)
{
    Reports reports;
    VideoRecorder recorder;
    auto refused = options(path("refused.mpg"), "mpeg1video", 7);
    refused.onError = reports.handler();
    recorder.start(refused);
    feed(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), 400ms);
    ASSERT_TRUE(waitForWorker(false));
    {
        const std::lock_guard<std::mutex> lock(reports.mutex);
        ASSERT_EQ(reports.texts.size(), 1u);
        EXPECT_EQ(reports.texts[0], "failed to create encoder: invalid codec parameters");
    }
    EXPECT_FALSE(exists("refused.mpg"));

    // The ended worker is not joined yet: start is ignored until stop.
    recorder.start(options(path("ignored.webm")));
    feed(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), 200ms);
    EXPECT_FALSE(exists("ignored.webm"));
    recorder.stop();

    recorder.start(options(path("after.webm")));
    feed(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), 200ms);
    recorder.stop();
    EXPECT_EQ(mediatool::probe(path("after.webm"))["codec_name"], "vp8");
}

TEST_F(VideoRecorderTest, MuxerThatCannotOpenIsReported)
{
    Reports reports;
    VideoRecorder recorder;
    auto missing = options(path("missing/clip.webm"));
    missing.onError = reports.handler();
    recorder.start(missing);
    feed(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), 200ms);
    ASSERT_TRUE(waitForWorker(false));
    recorder.stop();
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0], "failed to open the muxer: could not open URL");
}

TEST_F(VideoRecorderTest, EachStartMakesANewFile)
{
    VideoRecorder recorder;
    for (const char* name : {"one.webm", "two.webm"}) {
        recorder.start(options(path(name)));
        feed(recorder.sink(), mediatool::movingPattern(64, 48, 0), 300ms);
        recorder.stop();
        const auto times = mediatool::times(path(name));
        ASSERT_FALSE(times.empty()) << name;
        // A new recording starts its times again.
        EXPECT_LE(times.front(), 0.0) << name;
    }
}

TEST_F(VideoRecorderTest, DestructionFinishesTheFileAndLeavesTheSinkHarmless)
{
    VideoRecorder::Sink sink;
    {
        VideoRecorder recorder;
        recorder.start(options(path("destroyed.mp4"), "mpeg4"));
        sink = recorder.sink();
        feed(sink, mediatool::movingPattern(64, 48, 0), 300ms);
    }
    EXPECT_FALSE(workerRunning());
    sink(mediatool::movingPattern(64, 48, 1));
    // An MP4 file is readable only with its trailer.
    EXPECT_EQ(mediatool::probe(path("destroyed.mp4"))["codec_name"], "mpeg4");
    EXPECT_FALSE(mediatool::times(path("destroyed.mp4")).empty());
}

TEST_F(VideoRecorderTest, MovedRecorderKeepsRecording)
{
    VideoRecorder recorder;
    recorder.start(options(path("moved.webm")));
    VideoRecorder moved(std::move(recorder));
    feed(moved.sink(), mediatool::movingPattern(64, 48, 0), 200ms);
    VideoRecorder assigned;
    assigned = std::move(moved);
    assigned.stop();
    EXPECT_FALSE(mediatool::times(path("moved.webm")).empty());
}

TEST_F(VideoRecorderTest, RatesOutsideOneToThousandAreRefused)
{
    VideoRecorder recorder;
    for (int fps : {0, -5, 1001})
        EXPECT_THROW(recorder.start(options(path("rate.webm"), "vp8", fps)), std::invalid_argument) << fps;
    EXPECT_FALSE(workerRunning());
    recorder.stop();
    EXPECT_FALSE(exists("rate.webm"));
}
