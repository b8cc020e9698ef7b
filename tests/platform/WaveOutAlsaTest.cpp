/*
 * Plays PCM through the waveOut calls into AlsaFileCapture, which hands back the bytes that were
 * played, so the sound can be compared sample by sample. A block goes through prepare, write, a
 * wait until it leaves the queue, and unprepare; reset and close follow before the capture is
 * read. The other cases check refused formats and calls with a null device.
 */
#include "platform/AlsaFileCapture.h"
#include "platform/WaveOut.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform;

namespace {

WaveFormat pcm(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels)
{
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Bytes of one frame over all channels: 2 * 16 / 8 = 4 for 16-bit stereo, hence 176400 bytes a
    // second at 44100.
    f.blockAlign = std::uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

bool waitUntilPlayed(HWAVEOUT device, const WaveHeader& header)
{
    // At most 500 waits of 10 ms, about five seconds, so a block that stays queued fails the test
    // instead of hanging it.
    for (int i = 0; i < 500; ++i) {
        if (!(waveOutHeaderFlags(device, &header) & WHDR_INQUEUE))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(WaveOutAlsa, FormatQueryRefusesWhatCannotPlay)
{
    AlsaFileCapture::instance();
    for (const WaveFormat& bad : {pcm(44100, 24, 2), pcm(44100, 16, 3), pcm(0, 16, 2)})
        EXPECT_EQ(WAVERR_BADFORMAT, waveOutOpen(nullptr, WAVE_MAPPER, &bad, nullptr, 0, WAVE_FORMAT_QUERY));
    WaveFormat inconsistent = pcm(44100, 16, 2);
    // Two channels of 16 bits need 4 bytes a frame; the other fields keep the values that belong
    // to 4.
    inconsistent.blockAlign = 2;
    EXPECT_EQ(WAVERR_BADFORMAT, waveOutOpen(nullptr, WAVE_MAPPER, &inconsistent, nullptr, 0, WAVE_FORMAT_QUERY));
    const WaveFormat good = pcm(44100, 16, 2);
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutOpen(nullptr, WAVE_MAPPER, &good, nullptr, 0, WAVE_FORMAT_QUERY));
}

TEST(WaveOutAlsa, QueuedBlocksReachTheDeviceInOrderWithTheSoftwareVolume)
{
    AlsaFileCapture& capture = AlsaFileCapture::instance();
    capture.restart();
    const WaveFormat format = pcm(44100, 16, 2);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&device, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL));
    ASSERT_NE(nullptr, device);
    // Left at full scale, right at half.
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutSetVolume(device, 0x8000u << 16 | 0xFFFFu));

    // 300 stereo frames a block, left and right samples alternating, so 1200 bytes each.
    std::vector<std::int16_t> first(2 * 300), second(2 * 300);
    for (std::size_t i = 0; i < first.size(); i += 2) {
        // The left ramp rises in one block and falls in the other, so swapped, lost or repeated
        // frames show; the highest value, 598 * 10 = 5980, fits 16 bits.
        first[i] = std::int16_t(i * 10), first[i + 1] = std::int16_t(-1000);
        second[i] = std::int16_t(-int(i)), second[i + 1] = std::int16_t(2000);
    }
    WaveHeader headers[2];
    headers[0].data = reinterpret_cast<char*>(first.data());
    headers[0].bufferLength = std::uint32_t(first.size() * 2);
    headers[1].data = reinterpret_cast<char*>(second.data());
    headers[1].bufferLength = std::uint32_t(second.size() * 2);
    EXPECT_EQ(WAVERR_UNPREPARED, waveOutWrite(device, &headers[0], sizeof(WaveHeader)));
    for (WaveHeader& h : headers) {
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(device, &h, sizeof(WaveHeader)));
        ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(device, &h, sizeof(WaveHeader)));
    }
    for (WaveHeader& h : headers) {
        // The device may read the buffer until the block leaves the queue, so unpreparing has to
        // wait for that.
        ASSERT_TRUE(waitUntilPlayed(device, h));
        EXPECT_TRUE(h.flags & WHDR_DONE);
        EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(device, &h, sizeof(WaveHeader)));
        EXPECT_FALSE(h.flags & WHDR_PREPARED);
    }
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutReset(device));
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(device));

    const std::string raw = capture.played();
    // Exactly 2400 bytes: the two blocks, and nothing from the refused write.
    ASSERT_EQ((first.size() + second.size()) * 2, raw.size());
    std::vector<std::int16_t> got(raw.size() / 2);
    std::memcpy(got.data(), raw.data(), raw.size());
    for (std::size_t i = 0; i < first.size(); i += 2) {
        EXPECT_EQ(first[i], got[i]) << i;
        // Half volume on the right turns -1000 into -500 and 2000 into 1000, while the left
        // samples come through unchanged.
        EXPECT_EQ(-500, got[i + 1]) << i;
        EXPECT_EQ(second[i], got[first.size() + i]) << i;
        EXPECT_EQ(1000, got[first.size() + i + 1]) << i;
    }
}

TEST(WaveOutAlsa, CallsWithoutADeviceAreRefused)
{
    WaveHeader header;
    EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutWrite(nullptr, &header, sizeof header));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutSetVolume(nullptr, 0));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutClose(nullptr));
}
