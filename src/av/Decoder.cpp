/*
 * Turns demuxed packets into queued RGB pictures and 16-bit stereo sound through FFmpeg. The
 * constructor builds a codec context per stream, with a scaler for video and a resampler for
 * audio; decodeVideo() and decodeAudio() then send a packet, fetch what the codec gives, convert
 * it and append it to the queues. The FFmpeg objects sit in one state block that can move between
 * decoders, while queues and timing stay with their decoder. m_videoMutex guards the picture queue
 * and its durations, m_audioMutex the sound lists; the codec objects themselves are used outside
 * both locks.
 */
#include "av/Decoder.h"

#include "av/PixelFormat.h"
#include "av/Registration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QDebug>

#include <algorithm>

namespace kvz::av {

// The FFmpeg objects. The resampler's output buffer lives here too: it goes
// with the resampler when codecs move from one decoder to another.
struct Decoder::DecoderState
{
    AVCodecContext* videoContext = nullptr;
    AVFrame* videoFrame = nullptr;
    AVFrame* rgbFrame = nullptr;
    uint8_t* rgbBuffer = nullptr;
    SwsContext* scaler = nullptr;
    AVCodecContext* audioContext = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* audioFrame = nullptr;
    uint8_t* audioBuffer = nullptr;

    DecoderState() = default;
    DecoderState(const DecoderState&) = delete;
    DecoderState& operator=(const DecoderState&) = delete;
    ~DecoderState()
    {
        av_frame_free(&audioFrame);
        swr_free(&resampler);
        avcodec_free_context(&audioContext);
        sws_freeContext(scaler);
        // rgbFrame only points into this buffer through av_image_fill_arrays(), so freeing the
        // frame does not free the pixels.
        av_free(rgbBuffer);
        av_frame_free(&rgbFrame);
        av_frame_free(&videoFrame);
        avcodec_free_context(&videoContext);
        av_freep(&audioBuffer);
    }
};

namespace {

// A context for the stream's decoder with a copy of its settings; null when
// FFmpeg has no decoder for it.
AVCodecContext* makeContext(const AVStream* stream, const AVCodec** codec)
{
    *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // A null codec still yields a context here. openLogged() then logs the missing decoder and the
    // context stays unopened, which the decode methods detect with avcodec_is_open().
    AVCodecContext* context = avcodec_alloc_context3(*codec);
    if (!context)
        return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->time_base = stream->time_base;
    context->pkt_timebase = stream->time_base;
    return context;
}

// Failure is only logged, not returned: an unopened context makes decodeVideo() and decodeAudio()
// answer EndOfFile.
void openLogged(AVCodecContext* context, const AVCodec* codec)
{
    const int result = codec ? openCodec(context, codec, nullptr) : AVERROR_DECODER_NOT_FOUND;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(context->codec_id);
    qDebug() << "avcodec_open2() for" << (descriptor ? descriptor->long_name : "") << "result" << result;
}

// Seconds per tick as a double, avoiding integer division: 1/90000 would otherwise become 0.
// Callers multiply by 1000 for milliseconds, so 135000 ticks of 1/90000 are 1500 ms.
double timeBaseValue(const boost::rational<int>& base)
{
    return static_cast<double>(base.numerator()) / static_cast<double>(base.denominator());
}

} // namespace

Decoder::Decoder() = default;

Decoder::Decoder(const AVStream* video, const AVStream* audio) : m_codecs(std::make_unique<DecoderState>())
{
    registerAll();
    if (video)
        initVideo(video);
    if (audio)
        initAudio(audio);
}

// Takes over the other decoder's codecs by swapping; its queued pictures and sound are not carried
// along.
Decoder::Decoder(Decoder&& other)
{
    swap(other);
}

// The parameter is taken by value, so after the swap it holds this decoder's former codecs and
// frees them when it is destroyed.
Decoder& Decoder::operator=(Decoder other)
{
    return swap(other);
}

// The queues hold raw pointers to frames and images, so they must be emptied by hand. The codec
// state is released afterwards, with the members.
Decoder::~Decoder()
{
    {
        std::lock_guard lock(m_videoMutex);
        clearVideoBuffers();
    }
    clearAudioBuffers();
}

// Exchanges the FFmpeg state alone. Queues, last timestamps, the pts offset and the duration stay
// where they are, so each decoder goes on with its own timing after the swap.
Decoder& Decoder::swap(Decoder& other) noexcept
{
    m_codecs.swap(other.m_codecs);
    return *this;
}

void Decoder::initVideo(const AVStream* stream)
{
    m_lastVideoPts = 0;
    const AVCodec* codec = nullptr;
    DecoderState& state = *m_codecs;
    state.videoContext = makeContext(stream, &codec);
    if (!state.videoContext)
        return;
    state.videoFrame = av_frame_alloc();
    state.rgbFrame = av_frame_alloc();
    const int width = state.videoContext->width;
    const int height = state.videoContext->height;
    const auto output = static_cast<AVPixelFormat>(video::toPixelFormat(QImage::Format_RGB32)->nativeHandle());
    // An unknown size or pixel format leaves the decoder without a scaler;
    // its pictures are then dropped.
    if (width > 0 && height > 0 && state.videoContext->pix_fmt != AV_PIX_FMT_NONE) {
        // addFrame() takes the image size from these fields, and decodeVideo() compares each new
        // picture with them before converting it.
        state.rgbFrame->width = width;
        state.rgbFrame->height = height;
        state.rgbFrame->format = output;
        // Alignment 1 packs the rows without padding: 1920 x 1080 pixels of 4 bytes need 8294400
        // bytes. The fill call below must use the same alignment, or the line sizes would not fit
        // the allocation.
        const int size = av_image_get_buffer_size(output, width, height, 1);
        state.rgbBuffer = static_cast<uint8_t*>(av_malloc(size));
        av_image_fill_arrays(state.rgbFrame->data, state.rgbFrame->linesize, state.rgbBuffer, output, width, height,
                             1);
        // Source and target sizes are equal, so this converts the pixel format without resizing.
        state.scaler = sws_getContext(width, height, state.videoContext->pix_fmt, width, height, output,
                                      SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    }
    openLogged(state.videoContext, codec);
}

void Decoder::initAudio(const AVStream* stream)
{
    m_decodedChunks = 0;
    m_lastAudioPts = 0;
    const AVCodec* codec = nullptr;
    DecoderState& state = *m_codecs;
    state.audioContext = makeContext(stream, &codec);
    if (!state.audioContext)
        return;
    state.audioFrame = av_frame_alloc();
    // The source's own layout: a mono source becomes two equal channels
    // instead of being read as half a stereo pair.
    AVChannelLayout input{};
    // A layout without a defined channel order cannot be used for mixing, so the default for the
    // channel count replaces it. The count is raised to at least 1, because 0 channels have no
    // layout.
    if (av_channel_layout_check(&stream->codecpar->ch_layout) &&
        stream->codecpar->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&input, &stream->codecpar->ch_layout);
    else
        av_channel_layout_default(&input, std::max(1, stream->codecpar->ch_layout.nb_channels));
    AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
    const int made = swr_alloc_set_opts2(&state.resampler, &output, AV_SAMPLE_FMT_S16, OutputRate, &input,
                                         static_cast<AVSampleFormat>(stream->codecpar->format),
                                         stream->codecpar->sample_rate, 0, nullptr);
    // The resampler keeps its own copy of the layout, so the local one is released whether or not
    // the setup succeeded.
    av_channel_layout_uninit(&input);
    if (made < 0 || swr_init(state.resampler) < 0) {
        qDebug() << "SWR_INIT ERROR";
        // Leaves the pointer null, which convertAudio() checks: packets are still decoded, but
        // yield no sound.
        swr_free(&state.resampler);
    }
    // Interleaved stereo has a single plane, so one pointer is enough. It holds
    // OutputBufferSamples samples per channel, the same limit convertAudio() passes to
    // swr_convert().
    av_samples_alloc(&state.audioBuffer, nullptr, 2, OutputBufferSamples, AV_SAMPLE_FMT_S16, 0);
    openLogged(state.audioContext, codec);
}

// Works out the times of one packet and advances m_lastVideoPts, so it must run once per packet
// and in decoding order. pts and dts stay in stream ticks, while the fields ending in Ms and the
// durations are in milliseconds.
Decoder::VideoTiming Decoder::calcVideoFrameDuration(const Packet& packet)
{
    const AVPacket* native = packet.nativeHandle();
    const double tbs = timeBaseValue(packet.timeBase());
    VideoTiming timing{};
    timing.pts = static_cast<double>(native->pts);
    if (native->pts == AV_NOPTS_VALUE) {
        qDebug() << "video pts is undefined";
        timing.pts = static_cast<double>(native->dts);
    }
    double ptsMs = timing.pts * tbs * 1000.0;
    // Both values are milliseconds before the offset is taken off, so the offset found below does
    // not disturb the difference.
    timing.frameDuration = ptsMs - m_lastVideoPts;
    {
        std::lock_guard lock(m_videoMutex);
        const int count = m_frameDurations.size();
        // Averages the durations at the up to five highest timestamps; this packet's own is not
        // among them, since addFrame() stores it later. Durations 40, 40, 40, 40 and 50 give 42.
        // With fewer than two entries the average stays 0 and is filled in below.
        if (count >= 2) {
            const int taken = std::min(5, count);
            auto it = m_frameDurations.constEnd();
            double sum = 0;
            for (int i = 0; i < taken; ++i)
                sum += (--it).value();
            timing.avgFrameDuration = sum / taken;
        }
        // A gap of over a second counts as a jump, not a duration: a first packet at 1500 ms gets
        // 50. This comes before the fallback below, so that the average takes the limited value
        // too.
        if (timing.frameDuration > 1000)
            timing.frameDuration = 50;
        if (timing.avgFrameDuration == 0)
            timing.avgFrameDuration = timing.frameDuration;
    }
    // -1 means not yet determined, so the first packet decides. A start beyond the whole duration,
    // compared in microseconds, shows that the stream's clock does not begin near 0. With a
    // duration of 60000000, a start at 3600000 ms becomes the offset and ptsMs is 0; a start at
    // 2000 ms leaves the offset 0.
    if (m_ptsOffset == -1) {
        m_ptsOffset = 0;
        if (ptsMs * 1000.0 > m_duration)
            m_ptsOffset = ptsMs;
    }
    m_lastVideoPts = ptsMs;
    timing.ptsMs = ptsMs - m_ptsOffset;
    timing.dts = static_cast<double>(native->dts);
    timing.dtsMs = timing.dts;
    const AVRational base = m_codecs->videoContext->time_base;
    qDebug().noquote() << QStringLiteral("video fps: %1/%2 timePts: %3msec frameDuration: %4")
                              .arg(base.num)
                              .arg(base.den)
                              .arg(timing.ptsMs)
                              .arg(timing.frameDuration);
    // An undefined dts is left as the raw marker value instead of being scaled. The pts offset is
    // not taken off dtsMs.
    if (native->dts != AV_NOPTS_VALUE)
        timing.dtsMs = timing.dts * tbs * 1000.0;
    return timing;
}

// Needs a scaler and a decoded picture in videoFrame. The returned image is the very one in the
// queue, not a second copy: popFrontFrame(true) deletes it, popFrontFrame(false) leaves it to
// whoever holds the pointer.
std::pair<QImage*, double> Decoder::addFrame(const VideoTiming& timing)
{
    DecoderState& state = *m_codecs;
    AVFrame* picture = state.videoFrame;
    sws_scale(state.scaler, picture->data, picture->linesize, 0, picture->height, state.rgbFrame->data,
              state.rgbFrame->linesize);
    // A deep copy at once: the buffer is reused for the next picture.
    auto* image = new QImage(QImage(state.rgbBuffer, state.rgbFrame->width, state.rgbFrame->height,
                                    state.rgbFrame->linesize[0], QImage::Format_RGB32)
                                 .copy());
    auto* frame = new DecodedFrame{image,       timing.frameDuration, timing.avgFrameDuration, timing.pts,
                                   timing.dts, timing.ptsMs,         timing.dtsMs};
    // Scaling and copying are done by now, so the lock is held just for the queue update.
    std::lock_guard lock(m_videoMutex);
    m_frames.append(frame);
    // Keyed by timestamp: two pictures with the same ptsMs share one entry, so this map can be
    // shorter than m_frames.
    m_frameDurations[timing.ptsMs] = timing.frameDuration;
    return {image, timing.ptsMs};
}

Either<Error, std::pair<QImage*, double>> Decoder::decodeVideo(Packet&& packet)
{
    if (!m_codecs || !m_codecs->videoContext || !avcodec_is_open(m_codecs->videoContext))
        return Error(Error::EndOfFile);
    // Done before sending, so a packet that gives no picture still moves m_lastVideoPts on.
    const VideoTiming timing = calcVideoFrameDuration(packet);
    DecoderState& state = *m_codecs;
    int sent = avcodec_send_packet(state.videoContext, packet.nativeHandle());
    if (sent == AVERROR(EAGAIN)) {
        // A picture is still waiting in the codec: take it first so that
        // this packet is not lost.
        if (avcodec_receive_frame(state.videoContext, state.videoFrame) == 0 && state.scaler)
            addFrame(timing);
        sent = avcodec_send_packet(state.videoContext, packet.nativeHandle());
    }
    if (sent < 0)
        return Error(Error::Failure);
    // Takes at most one picture per call. The codec may hold pictures back while it waits for
    // later packets, hence MoreDataNeeded instead of a failure.
    const int received = avcodec_receive_frame(state.videoContext, state.videoFrame);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
        return Error(Error::MoreDataNeeded);
    if (received < 0)
        return Error(Error::Failure);
    // The scaler and the RGB buffer were made for the size known at initVideo(); a picture of
    // another size must not be written into them.
    if (!state.scaler || state.videoFrame->width != state.rgbFrame->width ||
        state.videoFrame->height != state.rgbFrame->height)
        return Error(Error::UnsupportedImageFormat);
    return addFrame(timing);
}

Either<Error, std::pair<QImage*, double>> Decoder::decodeVideo(const Packet& packet)
{
    return decodeVideo(Packet(packet));
}

QByteArray Decoder::convertAudio(double frameDuration, double timePts)
{
    DecoderState& state = *m_codecs;
    AVFrame* frame = state.audioFrame;
    if (!state.resampler || !frame->extended_data || !frame->extended_data[0] || frame->nb_samples <= 0)
        return {};
    // n counts samples per channel. Input that does not fit in the output buffer stays inside the
    // resampler and comes out with a later call.
    const int n = swr_convert(state.resampler, &state.audioBuffer, OutputBufferSamples,
                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (n <= 0)
        return {};
    // Copies the bytes, since audioBuffer is overwritten by the next conversion.
    QByteArray chunk(reinterpret_cast<const char*>(state.audioBuffer), n * OutputBytesPerSample);
    std::lock_guard lock(m_audioMutex);
    // The count stops at 8. The four lists below grow together, so one index describes the same
    // chunk in each of them.
    m_decodedChunks = std::min(m_decodedChunks + 1, 8);
    m_samples.append(chunk);
    m_sampleSizes.append(chunk.size());
    m_sampleDurations.append(frameDuration);
    m_samplePts.append(timePts);
    return chunk;
}

Either<Error, std::pair<QByteArray, qint64>> Decoder::decodeAudio(Packet&& packet)
{
    if (!m_codecs || !m_codecs->audioContext || !avcodec_is_open(m_codecs->audioContext))
        return Error(Error::EndOfFile);
    DecoderState& state = *m_codecs;
    AVPacket* native = packet.nativeHandle();
    const AVRational packetBase{packet.timeBase().numerator(), packet.timeBase().denominator()};
    // Rewrites the dts inside the packet, from the packet's time base to the codec's; the overload
    // for const packets therefore passes a copy.
    if (native->dts != AV_NOPTS_VALUE)
        native->dts = av_rescale_q(native->dts, packetBase, state.audioContext->time_base);
    const double tbs = timeBaseValue(packet.timeBase());
    double timePts = static_cast<double>(native->pts);
    // One tick of the time base, used when the pts is undefined. timePts then stays the raw marker
    // value and m_lastAudioPts is not touched.
    double frameDuration = tbs * 1000.0;
    if (native->pts != AV_NOPTS_VALUE) {
        timePts = tbs * static_cast<double>(native->pts) * 1000.0;
        frameDuration = timePts - m_lastAudioPts;
        m_lastAudioPts = timePts;
        if (frameDuration > 1000)
            frameDuration = 50;
    } else {
        qDebug() << "audio pts is undefined";
    }
    const AVRational base = state.audioContext->time_base;
    qDebug().noquote() << QStringLiteral("audio fps: %1/%2 timePts: %3msec frameDuration: %4")
                              .arg(base.num)
                              .arg(base.den)
                              .arg(timePts)
                              .arg(frameDuration);
    // Returned in the packet's own ticks, unlike timePts, which is in milliseconds.
    const qint64 pts = native->pts;
    if (avcodec_send_packet(state.audioContext, native) < 0) {
        qDebug() << "avcodec_decode_audio4 no data read to buffer";
        return Error(Error::MoreDataNeeded);
    }
    // Every frame the packet gives becomes one chunk, so no sound is left
    // behind in the codec.
    QByteArray pcm;
    bool gotFrame = false;
    // Runs until the codec has nothing more to give. Chunks from one packet all carry the same
    // timePts and frameDuration.
    while (avcodec_receive_frame(state.audioContext, state.audioFrame) == 0) {
        gotFrame = true;
        pcm.append(convertAudio(frameDuration, timePts));
    }
    // Tests for decoded frames, not for bytes: a frame that converts to nothing still counts as
    // success, with empty data.
    if (!gotFrame)
        return Error(Error::MoreDataNeeded);
    return std::make_pair(pcm, pts);
}

Either<Error, std::pair<QByteArray, qint64>> Decoder::decodeAudio(const Packet& packet)
{
    return decodeAudio(Packet(packet));
}

// Takes no lock itself. The first duration erased is the one with the lowest timestamp, whereas
// the frame removed is the one queued earliest.
void Decoder::popFrontFrame(bool deleteImage)
{
    if (m_frames.isEmpty())
        return;
    DecodedFrame* frame = m_frames.takeFirst();
    if (deleteImage)
        delete frame->image;
    delete frame;
    if (!m_frameDurations.isEmpty())
        m_frameDurations.erase(m_frameDurations.begin());
}

// Locks nothing, so the destructor holds m_videoMutex around the call; clearAudioBuffers() takes
// its own mutex instead.
void Decoder::clearVideoBuffers()
{
    while (!m_frames.isEmpty())
        popFrontFrame(true);
    m_frameDurations.clear();
}

void Decoder::clearAudioBuffers()
{
    std::lock_guard lock(m_audioMutex);
    m_samples.clear();
    m_sampleSizes.clear();
    m_sampleDurations.clear();
    m_samplePts.clear();
}

int Decoder::framesOnQueue()
{
    std::lock_guard lock(m_videoMutex);
    return m_frames.size();
}

int Decoder::samplesOnQueue()
{
    std::lock_guard lock(m_audioMutex);
    return m_sampleSizes.size();
}

int Decoder::frameWidth() const
{
    return m_codecs && m_codecs->videoContext ? m_codecs->videoContext->width : 0;
}

int Decoder::frameHeight() const
{
    return m_codecs && m_codecs->videoContext ? m_codecs->videoContext->height : 0;
}

// The context remains owned by the decoder's state: it is freed with that state and moves along
// with it in a swap.
AVCodecContext* Decoder::nativeHandleVideo() const
{
    return m_codecs ? m_codecs->videoContext : nullptr;
}

AVCodecContext* Decoder::nativeHandleAudio() const
{
    return m_codecs ? m_codecs->audioContext : nullptr;
}

// Compared with the first video packet's time to choose the offset, so it has to be set before
// that packet is decoded.
void Decoder::setDuration(double microseconds)
{
    m_duration = microseconds;
}

// In milliseconds, or -1 while no video packet has settled it.
double Decoder::ptsOffset()
{
    return m_ptsOffset;
}

void swap(Decoder& a, Decoder& b) noexcept
{
    a.swap(b);
}

} // namespace kvz::av
