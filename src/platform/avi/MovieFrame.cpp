/*
 * Turns a movie's first picture, or any decoded FFmpeg picture, into opaque 32-bit pixels of a
 * wanted size. firstMovieFrame opens the file and a video decoder, feeds it packets until a
 * picture comes out and passes that to movieFrameOf for scaling. Each failure on the way gives an
 * empty frame.
 */
#include "platform/avi/MovieFrame.h"

#include "platform/avi/FfmpegHandles.h"
#include "platform/avi/MovieInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace platform::avi {

namespace {

// Feeds the stream's packets to the decoder until it gives out a picture;
// at the end of the file the decoder is drained. False when none comes.
bool decodeFirstPicture(AVFormatContext* format, int streamIndex, AVCodecContext* decoder, AVFrame* frame)
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return false;
    while (av_read_frame(format, packet.get()) >= 0) {
        const bool ours = packet->stream_index == streamIndex;
        // Packets of other streams are read and released without reaching the decoder.
        const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : 0;
        av_packet_unref(packet.get());
        // A packet the decoder rejects is passed over, so damage at the start does not end the
        // search. EAGAIN means that output must be taken first, which the next step does.
        if (sent < 0 && sent != AVERROR(EAGAIN))
            continue;
        if (ours && avcodec_receive_frame(decoder, frame) == 0)
            return true;
    }
    // A null packet starts the draining: a decoder that delays its output may hold the only
    // picture of a very short clip until then.
    avcodec_send_packet(decoder, nullptr);
    return avcodec_receive_frame(decoder, frame) == 0;
}

} // namespace

MovieFrame movieFrameOf(const AVFrame& picture, int width, int height)
{
    if (picture.width < 1 || picture.height < 1)
        return {};
    ScalerPtr scaler(
        sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), width, height,
                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    MovieFrame result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // BGRA is a packed format, so one plane is enough; a row 320 pixels wide takes 1280 bytes.
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(result.pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    if (sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) != height)
        return {};
    // BGRA bytes are 0xAARRGGBB words on this little-endian machine; a
    // decoder that carries no alpha may leave it at 0.
    for (uint32_t& pixel : result.pixels)
        pixel |= 0xFF000000u;
    return result;
}

namespace {

// At the limit on both sides a frame takes 16384 × 16384 × 4 bytes, which is 1 GiB.
bool frameSideFits(int side)
{
    return side >= 1 && side <= kMaxMovieFrameSide;
}

} // namespace

MovieFrame firstMovieFrame(const std::string& path, int width, int height)
{
    // Only both sides at 0 ask for the movie's own size; 0 × 100 is refused by the check below.
    const bool ownSize = width == 0 && height == 0;
    if (!ownSize && (!frameSideFits(width) || !frameSideFits(height)))
        return {};
    FormatPtr format = openMovieInput(path);
    if (!format)
        return {};
    int streamIndex = -1;
    DecoderPtr decoder = openBestStreamDecoder(format.get(), AVMEDIA_TYPE_VIDEO, streamIndex);
    if (!decoder)
        return {};
    FramePtr picture(av_frame_alloc());
    if (!picture || !decodeFirstPicture(format.get(), streamIndex, decoder.get(), picture.get()))
        return {};
    // The movie's own size is checked on the decoded picture, the one whose size is used for the
    // result.
    if (ownSize && (!frameSideFits(picture->width) || !frameSideFits(picture->height)))
        return {};
    return ownSize ? movieFrameOf(*picture, picture->width, picture->height) : movieFrameOf(*picture, width, height);
}

} // namespace platform::avi
