#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QRect>
#include <QVideoFrame>

class QPainter;
class QWidget;

// Keeps the last presented frame and paints it into its widget, centred,
// scaled down with its aspect ratio kept and never beyond its own size.
class VideoPlayerSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    VideoPlayerSurface(QWidget* widget, QObject* parent = nullptr);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType handleType = QAbstractVideoBuffer::NoHandle) const override;
    // What start takes: a frame size and a pixel format an image can hold, in plain memory.
    bool isFormatSupported(const QVideoSurfaceFormat& format) const override;
    bool start(const QVideoSurfaceFormat& format) override;
    void stop() override;
    bool present(const QVideoFrame& frame) override;

    void paint(QPainter* painter);
    QRect videoRect() const { return m_targetRect; }
    void updateVideoRect();

private:
    QWidget* m_widget;
    QImage::Format m_imageFormat = QImage::Format_Invalid;
    QRect m_targetRect;
    QRect m_sourceRect;
    QVideoFrame m_currentFrame;
};
