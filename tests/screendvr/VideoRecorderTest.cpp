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

    size_t count()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }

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
    const QImage image = mediatool::movingPattern(64, 48, 0);
    const auto firstImage = std::chrono::steady_clock::now();
    ASSERT_TRUE(feedUntilFile(recorder.sink(), image, "grid.webm"));
    const auto fileThere = std::chrono::steady_clock::now();
    feed(recorder.sink(), image, 1000ms);
    recorder.stop();
    const auto stopped = std::chrono::steady_clock::now();
    const double recordedMs = std::chrono::duration<double, std::milli>(stopped - firstImage).count();
    const double fedMs = std::chrono::duration<double, std::milli>(stopped - fileThere).count();
    EXPECT_FALSE(workerRunning());

    const auto info = mediatool::probe(path("grid.webm"));
    EXPECT_EQ(info.at("codec_name"), "vp8");
    EXPECT_EQ(info.at("width"), "64");
    EXPECT_EQ(info.at("r_frame_rate"), "30/1");
    // Time base 1/30: every time is a whole number of frames. Ticks every
    // 33 ms: the frames lie on slots of the time between the first image and
    // the stop, one at most to a slot (a late tick skips slots, which only
    // thins them out), and span the time fed after the file was there.
    const auto times = mediatool::times(path("grid.webm"));
    ASSERT_GE(times.size(), 3u);
    EXPECT_LE(static_cast<double>(times.size()), recordedMs * 30.0 / 1000.0 + 1.0);
    for (double ms : times) {
        const double frames = ms * 30.0 / 1000.0;
        EXPECT_NEAR(frames, std::round(frames), 0.05) << ms;
    }
    // Ticks at another interval would stretch or squeeze the span (a slot of
    // 1/30 s on a 33-ms grid runs 1 % ahead of the clock); the last tick may
    // come a while before the stop.
    EXPECT_GE(times.back() - times.front(), 0.7 * fedMs) << fedMs << " ms fed";
    EXPECT_LE(times.back() - times.front(), recordedMs * 1.02) << recordedMs << " ms recorded";
}

TEST_F(VideoRecorderTest, SlowProducerImagesRepeatAboutThreeTimes)
{
    VideoRecorder recorder;
    recorder.start(options(path("slow.webm")));
    const auto sink = recorder.sink();
    const int images = 12;
    const auto image = [](int i) { return mediatool::solid(64, 48, QColor::fromHsv(i * 30, 255, 255).rgb()); };
    // The file opens with the first image; then each is handed over 100 ms
    // after the one before, or later where a busy machine oversleeps.
    ASSERT_TRUE(feedUntilFile(sink, image(0), "slow.webm"));
    std::vector<double> handed;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < images; ++i) {
        sink(image(i));
        handed.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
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
    // A very late tick may skip an image.
    ASSERT_GE(starts.size(), static_cast<size_t>(images - 4));
    ASSERT_LE(starts.size(), static_cast<size_t>(images));
    // Each image held for 100 ms (or as long as it was held) fills about
    // three slots of 1/30 s.
    const auto medianSlots = [](const std::vector<double>& at) {
        std::vector<double> gaps;
        for (size_t i = 1; i < at.size(); ++i)
            gaps.push_back((at[i] - at[i - 1]) * 30.0 / 1000.0);
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        return gaps[gaps.size() / 2];
    };
    const double held = medianSlots(handed);
    EXPECT_NEAR(medianSlots(starts), held, 1.0) << "images handed over " << held << " slots apart";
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
    ASSERT_TRUE(feedUntilFile(recorder.sink(), mediatool::movingPattern(64, 48, 0), "first.webm"));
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
    ASSERT_TRUE(feedUntil(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), [&] { return reports.count() > 0; }));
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
    ASSERT_TRUE(feedUntilFile(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), "after.webm"));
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
    ASSERT_TRUE(feedUntil(recorder.sink(), mediatool::solid(64, 48, 0xff00ff00), [&] { return reports.count() > 0; }));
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
        ASSERT_TRUE(feedUntilFile(recorder.sink(), mediatool::movingPattern(64, 48, 0), name));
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
        ASSERT_TRUE(feedUntilFile(sink, mediatool::movingPattern(64, 48, 0), "destroyed.mp4"));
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
    ASSERT_TRUE(feedUntilFile(moved.sink(), mediatool::movingPattern(64, 48, 0), "moved.webm"));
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
