/*
 * Asks the source for the file's picture, scales it smoothly and hands it out as a bitmap.
 */
#include "platform/gui/ImageExtractor.h"

#include "platform/gui/GdiBitmap.h"

namespace platform {

ImageExtractor::ImageExtractor(std::shared_ptr<const ThumbnailSource> source, std::wstring path)
    : m_source(std::move(source)), m_path(std::move(path))
{
}

HBITMAP ImageExtractor::Extract(SIZE size, unsigned flags) const
{
    if (size.cx <= 0 || size.cy <= 0 || !m_source)
        return nullptr;
    const QImage picture = m_source->picture(m_path);
    if (picture.isNull())
        return nullptr;
    // A 200x100 picture asked for at 50x50 becomes 50x25 with the flag, so the bitmap can be
    // smaller than size, and 50x50 without it.
    const Qt::AspectRatioMode mode = (flags & IEIFLAG_ASPECT) ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
    const QImage scaled = picture.scaled(QSize(size.cx, size.cy), mode, Qt::SmoothTransformation);
    return GdiBitmap::fromImage(scaled.convertToFormat(QImage::Format_RGB32));
}

} // namespace platform
