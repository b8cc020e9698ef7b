#pragma once

#include <QWidget>

#include <memory>

class VideoPlayerSurface;

// The picture area of the video player: paints its surface's frame and
// fills the rest with its background.
class VideoSurfaceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurfaceWidget(QWidget* parent = nullptr);
    ~VideoSurfaceWidget() override;

    VideoPlayerSurface* videoSurface() const { return m_surface.get(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<VideoPlayerSurface> m_surface;
};
