/*
 * Scales QImages into one reusable frame, feeds it to an FFmpeg encoder and returns the packets
 * that come out. make fills a State with an opened codec context and that frame; encode converts
 * an image, sends it and then asks for one packet. Input and output are not paired, because a
 * codec may hold frames back or have to be emptied before it takes more, so packets collected
 * early wait in a queue in State. After the last image, null images drain the codec until an error
 * comes back.
 */
#include "av/Encoder.h"

#include "av/Registration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <deque>

namespace kvz::av::video {

struct Encoder::State
{
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    // Packets taken out early because the encoder would not accept input
    // before they were collected; handed out first.
    std::deque<Packet> pending;
    bool flushing = false;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Each of these calls accepts a null pointer, so a State that make filled only partly is
    // released correctly too.
    ~State()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    boost::optional<Error> send(const AVFrame* input);
    boost::optional<Error> takePacket(Packet& packet);
    Either<Error, Packet> receive();
};

// Tells the two empty cases apart: EAGAIN means the codec wants more input, EOF that it has been
// drained completely. A packet received is stamped with the encoder's time base, which a muxer
// needs to rescale its times.
boost::optional<Error> Encoder::State::takePacket(Packet& packet)
{
    const int result = avcodec_receive_packet(context, packet.nativeHandle());
    if (result == AVERROR(EAGAIN))
        return Error(Error::MoreDataNeeded);
    if (result == AVERROR_EOF)
        return Error(Error::EndOfFile);
    if (result < 0)
        return Error(Error::Failure);
    packet.timeBase(boost::rational<int>(context->time_base.num, context->time_base.den));
    return boost::none;
}

// Repeats until the codec takes the input. EAGAIN here means output must be collected first, so
// each round moves one packet to pending. A null input tells the codec that no more frames follow.
boost::optional<Error> Encoder::State::send(const AVFrame* input)
{
    for (;;) {
        const int result = avcodec_send_frame(context, input);
        if (result != AVERROR(EAGAIN))
            return result < 0 ? boost::optional<Error>(Error::Failure) : boost::none;
        Packet packet;
        // With neither input accepted nor a packet available the loop could make no progress, so
        // this ends it as a failure.
        if (takePacket(packet))
            return Error(Error::Failure);
        pending.push_back(std::move(packet));
    }
}

Either<Error, Packet> Encoder::State::receive()
{
    // Pending packets left the codec earlier than any it still holds, so serving them first keeps
    // the codec's output order.
    if (!pending.empty()) {
        Packet packet = std::move(pending.front());
        pending.pop_front();
        return packet;
    }
    Packet packet;
    if (const auto error = takePacket(packet))
        return *error;
    return packet;
}

Encoder::Encoder() = default;

// The source is left owning nothing.
Encoder::Encoder(Encoder&& other) noexcept = default;

// The former state moves into the parameter and is freed with it.
Encoder& Encoder::operator=(Encoder other) noexcept
{
    return swap(other);
}

Encoder::~Encoder() = default;

Encoder& Encoder::swap(Encoder& other) noexcept
{
    m_state.swap(other.m_state);
    return *this;
}

Either<Error, Encoder> Encoder::make(const EncoderId& id, const boost::rational<int>& timeBase, int width,
                                     int height, const PixelFormat& pixelFormat)
{
    return make(id, timeBase, width, height, pixelFormat, boost::none, boost::none, {});
}

Either<Error, Encoder> Encoder::make(const EncoderId& id, const boost::rational<int>& timeBase, int width,
                                     int height, const PixelFormat& pixelFormat,
                                     const boost::optional<int>& bitRate, const boost::optional<int>& gopSize,
                                     const Options& options)
{
    // Each early return below destroys this object and with it whatever the State owns so far.
    Encoder encoder;
    encoder.m_state = std::make_unique<State>();
    State& state = *encoder.m_state;
    const AVCodec* codec = id.nativeHandle();
    state.context = avcodec_alloc_context3(codec);
    if (!state.context)
        return Error(Error::Failure);
    AVCodecContext* context = state.context;
    context->codec_id = codec->id;
    context->codec_type = codec->type;
    // One tick of pts lasts this long: with 1/25, a pts of 50 is 2 seconds into the video.
    context->time_base = AVRational{timeBase.numerator(), timeBase.denominator()};
    context->width = width;
    context->height = height;
    context->pix_fmt = static_cast<AVPixelFormat>(pixelFormat.nativeHandle());
    // Without a value, bit rate and GOP size keep the defaults that avcodec_alloc_context3 set.
    // Both have to be in place before the codec is opened.
    if (bitRate)
        context->bit_rate = *bitRate;
    if (gopSize)
        context->gop_size = *gopSize;
    if (codec->id == AV_CODEC_ID_MPEG1VIDEO)
        context->mb_decision = FF_MB_DECISION_RD;

    AVDictionary* dictionary = nullptr;
    setEntries(&dictionary, options, false);
    const int opened = openCodec(context, codec, &dictionary);
    // Entries still in the dictionary are freed before the result is checked, so success and
    // failure both release them.
    av_dict_free(&dictionary);
    if (opened < 0)
        return Error(Error::InvalidCodecParameters);

    // The picture is allocated once; av_frame_make_writable in encode copies
    // it only while the codec still holds a reference to the last one.
    state.frame = av_frame_alloc();
    if (!state.frame)
        return Error(Error::Failure);
    state.frame->width = width;
    state.frame->height = height;
    state.frame->format = context->pix_fmt;
    if (av_frame_get_buffer(state.frame, 0) < 0)
        return Error(Error::Failure);
    return encoder;
}

Either<Error, Packet> Encoder::encode(const QImage& image, qint64 pts)
{
    if (!m_state)
        return Error(Error::EndOfFile);
    State& state = *m_state;
    if (image.isNull()) {
        // The end of input is signalled once; later null images only fetch packets. The flag is
        // set before sending, so a failed signal is not repeated.
        if (!state.flushing) {
            state.flushing = true;
            if (const auto error = state.send(nullptr))
                return *error;
        }
        return state.receive();
    }

    // Once flushing has begun, an image that gets this far ends in Failure, because the codec
    // refuses frames after the end signal.
    const auto format = toPixelFormat(image.format());
    if (!format)
        return Error(Error::UnsupportedImageFormat);
    AVFrame* frame = state.frame;
    // Reuses the scaler while source size and format stay the same; otherwise FFmpeg frees it and
    // builds another. The result must therefore replace the stored pointer, even when it is null.
    state.scaler = sws_getCachedContext(state.scaler, image.width(), image.height(),
                                        static_cast<AVPixelFormat>(format->nativeHandle()), frame->width,
                                        frame->height, static_cast<AVPixelFormat>(frame->format),
                                        SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!state.scaler)
        return Error(Error::UnsupportedImageFormat);
    if (av_frame_make_writable(frame) < 0)
        return Error(Error::Failure);
    // swscale reads four plane pointers whatever the format's plane count.
    const uint8_t* const planes[4] = {image.constBits(), nullptr, nullptr, nullptr};
    // The stride comes from the image because rows may be padded: a 3 pixel wide RGB888 image
    // normally has 9 bytes of pixels but 12 bytes per line.
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(state.scaler, planes, strides, 0, image.height(), frame->data, frame->linesize);
    frame->pts = pts;
    if (const auto error = state.send(frame))
        return *error;
    return state.receive();
}

int Encoder::frameWidth() const
{
    return m_state ? m_state->context->width : 0;
}

int Encoder::frameHeight() const
{
    return m_state ? m_state->context->height : 0;
}

AVCodecContext* Encoder::nativeHandle() const
{
    return m_state ? m_state->context : nullptr;
}

void swap(Encoder& a, Encoder& b) noexcept
{
    a.swap(b);
}

} // namespace kvz::av::video
