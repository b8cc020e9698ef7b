/*
 * Supplies movie thumbnails in two steps: handles picks movies by their path, and picture decodes
 * the first frame and wraps its four-byte pixels as an image, or returns a null image for an empty
 * frame.
 */
#include "widgets/MovieThumbnailSource.h"

#include "platform/Utf8.h"
#include "platform/avi/MovieFrame.h"
#include "widgets/CThumbNailer.h"

bool MovieThumbnailSource::handles(const std::wstring& path) const
{
    return CThumbNailer::IsMovieFile(CString(path), false);
}

QImage MovieThumbnailSource::picture(const std::wstring& path) const
{
    const platform::avi::MovieFrame frame = platform::avi::firstMovieFrame(platform::toUtf8(path), 0, 0);
    if (frame.empty())
        return {};
    // The image only borrows the frame's pixels: return a copy.
    return QImage(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height, frame.width * 4,
                  QImage::Format_RGB32)
        .copy();
}
