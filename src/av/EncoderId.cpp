/*
 * Finds FFmpeg's video encoders by listing them, by encoder name or by codec name. All three ways
 * pass through videoEncoder, so an EncoderId they return never holds a null codec, a decoder or an
 * audio encoder.
 */
#include "av/EncoderId.h"

#include "av/Registration.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kvz::av::video {
namespace {

boost::optional<EncoderId> videoEncoder(const AVCodec* codec)
{
    if (!codec || !av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO)
        return boost::none;
    return EncoderId(codec);
}

} // namespace

std::vector<EncoderId> EncoderId::list()
{
    registerAll();
    std::vector<EncoderId> encoders;
    // FFmpeg keeps its position in this pointer, and null starts at the first codec.
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (const auto id = videoEncoder(codec))
            encoders.push_back(*id);
    }
    return encoders;
}

boost::optional<EncoderId> EncoderId::fromName(const QString& name)
{
    registerAll();
    return videoEncoder(avcodec_find_encoder_by_name(name.toUtf8().constData()));
}

boost::optional<EncoderId> EncoderId::fromCodecName(const QString& codecName)
{
    registerAll();
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(codecName.toUtf8().constData());
    if (!descriptor)
        return boost::none;
    // Goes from codec name to id to encoder: "vp8" can lead to the encoder "libvpx", while
    // "libvpx" itself is no codec name and yields none.
    return videoEncoder(avcodec_find_encoder(descriptor->id));
}

QString EncoderId::name() const
{
    return QString::fromUtf8(m_codec->name);
}

QString EncoderId::codecName() const
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(m_codec->id);
    return descriptor ? QString::fromUtf8(descriptor->name) : name();
}

} // namespace kvz::av::video
