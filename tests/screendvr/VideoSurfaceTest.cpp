#include "screendvr/VideoPlayerSurface.h"
#include "screendvr/VideoSurfaceWidget.h"

#include <QVideoSurfaceFormat>

#include <gtest/gtest.h>

namespace {

// Top half red, bottom half blue in memory order.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height / 2; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), width, qRgb(255, 0, 0));
    return image;
}

QImage shown(VideoSurfaceWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(VideoSurface, OffersFiveFormatsForPlainMemoryOnly)
{
    VideoSurfaceWidget widget;
    const auto* surface = widget.videoSurface();
    EXPECT_EQ(surface->supportedPixelFormats(QAbstractVideoBuffer::NoHandle),
              (QList<QVideoFrame::PixelFormat>{QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32,
                                               QVideoFrame::Format_ARGB32_Premultiplied, QVideoFrame::Format_RGB565,
                                               QVideoFrame::Format_RGB555}));
    EXPECT_TRUE(surface->supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle).isEmpty());
}

TEST(VideoSurface, StartRefusesUnmappedFormatsAndEmptySizes)
{
    VideoSurfaceWidget widget;
    auto* surface = widget.videoSurface();
    EXPECT_FALSE(surface->start(QVideoSurfaceFormat(QSize(64, 48), QVideoFrame::Format_YUV420P)));
    EXPECT_FALSE(surface->start(QVideoSurfaceFormat(QSize(0, 48), QVideoFrame::Format_RGB32)));
    EXPECT_FALSE(surface->isActive());
    EXPECT_TRUE(surface->start(QVideoSurfaceFormat(QSize(64, 48), QVideoFrame::Format_RGB32)));
    EXPECT_TRUE(surface->isActive());
    EXPECT_EQ(widget.sizeHint(), QSize(64, 48));
}

// Asked through Qt's surface, as a media service asks it: the answer is the
// one start gives.
TEST(VideoSurface, SupportsWhatStartTakes)
{
    VideoSurfaceWidget widget;
    const QAbstractVideoSurface& surface = *widget.videoSurface();
    struct Case
    {
        QSize size;
        QVideoFrame::PixelFormat format;
        QAbstractVideoBuffer::HandleType handle;
        bool supported;
    };
    for (const Case& c : {Case{QSize(64, 48), QVideoFrame::Format_RGB32, QAbstractVideoBuffer::NoHandle, true},
                          Case{QSize(64, 48), QVideoFrame::Format_RGB565, QAbstractVideoBuffer::NoHandle, true},
                          Case{QSize(0, 48), QVideoFrame::Format_RGB32, QAbstractVideoBuffer::NoHandle, false},
                          Case{QSize(64, 0), QVideoFrame::Format_ARGB32, QAbstractVideoBuffer::NoHandle, false},
                          Case{QSize(64, 48), QVideoFrame::Format_YUV420P, QAbstractVideoBuffer::NoHandle, false},
                          Case{QSize(64, 48), QVideoFrame::Format_RGB32, QAbstractVideoBuffer::GLTextureHandle,
                               false}}) {
        const QVideoSurfaceFormat format(c.size, c.format, c.handle);
        EXPECT_EQ(surface.isFormatSupported(format), c.supported) << c.size.width() << "x" << c.size.height()
                                                                  << " format " << c.format << " handle " << c.handle;
    }
}

TEST(VideoSurface, FrameOfAnotherSizeOrFormatStopsTheSurface)
{
    VideoSurfaceWidget widget;
    auto* surface = widget.videoSurface();
    for (const QImage& wrong : {halves(32, 24), halves(64, 48).convertToFormat(QImage::Format_RGB16)}) {
        ASSERT_TRUE(surface->start(QVideoSurfaceFormat(QSize(64, 48), QVideoFrame::Format_RGB32)));
        EXPECT_TRUE(surface->present(QVideoFrame(halves(64, 48))));
        EXPECT_FALSE(surface->present(QVideoFrame(wrong)));
        EXPECT_EQ(surface->error(), QAbstractVideoSurface::IncorrectFormatError);
        EXPECT_FALSE(surface->isActive());
        EXPECT_TRUE(surface->videoRect().isEmpty());
    }
}

TEST(VideoSurface, DrawsCentredWithBarsAndNeverBeyondItsSize)
{
    struct Case
    {
        QSize frame;
        QRect expected;
    };
    // A 320 x 180 (16:9) widget: a large 4:3 frame is fitted to the height,
    // a small one stays at its own size.
    for (const Case& c : {Case{QSize(640, 480), QRect(40, 0, 240, 180)}, Case{QSize(120, 90), QRect(100, 45, 120, 90)}}) {
        VideoSurfaceWidget widget;
        widget.resize(320, 180);
        auto* surface = widget.videoSurface();
        QImage picture(c.frame, QImage::Format_RGB32);
        picture.fill(qRgb(0, 200, 0));
        ASSERT_TRUE(surface->start(QVideoSurfaceFormat(c.frame, QVideoFrame::Format_RGB32)));
        ASSERT_TRUE(surface->present(QVideoFrame(picture)));
        EXPECT_EQ(surface->videoRect(), c.expected);
        const QImage image = shown(widget);
        EXPECT_EQ(image.pixel(c.expected.center()), qRgb(0, 200, 0));
        EXPECT_EQ(image.pixel(c.expected.left() - 2, c.expected.center().y()), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(c.expected.right() + 2, c.expected.center().y()), qRgb(0, 0, 0));
    }
}

TEST(VideoSurface, BottomToTopFramesAreDrawnUpright)
{
    VideoSurfaceWidget widget;
    widget.resize(64, 48);
    auto* surface = widget.videoSurface();
    QVideoSurfaceFormat format(QSize(64, 48), QVideoFrame::Format_RGB32);
    for (auto direction : {QVideoSurfaceFormat::TopToBottom, QVideoSurfaceFormat::BottomToTop}) {
        format.setScanLineDirection(direction);
        ASSERT_TRUE(surface->start(format));
        ASSERT_TRUE(surface->present(QVideoFrame(halves(64, 48))));
        const QImage image = shown(widget);
        // Memory's first lines are the picture's top, or its bottom.
        const QRgb top = direction == QVideoSurfaceFormat::TopToBottom ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        EXPECT_EQ(image.pixel(32, 5), top);
        EXPECT_NE(image.pixel(32, 42), top);
    }
}

TEST(VideoSurface, InactiveSurfaceShowsOnlyTheBackground)
{
    VideoSurfaceWidget widget;
    widget.resize(40, 30);
    const QImage image = shown(widget);
    EXPECT_EQ(image.pixel(20, 15), qRgb(0, 0, 0));
}
