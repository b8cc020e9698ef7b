#pragma once

#include "platform/avi/FfmpegHandles.h"
#include "platform/avi/MovieFrame.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform::avi {

struct ResamplerFreer {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// The decoding side of a media player: one demuxer feeding a video and an
// audio decoder, the decoded pictures in presentation order and the sound
// as interleaved 16-bit stereo at kSampleRate, both from a seek point on.
// Used by one thread at a time.
class MediaDecoding {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // False when the file does not open or has neither a video nor an audio
    // stream that FFmpeg decodes.
    bool open(const std::string& path);

    double duration() const { return m_duration; }
    bool hasVideo() const { return m_video != nullptr; }
    bool hasAudio() const { return m_audio != nullptr; }
    int videoWidth() const;
    int videoHeight() const;
    // Seconds per picture; 1/25 when the stream does not tell.
    double frameDuration() const { return m_frameDuration; }

    // Starts again at the time: pictures and sound before it are dropped.
    void seek(double seconds);
    // The latest picture due at the time, when it is not the one given last;
    // empty otherwise. A time before the last one given seeks back.
    MovieFrame pictureAt(double seconds);
    // Up to frames stereo sample frames from the sound's read point on, and
    // moves that point; fewer at the end of the stream.
    std::vector<std::int16_t> takeSound(std::size_t frames);
    // The time of the sound's read point.
    double soundTime() const { return m_soundTime; }

private:
    // The end of the last packet of the two streams, for a container that
    // tells no length (an SWF's video); found by reading the file through.
    double scannedDuration(const std::string& path) const;
    // Reads and decodes one packet; false at the end of the file.
    bool pump();
    void receiveVideo();
    void receiveAudio();
    void appendSound(const AVFrame& frame);
    double videoTime(const AVFrame& frame) const;
    double audioTime(const AVFrame& frame) const;

    std::string m_path;
    FormatPtr m_format;
    DecoderPtr m_video;
    DecoderPtr m_audio;
    ResamplerPtr m_resampler;
    int m_videoStream = -1;
    int m_audioStream = -1;
    double m_duration = 0.0;
    double m_frameDuration = 0.04;
    bool m_ended = false;
    // Nothing read since the file was opened.
    bool m_unread = true;

    std::deque<FramePtr> m_pictures;
    double m_shownTime = -1.0;
    // Pictures and sound before this time are dropped after a seek.
    double m_startTime = 0.0;
    std::vector<std::int16_t> m_sound;
    double m_soundTime = 0.0;
};

} // namespace platform::avi
