/*
 * Muxes one encoded video stream into a container. open picks the format, creates the stream from
 * the encoder's settings and writes the header; write rescales packets and passes them on; close
 * writes the trailer and releases the output. m_context is set only after the header has been
 * written, so a context stored there can take packets and is owed a trailer, while a failing open
 * frees its new context by hand.
 */
#include "av/Muxer.h"

#include "av/Registration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kvz::av {
namespace {

// Files are matched by name, so "clip.webm" selects WebM. An rtp address has no telling extension,
// so that format is requested by its short name. Null means nothing matched.
const AVOutputFormat* chooseFormat(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme.isEmpty() || scheme == QLatin1String("file"))
        return av_guess_format(nullptr, url.toEncoded().constData(), nullptr);
    if (scheme == QLatin1String("rtp"))
        return av_guess_format("rtp", nullptr, nullptr);
    return av_guess_format(nullptr, url.toString().toUtf8().constData(), nullptr);
}

QByteArray outputName(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile().toUtf8() : url.toEncoded();
}

bool hasFile(const AVFormatContext* context)
{
    // Formats flagged AVFMT_NOFILE do their own input and output, so pb must be neither opened nor
    // closed for them.
    return !(context->oformat->flags & AVFMT_NOFILE);
}

// Trailer, then the output; the first failure is the one reported.
boost::optional<Error> finish(AVFormatContext* context)
{
    boost::optional<Error> error;
    // The trailer comes first because it also writes out packets still queued for interleaving,
    // which needs the output open.
    if (av_write_trailer(context) < 0)
        error = Error(Error::WriteError);
    if (hasFile(context) && avio_closep(&context->pb) < 0 && !error)
        error = Error(Error::WriteError);
    avformat_free_context(context);
    return error;
}

} // namespace

struct Muxer::Context
{
    // Has no destructor to free it; close does that through finish.
    AVFormatContext* format = nullptr;
};

Muxer::Muxer() = default;

// The source is left owning nothing.
Muxer::Muxer(Muxer&& other) noexcept = default;

Muxer& Muxer::operator=(Muxer other) noexcept
{
    return swap(other);
}

Muxer::~Muxer()
{
    // An error from finishing is lost here; a caller who needs it calls close first.
    close();
}

Muxer& Muxer::swap(Muxer& other) noexcept
{
    m_context.swap(other.m_context);
    return *this;
}

Either<Error, int> Muxer::open(const QUrl& url, const Options& options, const video::Encoder& encoder)
{
    registerAll();
    const AVOutputFormat* format = chooseFormat(url);
    if (!format)
        return Error(Error::UnknownFormat);
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, format, nullptr, nullptr) < 0 || !context)
        return Error(Error::Failure);

    const AVCodecContext* settings = encoder.nativeHandle();
    AVStream* stream = settings ? avformat_new_stream(context, nullptr) : nullptr;
    // An encoder without state gives null settings and so a null stream, and the short circuit
    // keeps both from being dereferenced. Only 0 from avformat_query_codec is a definite no; a
    // negative answer means unknown and is let through.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, settings) < 0 ||
        avformat_query_codec(format, settings->codec_id, FF_COMPLIANCE_NORMAL) == 0) {
        avformat_free_context(context);
        return Error(Error::MuxerDoesNotSupportCodec);
    }
    // This is only a request: writing the header may change the stream's time base, which is why
    // write reads it again for each packet.
    stream->time_base = settings->time_base;
    // The encoder's time base is the video's frame grid: stored as the rate,
    // a reader sees the intended rate even where frames were skipped.
    stream->avg_frame_rate = av_inv_q(settings->time_base);
    // Metadata has to be set before the header is written.
    setEntries(&context->metadata, options, true);

    if (hasFile(context) && avio_open(&context->pb, outputName(url).constData(), AVIO_FLAG_WRITE) < 0) {
        avformat_free_context(context);
        return Error(Error::CouldNotOpenUrl);
    }
    if (avformat_write_header(context, nullptr) < 0) {
        if (hasFile(context))
            avio_closep(&context->pb);
        avformat_free_context(context);
        return Error(Error::WriteError);
    }

    // The former output is finished only now, when nothing in this open can fail any more except
    // allocation; its own result is dropped.
    close();
    m_context = std::make_unique<Context>();
    m_context->format = context;
    return stream->index;
}

boost::optional<Error> Muxer::write(int stream, Packet&& packet)
{
    AVFormatContext* context = nativeHandle();
    AVPacket* native = packet.nativeHandle();
    if (!context || !native || stream < 0 || stream >= static_cast<int>(context->nb_streams))
        return Error(Error::WriteError);
    native->stream_index = stream;
    const AVRational streamBase = context->streams[stream]->time_base;
    rescaleTimes(packet, boost::rational<int>(streamBase.num, streamBase.den));
    const int result = av_interleaved_write_frame(context, native);
    // The container took the data; what is left of the packet is blank.
    av_packet_unref(native);
    // Unreferencing resets the packet's fields, so the stream index is put back.
    native->stream_index = stream;
    return result < 0 ? boost::optional<Error>(Error::WriteError) : boost::none;
}

boost::optional<Error> Muxer::write(int stream, const Packet& packet)
{
    // Writes a copy, so the caller's packet keeps its data and times.
    return write(stream, Packet(packet));
}

boost::optional<Error> Muxer::close()
{
    if (!m_context)
        return boost::none;
    // Moving the context out first leaves the muxer closed even if finishing fails, and a second
    // close then does nothing.
    const auto context = std::move(m_context);
    return finish(context->format);
}

bool Muxer::isOpen() const
{
    return m_context != nullptr;
}

AVFormatContext* Muxer::nativeHandle() const
{
    return m_context ? m_context->format : nullptr;
}

void swap(Muxer& a, Muxer& b) noexcept
{
    a.swap(b);
}

void rescaleTimes(Packet& packet, const boost::rational<int>& to)
{
    AVPacket* native = packet.nativeHandle();
    const boost::rational<int> from = packet.timeBase();
    const AVRational source{from.numerator(), from.denominator()};
    const AVRational target{to.numerator(), to.denominator()};
    // AV_NOPTS_VALUE marks a missing time and must not be scaled into a number. A defined pts of 3
    // going from 1/25 to 1/1000 becomes 120.
    if (native->pts != AV_NOPTS_VALUE)
        native->pts = av_rescale_q(native->pts, source, target);
    if (native->dts != AV_NOPTS_VALUE)
        native->dts = av_rescale_q(native->dts, source, target);
}

} // namespace kvz::av
