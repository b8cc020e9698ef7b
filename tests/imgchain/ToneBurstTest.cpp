/*
 * Checks a generated tone and its blocking playback on an in-memory device whose playing position
 * the test advances by hand. generateSignal yields samples only after init, and the caller frees
 * the buffer it hands out.
 */
#include "imgchain/Audio.h"
#include "InstalledSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

TEST(ToneBurst, FortyMillisecondsOfWhichTwentyCarryA100HzTone)
{
    InstalledSink installed;
    WaveOutMemorySink& sink = installed.sink;
    Audio audio;
    char* buffer = nullptr;
    EXPECT_EQ(0u, audio.generateSignal(buffer));
    EXPECT_EQ(nullptr, buffer);
    ASSERT_TRUE(audio.init(44100, 16, 1));
    ASSERT_EQ(1764u, audio.generateSignal(buffer));
    ASSERT_EQ(1764u, audio.generateSignal(buffer)); // the old buffer is replaced
    std::int16_t s[1764];
    std::memcpy(s, buffer, sizeof s);
    for (int i = 0; i < 1764; ++i) {
        const double t = i * 1000.0 / 44100.0;
        if (i <= 882)
            EXPECT_EQ(std::int16_t(std::sin(t * 628.31853 / 1000) * 32767), s[i]) << i;
        else
            EXPECT_EQ(0, s[i]) << i;
    }
    // Sample 110 lies at 2.494 ms, just before the crest, so 32766.8 is cut to 32766.
    EXPECT_EQ(32766, s[110]); // the crest at 2.5 ms

    // writeAudioBlock returns only once the device has played the block.
    std::atomic<bool> returned{false};
    std::thread player([&] {
        audio.writeAudioBlock(buffer, 1764 * 2);
        returned = true;
    });
    // The device must hold the block before any frames are advanced, so the test waits for the
    // player thread to queue it.
    while (!sink.device() || sink.device()->blocksWritten() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_FALSE(returned);
    sink.device()->advanceFrames(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned);
    // 1000 + 764 frames complete the 1764 of the block.
    sink.device()->advanceFrames(764);
    player.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(1764u * 2, sink.device()->played().size());
    audio.close();
    EXPECT_EQ(nullptr, sink.device());
    delete[] buffer;
}
