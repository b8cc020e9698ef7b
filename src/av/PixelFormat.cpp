/*
 * Converts pixel formats between FFmpeg's numbers, their names and QImage layouts, answering a
 * failed lookup with an empty value instead of AV_PIX_FMT_NONE.
 */
#include "av/PixelFormat.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace kvz::av::video {

boost::optional<PixelFormat> PixelFormat::make(const QString& name)
{
    const AVPixelFormat format = av_get_pix_fmt(name.toUtf8().constData());
    if (format == AV_PIX_FMT_NONE)
        return boost::none;
    return PixelFormat(format);
}

std::vector<PixelFormat> PixelFormat::list()
{
    return {};
}

QString PixelFormat::name() const
{
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(m_format));
    return name ? QString::fromUtf8(name) : QString();
}

boost::optional<PixelFormat> toPixelFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return PixelFormat(AV_PIX_FMT_MONOWHITE);
    // 0xAARRGGBB words lie in memory as B, G, R, A on this little-endian host.
    case QImage::Format_RGB32:
    // Format_RGB32 keeps 0xFF in its top byte, so red 0xFFFF0000 lies as 00 00 FF FF and the last
    // byte reads as full alpha.
    case QImage::Format_ARGB32:
        return PixelFormat(AV_PIX_FMT_BGRA);
    default:
        return boost::none;
    }
}

} // namespace kvz::av::video
