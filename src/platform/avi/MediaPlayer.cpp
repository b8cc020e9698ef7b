/*
 * Keeps the clip's position as an anchor, a position paired with the clock time at which it held,
 * and works out the present one on demand. Seeking and changes of mode or rate move the anchor
 * under m_lock and set m_resync; the worker thread then seeks the decoder, hands the due picture
 * to the sink and queues sound ahead. The worker decodes with m_lock released, which works because
 * the decoder and the sound device are replaced only while no worker runs.
 */
#include "platform/avi/MediaPlayer.h"

#include "platform/avi/MediaDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform::avi {

namespace {

// How far the sound is written ahead of the position, and in what blocks.
constexpr double kMediaSoundLead = 0.3;
// 2400 frames are 50 ms at 48 kHz, so the 0.3 s lead takes about six of the eight blocks in
// m_blocks.
constexpr std::size_t kMediaSoundBlockFrames = 2400;
// The steady clock's worker looks at the position this often while playing.
constexpr std::chrono::milliseconds kMediaPlayingTick(10);

// Hundredths of a decibel as the sound output's linear volume, the same on
// both channels; the lowest is silence.
std::uint32_t mediaDeviceVolume(long hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= MediaPlayer::kMinVolume)
        return 0;
    // 2000 hundredths of a decibel are a factor of ten in amplitude. For -600, 10^-0.3 is about
    // 0.501, which times 65535 rounds to 32845 (0x804D), and both channels together give
    // 0x804D804D.
    const double factor = std::pow(10.0, static_cast<double>(hundredthsOfDecibel) / 2000.0);
    const auto channel = static_cast<std::uint32_t>(std::lround(factor * 0xFFFF));
    return (channel << 16) | channel;
}

} // namespace

MediaPlayer::MediaPlayer(std::shared_ptr<MediaClock> clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = MediaClock::steady();
    if (m_clock->isManual())
        m_clockListener = m_clock->addListener([this] {
            // Taking the lock once orders the wake-up after the worker's
            // look at the clock.
            { std::lock_guard<std::mutex> guard(m_lock); }
            m_wake.notify_all();
        });
}

MediaPlayer::~MediaPlayer()
{
    close();
    if (m_clockListener)
        m_clock->removeListener(m_clockListener);
}

bool MediaPlayer::open(const std::string& path)
{
    // The old clip goes first, so a failed open leaves the player closed and not on that clip.
    close();
    auto decoding = std::make_unique<MediaDecoding>();
    if (!decoding->open(path))
        return false;
    if (decoding->hasAudio()) {
        WaveFormat format;
        format.channels = MediaDecoding::kChannels;
        format.samplesPerSec = MediaDecoding::kSampleRate;
        format.bitsPerSample = 16;
        format.blockAlign = static_cast<std::uint16_t>(format.channels * 2);
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
        // Without a sound device the clip still plays, silently.
        // Played blocks are looked for at each wake-up of the worker, so
        // the device needs no callback.
        if (waveOutOpen(&m_sound, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            m_sound = nullptr;
        m_deviceVolume = 0xFFFFFFFFu;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_duration = decoding->duration();
    m_decoding = std::move(decoding);
    m_mode = Mode::Stopped;
    m_anchorPosition = 0.0;
    m_anchorClock = m_clock->now();
    // Makes the worker's first round seek to 0 and present a picture although the mode is Stopped.
    m_resync = true;
    // close() left this true; it is cleared before the thread starts, or the worker would return
    // at once.
    m_quit = false;
    m_worker = std::thread([this] { worker(); });
    return true;
}

void MediaPlayer::close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    // Joined without m_lock, which the worker must take again to finish its round and see m_quit.
    if (m_worker.joinable())
        m_worker.join();
    if (m_sound) {
        // Takes the queued blocks back from the device; a header still in the queue cannot be
        // unprepared.
        waveOutReset(m_sound);
        for (Block& block : m_blocks)
            waveOutUnprepareHeader(m_sound, &block.header, sizeof(WaveHeader));
        waveOutClose(std::exchange(m_sound, nullptr));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // m_rate and m_volume are not reset, so they carry over to the next clip.
    m_decoding.reset();
    m_mode = Mode::Stopped;
    m_anchorPosition = 0.0;
    m_duration = 0.0;
    m_resync = false;
    m_busy = false;
    // Releases waitUntilCaughtUp(), for which having no decoder counts as caught up.
    m_caughtUp.notify_all();
}

bool MediaPlayer::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_decoding != nullptr;
}

double MediaPlayer::duration() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_duration;
}

double MediaPlayer::position() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return positionLocked();
}

MediaPlayer::Mode MediaPlayer::mode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    settleLocked();
    return m_mode;
}

bool MediaPlayer::hasVideo() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_decoding && m_decoding->hasVideo();
}

bool MediaPlayer::hasAudio() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_decoding && m_decoding->hasAudio();
}

int MediaPlayer::videoWidth() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_decoding ? m_decoding->videoWidth() : 0;
}

int MediaPlayer::videoHeight() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_decoding ? m_decoding->videoHeight() : 0;
}

double MediaPlayer::frameDuration() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_decoding ? m_decoding->frameDuration() : 0.0;
}

void MediaPlayer::run()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoding)
        setModeLocked(Mode::Playing);
}

void MediaPlayer::pause()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoding)
        setModeLocked(Mode::Paused);
}

void MediaPlayer::stop()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_decoding)
        setModeLocked(Mode::Stopped);
}

void MediaPlayer::seek(double seconds)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_decoding)
            return;
        // A clip that has run past its end since the last look must become Stopped first, or
        // moving the anchor back would let it play on.
        settleLocked();
        m_anchorPosition = std::clamp(seconds, 0.0, m_duration);
        m_anchorClock = m_clock->now();
        m_resync = true;
    }
    m_wake.notify_all();
}

void MediaPlayer::setRate(double rate)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The time played so far is settled at the old rate. Anchored at 2 s and 4 s later at rate
        // 1, the position is 6; changing only m_rate to 2 would make it jump to 10.
        m_anchorPosition = positionLocked();
        m_anchorClock = m_clock->now();
        m_rate = rate;
        m_resync = true;
    }
    m_wake.notify_all();
}

double MediaPlayer::rate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rate;
}

void MediaPlayer::setVolume(long hundredthsOfDecibel)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_volume = std::clamp(hundredthsOfDecibel, kMinVolume, kMaxVolume);
}

long MediaPlayer::volume() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_volume;
}

void MediaPlayer::setFrameSink(FrameSink sink)
{
    std::lock_guard<std::mutex> guard(m_sinkLock);
    m_sink = std::move(sink);
}

bool MediaPlayer::waitUntilCaughtUp(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // m_resync is cleared before the work it asks for is done, so m_busy has to be checked as
    // well. While playing, the handled time must equal the clock exactly, which suits a clock that
    // stands still between steps.
    return m_caughtUp.wait_for(lock, timeout, [this] {
        settleLocked();
        if (!m_decoding)
            return true;
        return !m_busy && !m_resync && (m_mode != Mode::Playing || m_handledClock == m_clock->now());
    });
}

double MediaPlayer::positionLocked() const
{
    settleLocked();
    if (m_mode != Mode::Playing)
        return m_anchorPosition;
    const double moved = m_anchorPosition + (m_clock->now() - m_anchorClock) * m_rate;
    return std::clamp(moved, 0.0, m_duration);
}

void MediaPlayer::settleLocked() const
{
    if (m_mode != Mode::Playing)
        return;
    const double moved = m_anchorPosition + (m_clock->now() - m_anchorClock) * m_rate;
    if (m_rate > 0.0 && moved >= m_duration) {
        m_mode = Mode::Stopped;
        m_anchorPosition = m_duration;
    } else if (m_rate < 0.0 && moved <= 0.0) {
        m_mode = Mode::Stopped;
        m_anchorPosition = 0.0;
    }
}

void MediaPlayer::setModeLocked(Mode mode)
{
    // Read while m_mode is still the old one, since only Playing adds the time that has passed
    // since the anchor.
    m_anchorPosition = positionLocked();
    m_anchorClock = m_clock->now();
    m_mode = mode;
    // Also set for a pause or stop, so that the worker's restartSound() cuts off the sound already
    // queued.
    m_resync = true;
    m_wake.notify_all();
}

bool MediaPlayer::workDueLocked(double seenClock) const
{
    settleLocked();
    return m_quit || m_resync || (m_mode == Mode::Playing && m_clock->now() != seenClock);
}

void MediaPlayer::worker()
{
    double seenClock = -1.0;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // A manual clock wakes the worker through its listener, and a player that is not playing
        // has nothing to do until a change. Only a steady clock needs the regular tick; an early
        // wake-up just costs one more round.
        if (m_clock->isManual() || m_mode != Mode::Playing)
            m_wake.wait(lock, [&] { return workDueLocked(m_clock->isManual() ? seenClock : -1.0); });
        else if (!m_resync && !m_quit)
            m_wake.wait_for(lock, kMediaPlayingTick);
        if (m_quit)
            return;
        seenClock = m_clock->now();
        const double target = positionLocked();
        // Taken together with the target under the lock. A change that comes during the decoding
        // below sets the flag again and gets a round of its own.
        const bool resync = std::exchange(m_resync, false);
        const bool withSound = m_mode == Mode::Playing && m_rate == 1.0;
        const long volume = m_volume;
        m_busy = true;
        // Callers can ask for the position or change the mode while a slow picture is decoded.
        lock.unlock();
        if (resync) {
            m_decoding->seek(target);
            restartSound();
        }
        present(target);
        if (withSound)
            feedSound(target + kMediaSoundLead, volume);
        lock.lock();
        m_busy = false;
        // The time read at the start of the round, not the present one, so that a clock step
        // during the decoding still counts as unhandled.
        m_handledClock = seenClock;
        m_caughtUp.notify_all();
    }
}

// Runs without m_lock, so the sink may ask the player for its position. It must not call
// setFrameSink(), whose lock is held during the call.
void MediaPlayer::present(double target)
{
    const MovieFrame frame = m_decoding->pictureAt(target);
    if (frame.empty())
        return;
    std::lock_guard<std::mutex> guard(m_sinkLock);
    if (m_sink)
        m_sink(frame);
}

void MediaPlayer::restartSound()
{
    if (m_sound)
        waveOutReset(m_sound);
}

void MediaPlayer::feedSound(double until, long volume)
{
    if (!m_sound)
        return;
    // The device scales what it plays, the blocks already queued too.
    const std::uint32_t deviceVolume = mediaDeviceVolume(volume);
    // Remembered only on success, so a refused volume is tried again at the next feed.
    if (deviceVolume != m_deviceVolume && waveOutSetVolume(m_sound, deviceVolume) == MMSYSERR_NOERROR)
        m_deviceVolume = deviceVolume;
    while (m_decoding->soundTime() < until) {
        auto free = std::find_if(m_blocks.begin(), m_blocks.end(), [this](const Block& block) {
            return (waveOutHeaderFlags(m_sound, &block.header) & WHDR_INQUEUE) == 0;
        });
        // All blocks are still queued; a later round goes on from the same read point. Looking for
        // a block before takeSound() matters, as that call moves the read point and its samples
        // would be lost.
        if (free == m_blocks.end())
            return;
        std::vector<std::int16_t> samples = m_decoding->takeSound(kMediaSoundBlockFrames);
        if (samples.empty())
            return;
        // Ends the block's previous use before the resize, which may move the bytes its header
        // points to.
        waveOutUnprepareHeader(m_sound, &free->header, sizeof(WaveHeader));
        free->bytes.resize(samples.size() * sizeof(std::int16_t));
        std::memcpy(free->bytes.data(), samples.data(), free->bytes.size());
        free->header = WaveHeader{};
        // The device reads from this buffer until the block is played, so bytes stays untouched
        // while WHDR_INQUEUE is set.
        free->header.data = free->bytes.data();
        free->header.bufferLength = static_cast<std::uint32_t>(free->bytes.size());
        if (waveOutPrepareHeader(m_sound, &free->header, sizeof(WaveHeader)) != MMSYSERR_NOERROR
            || waveOutWrite(m_sound, &free->header, sizeof(WaveHeader)) != MMSYSERR_NOERROR)
            return;
    }
}

} // namespace platform::avi
