/*
 * Takes 60 generated pictures through the whole path: writeVideo encodes and muxes them, probe
 * checks codec, size, rate and count, and decodeFrames brings them back for comparison by psnr.
 * Both container and codec pairs use the same pictures.
 */
#include "av/MediaTool.h"
#include "av/WriteVideo.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

// A moving colour pattern encoded, muxed and decoded again by FFmpeg's own
// tool comes back frame for frame, at the size and rate written.
TEST(RoundTripTest, EncodedFramesDecodeCloseToTheirSources)
{
    constexpr int width = 160, height = 120, count = 60;
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(mediatool::movingPattern(width, height, i));

    ScratchFolder folder;
    for (const auto& [name, codec] : {std::pair{"round.webm", "vp8"}, std::pair{"round.avi", "mpeg4"}}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromStdString((folder.path() / name).string());
        writeVideo(file, codec, frames, width, height);

        const auto info = mediatool::probe(file);
        EXPECT_EQ(info.at("codec_name"), codec);
        EXPECT_EQ(info.at("width"), QString::number(width));
        EXPECT_EQ(info.at("height"), QString::number(height));
        EXPECT_EQ(info.at("r_frame_rate"), "30/1");
        // Packets that came out only on flushing count too, so a lost tail shows here.
        EXPECT_EQ(info.at("nb_read_frames"), QString::number(count));

        const auto decoded = mediatool::decodeFrames(file, width, height);
        // The loop below indexes both lists together, so a different length must stop the test
        // first.
        ASSERT_EQ(decoded.size(), frames.size());
        // Both codecs are lossy, so frames are compared by closeness: 30 dB is an average error of
        // about 8 levels out of 255.
        for (int i = 0; i < count; ++i)
            EXPECT_GE(mediatool::psnr(decoded[i], frames[i]), 30.0) << "frame " << i;
    }
}
