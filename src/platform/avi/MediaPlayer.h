#pragma once

#include "platform/WaveOut.h"
#include "platform/avi/MediaClock.h"
#include "platform/avi/MovieFrame.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::avi {

class MediaDecoding;

// Plays one movie file: its pictures go to a frame sink at the pace of the
// media clock and its sound, at normal speed forwards, to the sound output
// (48 kHz stereo) at the volume it is given, which the output applies. One
// worker thread decodes; the position follows the clock, so that it is
// exact whatever the decoding speed. A clip without sound opens no sound
// device.
class MediaPlayer {
public:
    enum class Mode { Stopped, Playing, Paused };
    using FrameSink = std::function<void(const MovieFrame&)>;

    // Hundredths of a decibel; the lowest is silence.
    static constexpr long kMinVolume = -10000;
    static constexpr long kMaxVolume = 0;

    explicit MediaPlayer(std::shared_ptr<MediaClock> clock = MediaClock::current());
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // False, holding nothing, when FFmpeg cannot decode the file. Opens
    // stopped at the start; the first picture goes to the sink.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    double duration() const;
    double position() const;
    // Playing turns Stopped when the clip reaches its end (its start when
    // played backwards), with the position there.
    Mode mode() const;
    bool hasVideo() const;
    bool hasAudio() const;
    int videoWidth() const;
    int videoHeight() const;
    double frameDuration() const;

    void run();
    void pause();
    // Keeps the position.
    void stop();
    // Clamped to the clip.
    void seek(double seconds);
    // 1 is normal speed; a negative rate plays backwards, without sound.
    void setRate(double rate);
    double rate() const;
    // Clamped to kMinVolume .. kMaxVolume.
    void setVolume(long hundredthsOfDecibel);
    long volume() const;

    // Called on the worker thread; replacing it waits for a call in progress.
    void setFrameSink(FrameSink sink);

    // Waits until the worker has handled every change and, while playing,
    // the clock's present time; false after the time-out. For tests that
    // drive a manual clock.
    bool waitUntilCaughtUp(std::chrono::milliseconds timeout) const;

private:
    struct Block {
        WaveHeader header;
        std::vector<char> bytes;
    };

    void worker();
    void present(double target);
    void feedSound(double until, long volume);
    void restartSound();
    // With m_lock held.
    double positionLocked() const;
    void settleLocked() const;
    void setModeLocked(Mode mode);
    bool workDueLocked(double seenClock) const;

    std::shared_ptr<MediaClock> m_clock;
    std::uint64_t m_clockListener = 0;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    mutable std::condition_variable m_caughtUp;
    double m_handledClock = -1.0;
    bool m_busy = false;
    std::unique_ptr<MediaDecoding> m_decoding;
    std::thread m_worker;
    bool m_quit = false;
    bool m_resync = false;
    mutable Mode m_mode = Mode::Stopped;
    // The position at m_anchorClock; while playing it moves with the clock.
    mutable double m_anchorPosition = 0.0;
    double m_anchorClock = 0.0;
    double m_rate = 1.0;
    long m_volume = kMaxVolume;
    double m_duration = 0.0;

    std::mutex m_sinkLock;
    FrameSink m_sink;

    // The worker's own.
    HWAVEOUT m_sound = nullptr;
    // The device's volume as last set: full when it opens.
    std::uint32_t m_deviceVolume = 0xFFFFFFFFu;
    std::array<Block, 8> m_blocks;
};

} // namespace platform::avi
