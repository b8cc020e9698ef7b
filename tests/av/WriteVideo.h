/*
 * Builds encoders at 30 frames per second in yuv420p and turns a list of pictures into a finished
 * file. Both functions report through GoogleTest, and a failed ASSERT leaves only writeVideo, so
 * callers still check the file they get.
 */
#pragma once

// Encodes pictures and muxes them into a file, the way the recorder does.

#include "av/Encoder.h"
#include "av/Muxer.h"

#include <gtest/gtest.h>

#include <vector>

inline kvz::av::video::Encoder makeEncoder(const QString& codecName, int width, int height, int bitRate = 2000000,
                                           const kvz::av::Options& options = {})
{
    using namespace kvz::av::video;
    const auto id = EncoderId::fromCodecName(codecName);
    // Only EXPECT works here, since ASSERT needs a function that returns void.
    EXPECT_TRUE(id) << codecName.toStdString();
    auto made = Encoder::make(*id, {1, 30}, width, height, *PixelFormat::make("yuv420p"), bitRate, boost::none,
                              options);
    EXPECT_TRUE(made.isRight()) << codecName.toStdString();
    return std::move(made.right());
}

// Frame i gets presentation time i; the encoder is flushed and the file finished.
inline void writeVideo(const QString& file, const QString& codecName, const std::vector<QImage>& frames, int width,
                       int height)
{
    auto encoder = makeEncoder(codecName, width, height);
    kvz::av::Muxer muxer;
    const auto stream = muxer.open(QUrl::fromLocalFile(file), {}, encoder);
    ASSERT_TRUE(stream.isRight()) << stream.left().message();
    qint64 pts = 0;
    for (const QImage& frame : frames) {
        auto packet = encoder.encode(frame, pts++);
        if (packet.isRight()) {
            ASSERT_FALSE(muxer.write(stream.right(), std::move(packet.right())));
        } else {
            // The encoder kept the picture, and its packet comes out of a later call.
            ASSERT_EQ(packet.left().kind(), kvz::av::Error::MoreDataNeeded);
        }
    }
    // Null images draw out the held packets one by one until a left result. This must come before
    // close, or the last pictures of a delaying encoder would be missing.
    for (;;) {
        auto packet = encoder.encode(QImage(), pts++);
        if (packet.isLeft())
            break;
        ASSERT_FALSE(muxer.write(stream.right(), std::move(packet.right())));
    }
    ASSERT_FALSE(muxer.close());
}
