/*
 * Decodes a movie file into a queue of pictures and a queue of stereo 16-bit sound. Both pictureAt
 * and takeSound call pump until they have what they need, and each packet pumped may feed either
 * queue, so asking for one kind also stores the other. A seek empties both queues and lands at or
 * before the wanted time; the surplus is then dropped as it is decoded. m_soundTime is kept as the
 * time of the first sample in the sound queue.
 */
#include "platform/avi/MediaDecoding.h"

#include "platform/avi/MovieInput.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::avi {

namespace {

// How far the decoding may run ahead of the pictures shown, and how much
// sound it keeps that nobody takes (a clip played at another speed).
constexpr std::size_t kMaxQueuedPictures = 120;
constexpr std::size_t kMaxKeptSoundFrames = 10 * MediaDecoding::kSampleRate;
// Times closer than this are the same picture.
constexpr double kPictureTimeSlack = 1e-6;

// Seconds since the stream's own start: with a time base of 1/90000 and a start of 9000, the
// timestamp 99000 is 1.0 second.
double mediaStreamTime(const AVStream& stream, std::int64_t timestamp)
{
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    return static_cast<double>(timestamp - start) * av_q2d(stream.time_base);
}

} // namespace

// One usable stream is enough, so a file with only sound or only video opens too. The duration
// comes from the container, else from the streams, else from a scan of the packets.
bool MediaDecoding::open(const std::string& path)
{
    m_format = openMovieInput(path);
    if (!m_format)
        return false;
    m_path = path;
    m_video = openBestStreamDecoder(m_format.get(), AVMEDIA_TYPE_VIDEO, m_videoStream);
    m_audio = openBestStreamDecoder(m_format.get(), AVMEDIA_TYPE_AUDIO, m_audioStream);
    if (m_audio) {
        AVChannelLayout input{};
        // Some files give only a number of channels; the resampler gets the usual layout for that
        // number.
        if (m_audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&input, m_audio->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&input, &m_audio->ch_layout);
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, kChannels);
        SwrContext* resampler = nullptr;
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, &input, m_audio->sample_fmt,
                                m_audio->sample_rate, 0, nullptr) == 0)
            m_resampler.reset(resampler);
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&stereo);
        // Without a working resampler the sound is given up altogether, so elsewhere a non-null
        // m_audio also means that m_resampler can be used.
        if (!m_resampler || swr_init(m_resampler.get()) < 0) {
            m_resampler.reset();
            m_audio.reset();
            m_audioStream = -1;
        }
    }
    if (!m_video && !m_audio)
        return false;
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) {
        m_duration = static_cast<double>(m_format->duration) / AV_TIME_BASE;
    } else {
        // A container that does not tell its length: the longest stream's.
        for (const int index : {m_videoStream, m_audioStream}) {
            const AVStream* stream = index >= 0 ? m_format->streams[index] : nullptr;
            if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                m_duration = std::max(m_duration, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
        }
    }
    // The last resort, as it reads the whole file.
    if (m_duration <= 0.0)
        m_duration = scannedDuration(path);
    if (m_video) {
        const AVRational rate = m_format->streams[m_videoStream]->avg_frame_rate;
        // The frame rate inverted: 25/1 becomes 1/25, 0.04 seconds. Without a known rate
        // m_frameDuration keeps its value.
        if (rate.num > 0 && rate.den > 0)
            m_frameDuration = av_q2d(av_inv_q(rate));
    }
    return true;
}

// Finds the end from packet times, without decoding. It takes the largest end, not the last,
// because video packets can be stored in another order than they are shown. A packet at 480
// lasting 20 in a time base of 1/1000 ends at 0.5 seconds.
double MediaDecoding::scannedDuration(const std::string& path) const
{
    // A second reader, so that this one stays at the start.
    const FormatPtr scan = openMovieInput(path);
    const PacketPtr packet(av_packet_alloc());
    if (!scan || !packet)
        return 0.0;
    double end = 0.0;
    while (av_read_frame(scan.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        if ((index == m_videoStream || index == m_audioStream) && packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, mediaStreamTime(*scan->streams[index],
                                                packet->pts + std::max<std::int64_t>(packet->duration, 0)));
        av_packet_unref(packet.get());
    }
    return end;
}

int MediaDecoding::videoWidth() const
{
    return m_video ? m_video->width : 0;
}

int MediaDecoding::videoHeight() const
{
    return m_video ? m_video->height : 0;
}

void MediaDecoding::seek(double seconds)
{
    seconds = std::clamp(seconds, 0.0, m_duration);
    // A reader that has read nothing stands at the start already.
    if (m_unread && seconds <= 0.0) {
        m_startTime = 0.0;
        m_soundTime = 0.0;
        return;
    }
    // With stream index -1 the seek takes microseconds, so 2.5 seconds is 2500000. The file's
    // start time is added because its timestamps need not begin at 0.
    const auto target = static_cast<std::int64_t>(seconds * AV_TIME_BASE);
    const std::int64_t start = m_format->start_time == AV_NOPTS_VALUE ? 0 : m_format->start_time;
    // Some demuxers cannot seek (an SWF's video marks no key frames) and
    // lose their place trying: the file is then read again from its start,
    // and the pictures and sound before the time are dropped.
    if (av_seek_frame(m_format.get(), -1, start + target, AVSEEK_FLAG_BACKWARD) < 0) {
        if (FormatPtr again = openMovieInput(m_path)) {
            m_format = std::move(again);
            m_unread = true;
        }
    }
    // Flushing drops frames from the old place and also lets a decoder that was drained at the end
    // of the file take packets again.
    if (m_video)
        avcodec_flush_buffers(m_video.get());
    if (m_audio) {
        avcodec_flush_buffers(m_audio.get());
        // Closing and initialising again discards samples the resampler still holds from before
        // the seek.
        swr_close(m_resampler.get());
        swr_init(m_resampler.get());
    }
    m_pictures.clear();
    m_sound.clear();
    // A negative time means that no picture has been shown since the seek, so the next pictureAt
    // does not seek back.
    m_shownTime = -1.0;
    m_startTime = seconds;
    m_soundTime = seconds;
    m_ended = false;
}

// Gives the latest picture due by the time, or an empty frame when none is newer than the one
// already given. With pictures at 0, 0.04 and 0.08, asking for 0.05 skips the first and returns
// the second; asking for 0.06 next returns nothing.
MovieFrame MediaDecoding::pictureAt(double seconds)
{
    if (!m_video)
        return {};
    // Pictures already given are gone from the queue, so going back needs a seek, which also
    // discards the queued sound.
    if (m_shownTime >= 0.0 && seconds + kPictureTimeSlack < m_shownTime)
        seek(seconds);
    FramePtr chosen;
    for (;;) {
        while (!m_pictures.empty() && videoTime(*m_pictures.front()) <= seconds + kPictureTimeSlack) {
            chosen = std::move(m_pictures.front());
            m_pictures.pop_front();
        }
        // Only a queued picture that lies after the time, or the end of the file, proves that the
        // chosen one is the latest.
        if (!m_pictures.empty() || m_ended)
            break;
        pump();
    }
    if (!chosen)
        return {};
    m_shownTime = videoTime(*chosen);
    return movieFrameOf(*chosen, chosen->width, chosen->height);
}

// May return less than asked for: at the end of the file, or when the picture queue is full, since
// looking for sound queues pictures on the way. Without sound the result is empty.
std::vector<std::int16_t> MediaDecoding::takeSound(std::size_t frames)
{
    while (m_audio && m_sound.size() < frames * kChannels && !m_ended && m_pictures.size() < kMaxQueuedPictures)
        pump();
    const std::size_t samples = std::min(frames * kChannels, m_sound.size());
    std::vector<std::int16_t> taken(m_sound.begin(), m_sound.begin() + static_cast<std::ptrdiff_t>(samples));
    m_sound.erase(m_sound.begin(), m_sound.begin() + static_cast<std::ptrdiff_t>(samples));
    m_soundTime += static_cast<double>(samples / kChannels) / kSampleRate;
    return taken;
}

// Reads one packet, which may yield no frame or several; packets of other streams are dropped. A
// failed read counts as the end of the file.
bool MediaDecoding::pump()
{
    PacketPtr packet(av_packet_alloc());
    m_unread = false;
    if (!packet || av_read_frame(m_format.get(), packet.get()) < 0) {
        // Drain what the decoders still hold.
        if (m_video && avcodec_send_packet(m_video.get(), nullptr) >= 0)
            receiveVideo();
        if (m_audio && avcodec_send_packet(m_audio.get(), nullptr) >= 0)
            receiveAudio();
        m_ended = true;
        return false;
    }
    if (m_video && packet->stream_index == m_videoStream && avcodec_send_packet(m_video.get(), packet.get()) >= 0)
        receiveVideo();
    else if (m_audio && packet->stream_index == m_audioStream
             && avcodec_send_packet(m_audio.get(), packet.get()) >= 0)
        receiveAudio();
    return true;
}

void MediaDecoding::receiveVideo()
{
    for (;;) {
        // A new frame each time, as the queue takes ownership of it; receiveAudio can reuse one
        // because its samples are copied.
        FramePtr frame(av_frame_alloc());
        if (!frame || avcodec_receive_frame(m_video.get(), frame.get()) < 0)
            return;
        m_pictures.push_back(std::move(frame));
    }
}

void MediaDecoding::receiveAudio()
{
    FramePtr frame(av_frame_alloc());
    while (frame && avcodec_receive_frame(m_audio.get(), frame.get()) >= 0) {
        appendSound(*frame);
        av_frame_unref(frame.get());
    }
}

void MediaDecoding::appendSound(const AVFrame& frame)
{
    // An upper bound that includes samples the resampler held back; the number really made comes
    // from swr_convert.
    const int room = swr_get_out_samples(m_resampler.get(), frame.nb_samples);
    if (room <= 0)
        return;
    std::vector<std::int16_t> converted(static_cast<std::size_t>(room) * kChannels);
    auto* out = reinterpret_cast<std::uint8_t*>(converted.data());
    const int made = swr_convert(m_resampler.get(), &out, room, const_cast<const std::uint8_t**>(frame.extended_data),
                                 frame.nb_samples);
    if (made <= 0)
        return;
    std::size_t skip = 0;
    if (m_sound.empty()) {
        // The first sound after a seek starts at the seek point.
        const double late = m_soundTime - audioTime(frame);
        // If the queue should begin at 2.0 seconds and this frame begins at 1.5, half a second of
        // samples is skipped. A frame wholly before the point adds nothing, the queue stays empty,
        // and the next frame is tested the same way.
        if (late > 0.0)
            skip = std::min(static_cast<std::size_t>(made),
                            static_cast<std::size_t>(std::llround(late * kSampleRate)));
    }
    m_sound.insert(m_sound.end(), converted.begin() + static_cast<std::ptrdiff_t>(skip * kChannels),
                   converted.begin() + static_cast<std::ptrdiff_t>(made) * kChannels);
    // The oldest samples go first, and m_soundTime moves on by as much, so it still names the
    // first sample kept.
    if (m_sound.size() > kMaxKeptSoundFrames * kChannels) {
        const std::size_t drop = m_sound.size() - kMaxKeptSoundFrames * kChannels;
        m_sound.erase(m_sound.begin(), m_sound.begin() + static_cast<std::ptrdiff_t>(drop));
        m_soundTime += static_cast<double>(drop / kChannels) / kSampleRate;
    }
}

double MediaDecoding::videoTime(const AVFrame& frame) const
{
    const std::int64_t stamp = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    // A picture without a timestamp counts as lying at the last seek point, so it is due at once.
    return stamp == AV_NOPTS_VALUE ? m_startTime : mediaStreamTime(*m_format->streams[m_videoStream], stamp);
}

double MediaDecoding::audioTime(const AVFrame& frame) const
{
    const std::int64_t stamp = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    // Without a timestamp the sound is taken to follow on directly, and appendSound skips none of
    // it.
    return stamp == AV_NOPTS_VALUE ? m_soundTime : mediaStreamTime(*m_format->streams[m_audioStream], stamp);
}

} // namespace platform::avi
