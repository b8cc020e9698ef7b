/*
 * Feeds stereo 16-bit frames, one per pulse, to the Doppler sound output and checks the blocks
 * that reach the sound device. Frames are staged, resampled to 44.1 kHz and sent as a block once
 * enough have gathered; the blocks are used in turn, and one that is still queued can't be
 * refilled. The calls go in the order init(), SetPRF(), then one write per frame. Most tests use
 * an installed sink that plays on request, while the last one captures what reaches ALSA.
 */
#include "imgchain/DopplerAudio.h"
#include "platform/AlsaFileCapture.h"
#include "platform/CapturedStdout.h"
#include "InstalledSink.h"
#include "sysutil/HeapHooks.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// A frame is one 16-bit sample for each channel, four bytes in all, which is the size the writer
// takes.
bool writeFrame(DopplerAudio& audio, std::int16_t a, std::int16_t b)
{
    const std::int16_t frame[2] = {a, b};
    return audio.writeAudio(reinterpret_cast<const char*>(frame), 4);
}

// The packed volume has the left channel in its low 16 bits and the right channel in its high 16
// bits. It stays 0 if the query writes nothing.
std::uint32_t volumeOf(const DopplerAudio& audio)
{
    std::uint32_t v = 0;
    waveOutGetVolume(audio.device(), &v);
    return v;
}

} // namespace

TEST(DopplerSoundDriver, FirstBlockAtPrf4410HoldsTheInterpolatedFrames)
{
    InstalledSink installed;
    // Blocks of 800 bytes hold 200 stereo frames, and there are 50 of them.
    DopplerAudio audio(800, 50);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    // At this rate one input frame spans exactly ten output frames, 44100 / 4410.
    audio.SetPRF(4410);
    auto* device = installed.sink.device();
    ASSERT_NE(nullptr, device);
    // A ramp: frame k holds (100 k, -100 k), so output frame j is (10 j, -10 j).
    for (int k = 0; k < 17; ++k)
        ASSERT_TRUE(writeFrame(audio, std::int16_t(100 * k), std::int16_t(-100 * k)));
    // Seventeen frames enclose only sixteen intervals, or 160 output frames, which is too few for
    // a block. The eighteenth completes it.
    EXPECT_EQ(0, device->blocksWritten());
    ASSERT_TRUE(writeFrame(audio, 1700, -1700));
    ASSERT_EQ(1, device->blocksWritten());
    // 171 output frames of four bytes: seventeen intervals of ten, plus the first frame itself.
    EXPECT_EQ(684u, audio.headers()[0].bufferLength);
    EXPECT_EQ(1, audio.currentBlock());

    // Full volume, so the sink keeps the samples as sent.
    ASSERT_TRUE(audio.setVolume(100, 100));
    device->playAll();
    const std::vector<std::int16_t> out = device->playedSamples();
    ASSERT_EQ(342u, out.size());
    for (int j = 0; j < 171; ++j) {
        EXPECT_NEAR(10 * j, out[2 * j], 1) << j;
        EXPECT_NEAR(-10 * j, out[2 * j + 1], 1) << j;
    }
}

TEST(DopplerSoundDriver, RefusesFramesThatDoNotFitAndVolumesAbove100)
{
    InstalledSink installed;
    DopplerAudio audio(800, 50);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    audio.SetPRF(4410);
    const char frame[4] = {};
    // Half a frame, two frames and more than a whole block are all refused; a write carries
    // exactly one frame.
    EXPECT_FALSE(audio.writeAudio(frame, 2));
    EXPECT_FALSE(audio.writeAudio(frame, 8));
    EXPECT_FALSE(audio.writeAudio(frame, 801));

    // 50 percent of 65535 is 32767.5, cut to 0x7FFF for both channels.
    EXPECT_EQ(0x7FFF7FFFu, volumeOf(audio)); // init's 50 %
    EXPECT_FALSE(audio.setVolume(101, 0));
    // A refused volume leaves the old one in force, for the valid channel too.
    EXPECT_EQ(0x7FFF7FFFu, volumeOf(audio));
    EXPECT_TRUE(audio.setVolume(100, 0));
    EXPECT_EQ(0x0000FFFFu, volumeOf(audio));
    EXPECT_TRUE(audio.setVolume(0, 100));
    EXPECT_EQ(0xFFFF0000u, volumeOf(audio));
}

TEST(DopplerSoundDriver, FrameForAStillQueuedBlockIsDropped)
{
    InstalledSink installed;
    // With only two blocks the ring is full as soon as both have been sent.
    DopplerAudio audio(800, 2);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    audio.SetPRF(4410);
    auto* device = installed.sink.device();
    // Two blocks out, neither played: block 0 is still queued.
    int written = 0;
    // The limit of 100 frames ends the loop if no block ever goes out.
    while (device->blocksWritten() < 2 && written < 100) {
        ASSERT_TRUE(writeFrame(audio, std::int16_t(written), 0));
        ++written;
    }
    ASSERT_EQ(2, device->blocksWritten());
    // Forty frames would be enough for two more blocks. A dropped frame still counts as a
    // successful write, so only the block count shows the drop.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(writeFrame(audio, 1, 1));
    EXPECT_EQ(2, device->blocksWritten());

    // Once block 0 has played, frames are staged again and a block follows.
    device->advanceFrames(171);
    EXPECT_EQ(1, device->queuedBlocks());
    for (int i = 0; i < 17; ++i)
        writeFrame(audio, 1, 1);
    EXPECT_EQ(3, device->blocksWritten());
}

TEST(DopplerSoundDriver, WithoutBlocksNothingIsWritten)
{
    InstalledSink installed;
    std::string errors;
    std::unique_ptr<DopplerAudio> audio;
    {
        // The hooks act only within this scope, so the calls after it get memory as usual.
        HeapHooks hooks(100);
        errors = capturedStderr([&] { audio = std::make_unique<DopplerAudio>(800, 50); });
    }
    EXPECT_EQ("Memory allocation error\n", errors);
    EXPECT_EQ(nullptr, audio->headers());
    // Opening the device works without blocks; it is the write that must notice they are missing.
    ASSERT_TRUE(audio->init(44100, 16, 2, nullptr, nullptr));
    audio->SetPRF(4410);
    EXPECT_FALSE(writeFrame(*audio, 1, 1));
}

TEST(DopplerSoundDriver, InitFailuresAreReportedOnStandardErrorAndAMissingDeviceInTheLog)
{
    InstalledSink installed;
    DopplerAudio audio(800, 50);
    // Error 32 in the text is the wave API's code for an unsupported format, caused here by 24
    // bits per sample.
    bool ok = true;
    EXPECT_EQ("DopplerAudio::init() unsupported waveform-audio format! Error32 playRate 44100Hz # of channels 2 "
              "# of bits per sample 24\n",
              capturedStderr([&] { ok = audio.init(22050, 24, 2, nullptr, nullptr); }));
    EXPECT_FALSE(ok);
    // A missing device goes to the log alone.
    installed.sink.failNextOpen(MMSYSERR_NODRIVER);
    std::string said;
    const std::vector<std::wstring> logged = LogLineCapture::during(
        [&] { said = capturedStderr([&] { ok = audio.init(44100, 16, 2, nullptr, nullptr); }); });
    EXPECT_EQ("", said);
    EXPECT_EQ(1u, linesWith(logged, L"Doppler sound: no sound device was found (error 0x6); the Doppler stays "
                                    L"silent").size());
    EXPECT_FALSE(ok);
    EXPECT_EQ(nullptr, audio.device());
    // With a rate set, the missing device is the remaining reason for the write to fail.
    audio.SetPRF(4410);
    EXPECT_EQ("writeAudio() had NULL handle\n", capturedStderr([&] { ok = writeFrame(audio, 1, 1); }));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(audio.setVolume(50, 50));
}

TEST(DopplerSoundDriver, RatesOutsideTheResamplerStayInsideTheBuffers)
{
    InstalledSink installed(true);
    DopplerAudio audio(800, 4);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    auto* device = installed.sink.device();

    // No rate (or a negative one): frames are dropped, not staged.
    for (int prf : {0, -5}) {
        audio.SetPRF(prf);
        EXPECT_FALSE(writeFrame(audio, 1, 1));
    }
    EXPECT_EQ(0, device->blocksWritten());

    // Far above 51.6 kHz the staging buffer fills first: a block goes out
    // when it is full, every 200 frames.
    audio.SetPRF(200000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(writeFrame(audio, std::int16_t(i), 0));
    // A thousand frames make five blocks of 200. There are only four blocks, so the fifth needs
    // block 0 to be free again.
    EXPECT_EQ(5, device->blocksWritten());
}

TEST(DopplerSoundDriver, CallbackHearsEveryPlayedBlock)
{
    InstalledSink installed;
    DopplerAudio audio(800, 50);
    // Static because a lambda without captures can still reach it, and only such a lambda converts
    // to a plain function pointer. It is reset below in case the test runs more than once in a
    // process.
    static int done = 0;
    done = 0;
    WaveOutCallback callback = [](HWAVEOUT, unsigned message, std::uintptr_t instance, std::uintptr_t,
                                  std::uintptr_t) {
        // The instance value given to init() must come back with the message; messages other than
        // a finished block are not counted.
        if (message == WOM_DONE && instance == 7)
            ++done;
    };
    // The call takes the callback as an untyped pointer; through an integer,
    // as the standard allows for function pointers.
    void* untyped = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(callback));
    ASSERT_TRUE(audio.init(44100, 16, 2, untyped, reinterpret_cast<void*>(7)));
    audio.SetPRF(4410);
    // The first block needs 18 frames and the next one 17, as the last frame of one block also
    // begins the next interval.
    for (int i = 0; i < 18 + 17; ++i)
        writeFrame(audio, 1, 1);
    installed.sink.device()->playAll();
    EXPECT_EQ(2, done);
}

TEST(DopplerSoundDriver, ToneAtThePrfComesOutOfAlsaAt44kHzStereo)
{
    AlsaFileCapture& capture = AlsaFileCapture::instance();
    capture.restart();
    DopplerAudio audio(800, 50);
    ASSERT_TRUE(audio.init(44100, 16, 2, nullptr, nullptr));
    ASSERT_TRUE(audio.setVolume(100, 100));
    const int prf = 8000;
    const double tone = 500.0;
    audio.SetPRF(prf);
    // 0.4 s of a 500 Hz tone on the left, silence on the right: 400 ms of
    // output (the queue holds 227 ms), so the writer must keep draining.
    const int frames = prf * 4 / 10;
    int accepted = 0;
    for (int k = 0; k < frames; ++k) {
        const auto a = std::int16_t(10000 * std::sin(2 * std::numbers::pi * tone * k / prf));
        // A full queue drops frames: wait for the device like a real-time feed.
        while (waveOutHeaderFlags(audio.device(), &audio.headers()[audio.currentBlock()]) & WHDR_INQUEUE)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Dropped frames are also reported as accepted, so the wait above is what keeps the tone
        // free of gaps.
        accepted += writeFrame(audio, a, 0) ? 1 : 0;
    }
    ASSERT_EQ(frames, accepted);
    // All fifty blocks must have left the queue before the shutdown, so that the end of the tone
    // is part of the capture.
    for (int i = 0; i < 50; ++i)
        while (waveOutHeaderFlags(audio.device(), &audio.headers()[i]) & WHDR_INQUEUE)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    audio.shutdown();

    const std::string raw = capture.played();
    // The capture is raw bytes with two per sample, left and right alternating.
    std::vector<std::int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    const std::size_t outFrames = s.size() / 2;
    // Every output frame 1/44100 s: 0.4 s of input gives about 17,640 frames.
    EXPECT_NEAR(44100 * 0.4, double(outFrames), 44100 * 0.01);
    int crossings = 0;
    int peak = 0;
    for (std::size_t j = 1; j < outFrames; ++j) {
        // Counts sign changes on the left channel. A tone has two per period, so 500 Hz over 0.4 s
        // gives about 400, and half of that divided by the duration is the frequency.
        crossings += (s[2 * (j - 1)] < 0) != (s[2 * j] < 0);
        peak = std::max(peak, std::abs(int(s[2 * j])));
        EXPECT_EQ(0, s[2 * j + 1]);
    }
    const double seconds = double(outFrames) / 44100.0;
    // Two percent allows for the cut-off ends of the recording. The peak check below shows that
    // full volume and resampling keep the amplitude of 10000.
    EXPECT_NEAR(tone, crossings / 2.0 / seconds, tone * 0.02);
    EXPECT_NEAR(10000, peak, 200);
}
