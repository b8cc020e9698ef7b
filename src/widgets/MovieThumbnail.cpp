#include "widgets/MovieThumbnail.h"

#include "platform/Utf8.h"
#include "platform/avi/MovieFrame.h"
#include "platform/gui/GdiBitmap.h"

#include <QImage>

HBITMAP movieThumbnailHBmp(const CString& path, const CSize& size)
{
    const platform::avi::MovieFrame frame = platform::avi::firstMovieFrame(platform::toUtf8(path.str()), size.cx, size.cy);
    if (frame.empty())
        return nullptr;
    const QImage picture(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height,
                         frame.width * 4, QImage::Format_RGB32);
    // The image only borrows the frame's pixels: the handle gets a copy.
    return GdiBitmap::fromImage(picture.copy());
}
