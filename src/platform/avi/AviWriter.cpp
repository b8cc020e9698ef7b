#include "platform/avi/AviWriter.h"

#include "platform/avi/AviHeaderPatch.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>

namespace platform::avi {

struct AviWriter::Context {
    std::string path;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AviStreamInfo info;
    const AviCompressor* compressor = nullptr;
    int quality = 0;
    AVCodecContext* encoder = nullptr;
    SwsContext* converter = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    int64_t lastPosition = -1;

    ~Context() { release(); }

    void release()
    {
        sws_freeContext(converter);
        converter = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
        stream = nullptr;
        headerWritten = false;
    }

    // Hands every packet the encoder has ready to the file; the bytes stored,
    // or -1.
    int64_t drainEncoder()
    {
        int64_t stored = 0;
        for (;;) {
            const int received = avcodec_receive_packet(encoder, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return stored;
            if (received < 0)
                return -1;
            const int64_t size = packet->size;
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            if (av_write_frame(format, packet) < 0)
                stored = -1;
            else if (stored >= 0)
                stored += size;
            av_packet_unref(packet);
        }
    }

    int64_t writeRaw(int64_t position, const void* bitmap, std::size_t bytes)
    {
        if (av_new_packet(packet, static_cast<int>(bytes)) < 0)
            return -1;
        std::copy_n(static_cast<const uint8_t*>(bitmap), bytes, packet->data);
        packet->stream_index = stream->index;
        packet->pts = packet->dts = av_rescale_q(position, AVRational{int(info.scale), int(info.rate)}, stream->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        const bool written = av_write_frame(format, packet) >= 0;
        av_packet_unref(packet);
        return written ? static_cast<int64_t>(bytes) : -1;
    }

    int64_t writeCompressed(int64_t position, const void* bitmap)
    {
        if (av_frame_make_writable(frame) < 0)
            return -1;
        // The bitmap runs bottom-up: its last row is the picture's top.
        const int stride = info.width * 4;
        const uint8_t* top = static_cast<const uint8_t*>(bitmap) + static_cast<std::size_t>(stride) * (info.height - 1);
        const uint8_t* planes[1] = {top};
        const int strides[1] = {-stride};
        sws_scale(converter, planes, strides, 0, info.height, frame->data, frame->linesize);
        frame->pts = position;
        frame->pict_type = AV_PICTURE_TYPE_I;
        frame->quality = encoder->global_quality;
        if (avcodec_send_frame(encoder, frame) < 0)
            return -1;
        return drainEncoder();
    }

    bool openEncoder()
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(compressor->encoder);
        if (!codec)
            return false;
        encoder = avcodec_alloc_context3(codec);
        frame = av_frame_alloc();
        if (!encoder || !frame)
            return false;
        encoder->width = info.width;
        encoder->height = info.height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // MPEG-4 counts time in 16 bits: the reduced fraction keeps 1000 / 30000 in range.
        av_reduce(&encoder->time_base.num, &encoder->time_base.den, info.scale, info.rate, 65535);
        encoder->max_b_frames = 0;
        encoder->gop_size = 0;
        encoder->codec_tag = compressor->fourcc;
        // Quality 10000 is the finest quantiser, 0 the coarsest.
        const int quantiser = 31 - std::clamp(quality, 0, 10000) * 30 / 10000;
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = quantiser * FF_QP2LAMBDA;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(encoder, codec, nullptr) < 0)
            return false;
        frame->format = encoder->pix_fmt;
        frame->width = info.width;
        frame->height = info.height;
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        converter = sws_getContext(info.width, info.height, AV_PIX_FMT_BGRA, info.width, info.height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!converter || avcodec_parameters_from_context(stream->codecpar, encoder) < 0)
            return false;
        stream->codecpar->codec_tag = compressor->fourcc;
        return true;
    }
};

AviWriter::AviWriter() : m_context(std::make_unique<Context>()) {}

AviWriter::~AviWriter()
{
    close();
}

bool AviWriter::open(const std::string& path)
{
    close();
    Context& c = *m_context;
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi || avformat_alloc_output_context2(&c.format, avi, nullptr, path.c_str()) < 0 || !c.format)
        return false;
    c.packet = av_packet_alloc();
    if (!c.packet || avio_open(&c.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        c.release();
        return false;
    }
    c.path = path;
    return true;
}

bool AviWriter::createStream(const AviStreamInfo& info)
{
    Context& c = *m_context;
    if (!c.format || c.stream || info.scale == 0 || info.rate == 0 || info.scale > INT32_MAX ||
        info.rate > INT32_MAX || info.width <= 0 || info.height <= 0)
        return false;
    // A frame travels in one packet, whose size FFmpeg counts in an int.
    if (int64_t{info.width} * info.height * 4 > INT32_MAX)
        return false;
    c.stream = avformat_new_stream(c.format, nullptr);
    if (!c.stream)
        return false;
    c.info = info;
    c.stream->time_base = AVRational{int(info.scale), int(info.rate)};
    return true;
}

bool AviWriter::makeCompressed(const AviCompressor& compressor, int quality)
{
    Context& c = *m_context;
    if (!c.stream || c.headerWritten || !compressor.encoder)
        return false;
    c.compressor = &compressor;
    c.quality = quality;
    return true;
}

bool AviWriter::setFormat(int width, int height, uint16_t bitsPerPixel)
{
    Context& c = *m_context;
    if (!c.stream || c.headerWritten || bitsPerPixel != 32 || width != c.info.width || height != c.info.height)
        return false;
    AVDictionary* options = nullptr;
    if (c.compressor) {
        if (!c.openEncoder())
            return false;
    } else {
        AVCodecParameters* parameters = c.stream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
        parameters->codec_tag = 0;
        parameters->format = AV_PIX_FMT_BGRA;
        parameters->bits_per_coded_sample = bitsPerPixel;
        parameters->width = width;
        parameters->height = height;
        av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    }
    const bool written = avformat_write_header(c.format, &options) >= 0;
    av_dict_free(&options);
    c.headerWritten = written;
    c.lastPosition = -1;
    return written;
}

bool AviWriter::hasStream() const
{
    return m_context->stream != nullptr;
}

bool AviWriter::isWritable() const
{
    return m_context->headerWritten;
}

int64_t AviWriter::write(int64_t position, const void* bitmap, std::size_t bytes)
{
    Context& c = *m_context;
    const std::size_t frameBytes = std::size_t(c.info.width) * std::size_t(c.info.height) * 4;
    // The file takes frames in order only.
    if (!c.headerWritten || !bitmap || bytes < frameBytes || position <= c.lastPosition)
        return -1;
    c.lastPosition = position;
    return c.encoder ? c.writeCompressed(position, bitmap) : c.writeRaw(position, bitmap, frameBytes);
}

bool AviWriter::close()
{
    Context& c = *m_context;
    if (!c.format)
        return true;
    bool ok = true;
    if (c.headerWritten) {
        if (c.encoder && (avcodec_send_frame(c.encoder, nullptr) < 0 || c.drainEncoder() < 0))
            ok = false;
        if (av_write_trailer(c.format) < 0)
            ok = false;
    }
    const bool patch = c.headerWritten;
    if (c.format->pb && avio_closep(&c.format->pb) < 0)
        ok = false;
    c.release();
    if (patch && ok)
        ok = patchStreamHeader(c.path, c.info.scale, c.info.rate, c.info.suggestedBufferSize);
    c.compressor = nullptr;
    return ok;
}

} // namespace platform::avi
