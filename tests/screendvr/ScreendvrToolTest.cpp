#include "RecorderFixture.h"
#include "ScreenFixture.h"
#include "screendvr/ScreendvrTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The recorder creates its file with the first picture it encodes: a test
// records until the file is there, however long a busy machine takes to grab
// and encode that picture.
class ScreendvrToolTest : public RecorderFixture
{
protected:
    PatternScreen m_screen;
};

} // namespace

TEST_F(ScreendvrToolTest, DefaultsRecordScreenZeroWithVp8)
{
    ScreendvrTool tool;
    tool.setFileName(path("screen.webm"));
    EXPECT_EQ(tool.fileName(), path("screen.webm"));
    ASSERT_TRUE(tool.record(true));
    ASSERT_TRUE(runEventsUntil([&] { return exists("screen.webm"); }));
    EXPECT_TRUE(tool.record(false));
    EXPECT_FALSE(workerRunning());

    const auto info = mediatool::probe(path("screen.webm"));
    const QSize size = QGuiApplication::screens().at(0)->size();
    EXPECT_EQ(info.at("codec_name"), "vp8");
    EXPECT_EQ(info.at("width"), QString::number(size.width()));
    EXPECT_EQ(info.at("height"), QString::number(size.height()));
    EXPECT_EQ(info.at("r_frame_rate"), "30/1");
}

TEST_F(ScreendvrToolTest, SettingsThatCannotRecordAreRefused)
{
    ScreendvrTool tool;
    EXPECT_FALSE(tool.record(true)) << "no file name";
    tool.setFileName(path("refused.webm"));
    for (const char* codec : {"VP8", "no-such-codec"}) {
        tool.setCodec(codec);
        EXPECT_FALSE(tool.record(true)) << codec;
    }
    tool.setCodec("vp8");
    const struct {
        int videoFps;
        int grabbingFps;
    } rates[] = {{0, 10}, {1001, 10}, {-30, 10}, {30, 0}, {30, -1}};
    for (const auto& row : rates) {
        tool.setVideoFps(row.videoFps);
        tool.setGrabbingFps(row.grabbingFps);
        EXPECT_FALSE(tool.record(true)) << row.videoFps << " " << row.grabbingFps;
    }
    EXPECT_FALSE(workerRunning());
    runEventsFor(200);
    EXPECT_TRUE(tool.record(false)) << "stop without a recording";
    EXPECT_FALSE(exists("refused.webm"));
}

TEST_F(ScreendvrToolTest, SecondStartKeepsTheFirstRecording)
{
    ScreendvrTool tool;
    tool.setFileName(path("first.webm"));
    ASSERT_TRUE(tool.record(true));
    tool.setFileName(path("second.webm"));
    EXPECT_TRUE(tool.record(true));
    ASSERT_TRUE(runEventsUntil([&] { return exists("first.webm") || exists("second.webm"); }));
    EXPECT_TRUE(tool.record(false));
    EXPECT_FALSE(exists("second.webm"));
    EXPECT_EQ(mediatool::probe(path("first.webm"))["codec_name"], "vp8");
}

TEST_F(ScreendvrToolTest, DestroyingTheToolFinishesTheFile)
{
    {
        auto tool = std::make_unique<ScreendvrTool>();
        tool->setFileName(path("destroyed.mp4"));
        tool->setCodec("mpeg4");
        tool->setVideoFps(10);
        tool->setGrabbingFps(20);
        ASSERT_TRUE(tool->record(true));
        ASSERT_TRUE(runEventsUntil([&] { return exists("destroyed.mp4"); }));
    }
    EXPECT_FALSE(workerRunning());
    // An MP4 file is readable only with its trailer.
    auto info = mediatool::probe(path("destroyed.mp4"));
    EXPECT_EQ(info["codec_name"], "mpeg4");
    EXPECT_FALSE(mediatool::times(path("destroyed.mp4")).empty());
}

TEST_F(ScreendvrToolTest, EncodersAreSortedByCodecName)
{
    ScreendvrTool tool;
    const auto& encoders = tool.encoders();
    ASSERT_EQ(encoders.size(), kvz::av::video::EncoderId::list().size());
    EXPECT_TRUE(std::is_sorted(encoders.begin(), encoders.end(),
                               [](const auto& a, const auto& b) { return a.codecName() < b.codecName(); }));
}
