#include "platform/avi/MovieView.h"

#include "platform/CRect.h"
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
    // Under the lock, so that the window cannot go while the request is made.
    RedrawWindow();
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
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const QImage shown = picture();
    if (!dc.image())
        return;
    QPainter painter(dc.image());
    painter.fillRect(0, 0, client.Width(), client.Height(), Qt::black);
    if (!shown.isNull())
        painter.drawImage(QRect(0, 0, client.Width(), client.Height()), shown);
}

} // namespace platform::avi
