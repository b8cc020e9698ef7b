#include "platform/avi/MovieView.h"

#include "platform/gui/CPaintDC.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform::avi {

void MovieView::showFrame(const MovieFrame& frame)
{
    QImage picture(frame.width, frame.height, QImage::Format_RGB32);
    for (int row = 0; row < frame.height; ++row)
        std::copy_n(frame.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width),
                    frame.width, reinterpret_cast<std::uint32_t*>(picture.scanLine(row)));
    std::lock_guard<std::mutex> guard(m_pictureLock);
    if (m_closing)
        return;
    m_picture = std::move(picture);
    // Drawn here into the back buffer, which the window's own thread then
    // shows; under the picture lock, so that the window cannot go meanwhile.
    {
        std::lock_guard<std::recursive_mutex> buffer(bufferMutex());
        drawMoviePicture(backBuffer(), m_picture);
    }
    ShowBackBuffer();
}

void MovieView::OnDestroy()
{
    {
        std::lock_guard<std::mutex> guard(m_pictureLock);
        m_closing = true;
    }
    CWnd::OnDestroy();
}

QImage MovieView::picture() const
{
    std::lock_guard<std::mutex> guard(m_pictureLock);
    return m_picture;
}

void MovieView::OnPaint()
{
    // The picture first: a picture thread takes the picture lock before the
    // buffer's, which the paint context holds.
    const QImage shown = picture();
    {
        CPaintDC dc(this);
        if (dc.image())
            drawMoviePicture(*dc.image(), shown);
    }
    // A picture that came meanwhile was drawn before this paint covered it
    // with the older one: paint again, or it stays hidden until the next.
    if (picture().cacheKey() != shown.cacheKey())
        Invalidate();
}

void MovieView::drawMoviePicture(QImage& target, const QImage& picture)
{
    QPainter painter(&target);
    painter.fillRect(target.rect(), Qt::black);
    if (!picture.isNull())
        painter.drawImage(target.rect(), picture);
}

} // namespace platform::avi
