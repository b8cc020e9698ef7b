/*
 * Plays queued sample blocks on an ALSA PCM from a dedicated writer thread. A block enters through
 * enqueue, is popped by run, scaled and written by play, and handed back through blockDone. The
 * queue, the m_playing pointer and the two flags are shared between threads under m_lock, with
 * m_wake signalling each change. Opening validates the format first, and a device object exists
 * only once the PCM is configured.
 */
#include "platform/WaveOutAlsa.h"

#include "platform/AlsaReports.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace platform {

namespace {

class AlsaDevice : public WaveOutDevice
{
public:
    AlsaDevice(snd_pcm_t* pcm, const WaveFormat& format, WaveOutCallback callback, std::uintptr_t instance)
        : WaveOutDevice(format, callback, instance), m_pcm(pcm), m_writer([this] { run(); })
    {
    }

    // The order matters: flush empties the queue, m_stop then lets run return, and the join
    // guarantees that the writer no longer uses m_pcm when it is closed.
    ~AlsaDevice() override
    {
        flush();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_writer.join();
        snd_pcm_drain(m_pcm);
        snd_pcm_close(m_pcm);
    }

protected:
    // Takes no lock itself, so m_lock must already be held: run reads the same queue under it.
    void enqueue(WaveHeader* header) override
    {
        m_queue.push_back(header);
        m_wake.notify_all();
    }

    void flush() override
    {
        std::vector<WaveHeader*> dropped;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // While this is set, play writes no further chunk. If the writer pops another block
            // before this thread gets the lock, it hands that block back unplayed.
            m_abort = true;
            // The writer finishes at most one period of the block it plays.
            m_wake.wait(guard, [this] { return m_playing == nullptr; });
            dropped.assign(m_queue.begin(), m_queue.end());
            m_queue.clear();
            m_abort = false;
            // Dropping discards the frames ALSA still buffers and stops the stream; preparing
            // makes it writable again for the next block.
            snd_pcm_drop(m_pcm);
            snd_pcm_prepare(m_pcm);
        }
        // Done after unlocking, since m_lock is not recursive and a callback that led back to
        // flush would block on it.
        for (WaveHeader* header : dropped)
            blockDone(header);
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || !m_queue.empty(); });
            // Stopping takes effect only on an empty queue; blocks still queued are played first.
            if (m_queue.empty())
                return;
            WaveHeader* header = m_queue.front();
            m_queue.pop_front();
            m_playing = header;
            // Read once per block, so a volume change is heard from the next block on.
            const std::uint32_t volume = WaveOutDevice::volumeLocked();
            guard.unlock();
            play(*header, volume);
            blockDone(header);
            guard.lock();
            // Cleared only after blockDone, so flush cannot return while the playing block is
            // still being reported.
            m_playing = nullptr;
            m_wake.notify_all();
        }
    }

    bool aborting()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_abort;
    }

    void play(const WaveHeader& header, std::uint32_t volume)
    {
        const WaveFormat& f = format();
        const std::size_t frameBytes = f.blockAlign;
        // A trailing partial frame is ignored: 1030 bytes at 4 bytes per frame give 257 frames.
        const std::size_t frames = header.bufferLength / frameBytes;
        constexpr std::size_t chunkFrames = 512;
        m_scaled.resize(chunkFrames * frameBytes);
        const unsigned gains[2] = {volume & 0xFFFFu, volume >> 16};
        for (std::size_t done = 0; done < frames && !aborting();) {
            const std::size_t n = std::min(chunkFrames, frames - done);
            const char* from = header.data + done * frameBytes;
            scale(from, n, gains);
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, m_scaled.data(), n);
            // A successful recovery counts as 0 frames written, so the same chunk is tried again;
            // a failed one ends the block early.
            if (written < 0)
                written = snd_pcm_recover(m_pcm, int(written), 1) < 0 ? -1 : 0;
            if (written < 0)
                break;
            done += std::size_t(written);
        }
    }

    void scale(const char* from, std::size_t frames, const unsigned gains[2])
    {
        const WaveFormat& f = format();
        const std::size_t count = frames * f.channels;
        if (f.bitsPerSample == 16) {
            auto* out = reinterpret_cast<std::int16_t*>(m_scaled.data());
            for (std::size_t i = 0; i < count; ++i) {
                std::int16_t s;
                std::memcpy(&s, from + 2 * i, 2);
                // Full gain 65535 leaves a sample unchanged, and even -32768 * 65535 still fits 32
                // bits. With gain 32768, 1000 becomes 500.
                out[i] = std::int16_t(std::int32_t(s) * std::int32_t(gains[i % f.channels]) / 65535);
            }
        } else {
            auto* out = reinterpret_cast<std::uint8_t*>(m_scaled.data());
            for (std::size_t i = 0; i < count; ++i) {
                // Unsigned 8-bit samples are centred on 128: 192 at gain 32768 is 64 above the
                // centre, scaled to 32, stored as 160.
                const int s = std::uint8_t(from[i]) - 128;
                out[i] = std::uint8_t(128 + s * int(gains[i % f.channels]) / 65535);
            }
        }
    }

    snd_pcm_t* m_pcm;
    std::condition_variable m_wake;
    std::deque<WaveHeader*> m_queue;
    WaveHeader* m_playing = nullptr;
    bool m_abort = false;
    bool m_stop = false;
    std::vector<char> m_scaled;
    // Declared last so that the thread starts only after the members run uses are initialised.
    std::thread m_writer;
};

} // namespace

unsigned WaveOutAlsa::open(HWAVEOUT* device, const WaveFormat& format, WaveOutCallback callback,
                           std::uintptr_t instance, bool queryOnly)
{
    if (!isPlayablePcm(format))
        return WAVERR_BADFORMAT;
    if (queryOnly)
        return MMSYSERR_NOERROR;
    silenceAlsaReports();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return MMSYSERR_NODRIVER;
    const snd_pcm_format_t sampleFormat = format.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    // Resampling allowed: the plug layer converts when the card lacks the rate.
    if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.samplesPerSec, 1, 100000) < 0) {
        snd_pcm_close(pcm);
        return WAVERR_BADFORMAT;
    }
    *device = new AlsaDevice(pcm, format, callback, instance);
    return MMSYSERR_NOERROR;
}

} // namespace platform
