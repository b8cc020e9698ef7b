/*
 * Receives frames for a widget and draws them from its paint event. start records the image format
 * and works out the target rectangle, present stores a frame and repaints that rectangle at once,
 * and paint maps the stored frame and draws it. stop drops the frame and leaves the surface
 * inactive until the next start.
 */
#include "screendvr/VideoPlayerSurface.h"

#include <QPainter>
#include <QVideoSurfaceFormat>
#include <QWidget>

VideoPlayerSurface::VideoPlayerSurface(QWidget* widget, QObject* parent)
    : QAbstractVideoSurface(parent), m_widget(widget)
{
}

// Only frames in plain memory are offered, because paint reads the pixels through a mapped
// pointer.
QList<QVideoFrame::PixelFormat> VideoPlayerSurface::supportedPixelFormats(
    QAbstractVideoBuffer::HandleType handleType) const
{
    if (handleType != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB565, QVideoFrame::Format_RGB555};
}

bool VideoPlayerSurface::isFormatSupported(const QVideoSurfaceFormat& format) const
{
    return QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat()) != QImage::Format_Invalid &&
           !format.frameSize().isEmpty() && format.handleType() == QAbstractVideoBuffer::NoHandle;
}

bool VideoPlayerSurface::start(const QVideoSurfaceFormat& format)
{
    const QImage::Format imageFormat = QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat());
    if (imageFormat == QImage::Format_Invalid || format.frameSize().isEmpty())
        return false;
    m_imageFormat = imageFormat;
    m_sourceRect = format.viewport();
    // The base class stores the format here, and updateVideoRect reads it back, so the rectangle
    // must be computed afterwards.
    QAbstractVideoSurface::start(format);
    m_widget->updateGeometry();
    updateVideoRect();
    return true;
}

void VideoPlayerSurface::stop()
{
    m_currentFrame = QVideoFrame();
    m_targetRect = QRect();
    QAbstractVideoSurface::stop();
    m_widget->update();
}

bool VideoPlayerSurface::present(const QVideoFrame& frame)
{
    // A frame that differs from the started format stops the surface, and the caller has to start
    // it again with the new one.
    if (surfaceFormat().pixelFormat() != frame.pixelFormat() || surfaceFormat().frameSize() != frame.size()) {
        setError(IncorrectFormatError);
        stop();
        return false;
    }
    m_currentFrame = frame;
    m_widget->repaint(m_targetRect);
    return true;
}

void VideoPlayerSurface::updateVideoRect()
{
    const QSize hint = surfaceFormat().sizeHint();
    // Bounding by the hint prevents enlarging. A 1920x1080 hint in a 960x720 widget gives 960x540,
    // and centring puts its top at 90.
    QSize size = hint.scaled(m_widget->size().boundedTo(hint), Qt::KeepAspectRatio);
    m_targetRect = QRect(QPoint(0, 0), size);
    m_targetRect.moveCenter(m_widget->rect().center());
}

void VideoPlayerSurface::paint(QPainter* painter)
{
    if (!m_currentFrame.map(QAbstractVideoBuffer::ReadOnly))
        return;
    const QTransform saved = painter->transform();
    // Such frames store the bottom line first. The two steps turn y into height - y, which draws
    // the picture upright.
    if (surfaceFormat().scanLineDirection() == QVideoSurfaceFormat::BottomToTop) {
        painter->scale(1, -1);
        painter->translate(0, -m_widget->height());
    }
    // The image borrows the mapped memory without copying, so it must not be used after unmap.
    const QImage image(m_currentFrame.bits(), m_currentFrame.width(), m_currentFrame.height(),
                       m_currentFrame.bytesPerLine(), m_imageFormat);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(m_targetRect, image, m_sourceRect);
    painter->setTransform(saved);
    m_currentFrame.unmap();
}
