// Encodes 300 desktop-like 1024 x 768 ARGB frames (a still picture with a
// window moving over it) with the screen recorder tool's settings (yuv420p,
// 800 kbit/s, 30 fps time base), once through kvz::av::video::Encoder and
// once through libswscale and libavcodec directly, for vp8 and mpeg4.

#include "av/Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// Feeds the same drawn frames to two encoding paths, the Encoder class and plain FFmpeg calls, and
// reports frames/s for each. encodeAll owns the loop: it draws each picture with the clock
// stopped, hands it to the path's callback, and ends a round with a null image. On that null image
// the callback drains its encoder and opens a new one, so every round starts on a fresh stream.
// Both paths must keep the same size, bit rate and time base for their ratio to mean anything.
constexpr int width = 1024, height = 768, frames = 300, bitRate = 800000;

QImage desktop()
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(120, 160, 200));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(30, 30 + i * 56, 48, 48, QColor(200, 200 - i * 10, 80 + i * 10));
    painter.fillRect(0, height - 40, width, 40, QColor(40, 40, 40));
    return image;
}

// The desktop with the window at the frame's place.
void drawFrame(const QImage& background, QImage& frame, int index)
{
    // A deep copy, so that painting the window leaves the background clean for the next frame.
    frame = background.copy();
    QPainter painter(&frame);
    // The window moves two pixels right and one down per frame. From frame 263 on its right edge
    // passes 1024 (100 + 526 + 400 = 1026) and the painter clips it.
    const QRect window(100 + index * 2, 80 + index, 400, 300);
    painter.fillRect(window, QColor(236, 236, 236));
    painter.fillRect(window.x(), window.y(), window.width(), 24, QColor(50, 90, 160));
    for (int line = 0; line < 10; ++line)
        painter.fillRect(window.x() + 16, window.y() + 40 + line * 24, 200 + (line * 37) % 150, 10, Qt::black);
}

// `encodeOne` gets images with time stamps 0 to 299, then a null image with 300. That last call is
// timed too, so draining and reopening count in both paths.
template <typename EncodeOne>
void encodeAll(benchmark::State& state, EncodeOne&& encodeOne)
{
    const QImage background = desktop();
    QImage frame;
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            state.PauseTiming();
            drawFrame(background, frame, i);
            state.ResumeTiming();
            encodeOne(frame, i);
        }
        encodeOne(QImage(), frames);
    }
    // A rate over all rounds: two iterations count 600 frames.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void ours(benchmark::State& state, const char* codec)
{
    using namespace kvz::av::video;
    auto made = Encoder::make(*EncoderId::fromCodecName(codec), {1, 30}, width, height,
                              *PixelFormat::make("yuv420p"), bitRate, boost::none, {});
    // The left side stands for failure here, the right side holds the encoder.
    if (made.isLeft())
        throw std::runtime_error("encoder did not open");
    // Kept outside the callback, which captures it by reference and replaces it after each round.
    Encoder encoder = std::move(made.right());
    encodeAll(state, [&](const QImage& image, int pts) {
        if (!image.isNull()) {
            benchmark::DoNotOptimize(encoder.encode(image, pts));
            return;
        }
        // A fresh encoder for the next iteration once this one is drained.
        while (encoder.encode(QImage(), pts).isRight()) {
        }
        encoder = std::move(Encoder::make(*EncoderId::fromCodecName(codec), {1, 30}, width, height,
                                          *PixelFormat::make("yuv420p"), bitRate, boost::none, {})
                                .right());
    });
}

// The same work with FFmpeg's own calls.
struct Direct
{
    // Null at first, so that the first open() has nothing to free.
    AVCodecContext* context = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;

    explicit Direct(const char* codec) { open(codec); }
    ~Direct()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    // Also serves to reopen: the old context is freed first, and the frame is unreferenced, which
    // clears its size and format, so these are set again before a new buffer is allocated.
    void open(const char* codecName)
    {
        avcodec_free_context(&context);
        const AVCodec* codec = avcodec_find_encoder(avcodec_descriptor_get_by_name(codecName)->id);
        context = avcodec_alloc_context3(codec);
        context->time_base = {1, 30};
        context->width = width;
        context->height = height;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->bit_rate = bitRate;
        if (avcodec_open2(context, codec, nullptr) < 0)
            throw std::runtime_error("encoder did not open");
        av_frame_unref(frame);
        frame->width = width;
        frame->height = height;
        frame->format = AV_PIX_FMT_YUV420P;
        av_frame_get_buffer(frame, 0);
    }

    // Stops at the first result other than 0, which is how libavcodec says both that it needs more
    // input and that a flushed stream has ended.
    void drain()
    {
        while (avcodec_receive_packet(context, packet) == 0)
            av_packet_unref(packet);
    }

    void encode(const QImage& image, int pts)
    {
        // The context is reused while the sizes and formats stay the same. Source and target sizes
        // are equal, so the work is colour conversion; ARGB32 pixels lie in memory as B, G, R, A
        // on a little-endian machine.
        scaler = sws_getCachedContext(scaler, image.width(), image.height(), AV_PIX_FMT_BGRA, width, height,
                                      AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        // The encoder may still hold a reference to the buffer sent last. This gives the frame a
        // buffer of its own before it is overwritten.
        av_frame_make_writable(frame);
        const uint8_t* const planes[4] = {image.constBits(), nullptr, nullptr, nullptr};
        const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, planes, strides, 0, image.height(), frame->data, frame->linesize);
        frame->pts = pts;
        avcodec_send_frame(context, frame);
        drain();
    }
};

void reference(benchmark::State& state, const char* codec)
{
    Direct direct(codec);
    encodeAll(state, [&](const QImage& image, int pts) {
        if (!image.isNull()) {
            direct.encode(image, pts);
            return;
        }
        // A null frame starts the flush. A context flushed this way takes no more frames, hence
        // the reopening.
        avcodec_send_frame(direct.context, nullptr);
        direct.drain();
        direct.open(codec);
    });
}

} // namespace

// The names become "ours/vp8" and "reference/vp8", which the reporter pairs by what follows the
// prefix. Both sides need the same iteration count and time options, as these become part of the
// name.
BENCHMARK_CAPTURE(ours, vp8, "vp8")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(reference, vp8, "vp8")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(ours, mpeg4, "mpeg4")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(reference, mpeg4, "mpeg4")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
