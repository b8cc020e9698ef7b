/*
 * Shows the picture of its VideoPlayerSurface and paints the window colour around it. The surface
 * computes the picture rectangle, and this widget has it recomputed on every resize and calls its
 * paint from the paint event.
 */
#include "screendvr/VideoSurfaceWidget.h"

#include "screendvr/VideoPlayerSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVideoSurfaceFormat>

VideoSurfaceWidget::VideoSurfaceWidget(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setAutoFillBackground(false);
    // Qt no longer clears the background, so paintEvent has to fill whatever the picture leaves
    // open.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_PaintOnScreen, true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_surface = std::make_unique<VideoPlayerSurface>(this);
}

VideoSurfaceWidget::~VideoSurfaceWidget() = default;

QSize VideoSurfaceWidget::sizeHint() const
{
    return m_surface->surfaceFormat().sizeHint();
}

void VideoSurfaceWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_surface->isActive()) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    const QRect video = m_surface->videoRect();
    // A new frame repaints only the picture rectangle, so the bars are skipped then and filled
    // only when exposed.
    if (!video.contains(event->rect())) {
        for (const QRect& bar : event->region().subtracted(video))
            painter.fillRect(bar, palette().window());
    }
    m_surface->paint(&painter);
}

void VideoSurfaceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_surface->updateVideoRect();
}
