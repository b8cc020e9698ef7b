#include "platform/capture/VideoCaptureStream.h"

#include "platform/avi/FfmpegHandles.h"
#include "platform/avi/MovieFrame.h"
#include "platform/capture/VideoCaptureError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace platform::avi {

namespace {

std::atomic<unsigned long> g_captureStarts{0};

// Device-independent bitmap rows are padded to whole 32-bit words.
int dibStride(int width)
{
    return (width * 3 + 3) & ~3;
}

int interruptWhenStopping(void* flag)
{
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

struct VideoCaptureStream::Input {
    FormatPtr format;
    DecoderPtr decoder;
    int stream = -1;
};

VideoCaptureStream::VideoCaptureStream(VideoInputDevice device) : m_device(std::move(device)) {}

VideoCaptureStream::~VideoCaptureStream()
{
    stop();
}

int VideoCaptureStream::frameBytes() const
{
    return dibStride(m_width) * m_height;
}

unsigned long VideoCaptureStream::startCount()
{
    return g_captureStarts.load();
}

void VideoCaptureStream::start(FrameSink sink)
{
    if (running())
        return;
    avdevice_register_all();
    const AVInputFormat* inputFormat = av_find_input_format(m_device.format.c_str());
    if (!inputFormat)
        throw VideoCaptureError("No input format " + m_device.format, AVERROR_DEMUXER_NOT_FOUND);
    m_stopping = false;
    auto input = std::make_unique<Input>();
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw VideoCaptureError("Allocating the capture of " + m_device.url, AVERROR(ENOMEM));
    // A device that stops delivering must not hold the thread past stop().
    opened->interrupt_callback = {interruptWhenStopping, &m_stopping};
    if (const int status = avformat_open_input(&opened, m_device.url.c_str(), inputFormat, nullptr); status < 0)
        throw VideoCaptureError("Opening " + m_device.url, status);
    input->format.reset(opened);
    if (const int status = avformat_find_stream_info(opened, nullptr); status < 0)
        throw VideoCaptureError("Reading the streams of " + m_device.url, status);
    const AVCodec* codec = nullptr;
    input->stream = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (input->stream < 0 || !codec)
        throw VideoCaptureError("No video stream in " + m_device.url,
                                input->stream < 0 ? input->stream : AVERROR_DECODER_NOT_FOUND);
    input->decoder.reset(avcodec_alloc_context3(codec));
    if (!input->decoder)
        throw VideoCaptureError("Allocating the decoder of " + m_device.url, AVERROR(ENOMEM));
    const AVCodecParameters* parameters = opened->streams[input->stream]->codecpar;
    if (const int status = avcodec_parameters_to_context(input->decoder.get(), parameters); status < 0)
        throw VideoCaptureError("Setting up the decoder of " + m_device.url, status);
    if (const int status = avcodec_open2(input->decoder.get(), codec, nullptr); status < 0)
        throw VideoCaptureError("Opening the decoder of " + m_device.url, status);
    const int width = input->decoder->width;
    const int height = input->decoder->height;
    if (width < 1 || height < 1 || width > kMaxMovieFrameSide || height > kMaxMovieFrameSide)
        throw VideoCaptureError("Unusable picture size from " + m_device.url, AVERROR_INVALIDDATA);
    m_width = width;
    m_height = height;
    m_input = std::move(input);
    ++g_captureStarts;
    m_thread = std::thread([this, sink = std::move(sink)] { run(sink); });
}

void VideoCaptureStream::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    m_thread.join();
    m_input.reset();
}

void VideoCaptureStream::run(FrameSink sink)
{
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return;
    SwsContext* scaler = nullptr;
    const int stride = dibStride(m_width);
    std::vector<unsigned char> topDown(static_cast<std::size_t>(stride) * static_cast<std::size_t>(m_height));
    std::vector<unsigned char> picture(topDown.size());
    AVFormatContext* format = m_input->format.get();
    AVCodecContext* decoder = m_input->decoder.get();
    while (!m_stopping) {
        const int status = av_read_frame(format, packet.get());
        if (status == AVERROR(EAGAIN))
            continue;
        if (status < 0)
            break;
        const bool ours = packet->stream_index == m_input->stream;
        const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : -1;
        av_packet_unref(packet.get());
        if (sent < 0)
            continue;
        while (!m_stopping && avcodec_receive_frame(decoder, frame.get()) == 0) {
            // Every picture is brought to the negotiated size, whatever the
            // device sends later.
            const auto sourceFormat = static_cast<AVPixelFormat>(frame->format);
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, sourceFormat, m_width, m_height,
                                          AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!scaler)
                continue;
            uint8_t* planes[4] = {topDown.data(), nullptr, nullptr, nullptr};
            int strides[4] = {stride, 0, 0, 0};
            if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != m_height)
                continue;
            for (int row = 0; row < m_height; ++row)
                std::memcpy(picture.data() + static_cast<std::size_t>(m_height - 1 - row) * stride,
                            topDown.data() + static_cast<std::size_t>(row) * stride, stride);
            sink(picture.data(), static_cast<int>(picture.size()), 24);
        }
    }
    ScalerPtr release(scaler);
}

} // namespace platform::avi
