/*
 * Paints the last slice stretched over the widget, with a depth scale at the left edge, a scale
 * along the needle and a line at the cursor's height whose distance along the needle is written at
 * the bottom. The setters may be called from other threads: they store their values under m_mutex,
 * and paintEvent holds the same lock while it draws.
 */
#include "volumeslicer/ResliceSagittalDisplay.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

ResliceSagittalDisplay::ResliceSagittalDisplay(QWidget* parent) : QWidget(parent)
{
    m_grey.reserve(256);
    // Entry i is opaque grey with i in red, green and blue: 128 gives 0xFF808080.
    for (unsigned i = 0; i < 256; ++i)
        m_grey.append(0xFF000000u + i * 0x010101u);
    m_cursor = rect().center();
}

void ResliceSagittalDisplay::setDisplayParams(int depth, int micronsX, int micronsY, int depthOffset)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_depth = depth;
    m_micronsX = micronsX;
    m_micronsY = micronsY;
    m_depthOffset = depthOffset;
}

void ResliceSagittalDisplay::setNeedle(const double* origin, const double* steps, int outputHeight, int outputWidth,
                                       float pixelSize)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_needleOrigin[0] = origin[0];
    m_needleOrigin[1] = origin[1];
    m_needleSteps[0] = steps[0];
    m_needleSteps[1] = steps[1];
    m_outputHeight = outputHeight;
    m_outputWidth = outputWidth;
    m_pixelSize = pixelSize;
}

bool ResliceSagittalDisplay::hasImage() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return !m_image.isNull();
}

void ResliceSagittalDisplay::setImgData(unsigned char* image, int imW, int imH)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (image != nullptr) {
            // A size of 0 or less keeps the previous picture, but the buffer is freed all the
            // same.
            if (imW > 0 && imH > 0) {
                m_imageWidth = imW;
                m_imageHeight = imH;
                // view only wraps the caller's buffer, with imW bytes per row because the rows
                // carry no padding; copy() takes the pixels over before the buffer is freed.
                QImage view(image, imW, imH, imW, QImage::Format_Indexed8);
                view.setColorTable(m_grey);
                m_image = view.copy();
            }
            delete[] image;
        }
    }
    // Painting stays on the GUI thread whichever thread delivered the slice.
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

void ResliceSagittalDisplay::paintEvent(QPaintEvent* event)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    if (!m_image.isNull()) {
        const QImage scaled = m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }
    // Both rulers read the settings without locking, since m_mutex is already held here and cannot
    // be taken twice.
    DrawDepthRuler(painter);
    DrawNeedleRuler(painter);
    painter.end();
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

void ResliceSagittalDisplay::DrawDepthRuler(QPainter& painter) const
{
    painter.setPen(Qt::white);
    const int n = m_depth / 10;
    const double scale = static_cast<double>(m_depth) / height() * 1000.0;  // um per pixel
    if (n < 0 || scale <= 0.0)
        return;
    for (int i = 0; i <= n; ++i) {
        // One tick per 10 mm, labelled in cm. With a depth of 80 and a height of 400, scale is 200
        // um per pixel and tick 3 falls on 3 * 10000 / 200 = 150.
        const int y = static_cast<int>(i * 10000 / scale);
        painter.drawLine(0, y, i % 5 == 0 ? 8 : 3, y);
        painter.drawText(10, y, QString("%1").arg(i));
    }
}

void ResliceSagittalDisplay::DrawNeedleRuler(QPainter& painter) const
{
    const int w = width(), h = height();
    painter.setPen(Qt::cyan);
    const bool placed = m_outputWidth > 0 && m_outputHeight > 0;
    if (placed) {
        const double sx = static_cast<double>(w) / m_outputWidth, sy = static_cast<double>(h) / m_outputHeight;
        for (int d = 0; d <= 150; d += 10) {
            // Turns a grid position into widget pixels: with 480 rows shown on 960 pixels, origin
            // row 40 and row step 3, the mark for 50 lies at (150 + 40) * 2 = 380.
            const int px = static_cast<int>((m_needleSteps[0] * d + m_needleOrigin[0]) * sx);
            const int py = static_cast<int>((m_needleSteps[1] * d + m_needleOrigin[1]) * sy);
            painter.drawLine(px, py, px + (d % 50 == 0 ? 8 : 3), py);
            painter.drawText(px - 20, py, QString("%1").arg(d));
        }
    }
    painter.drawLine(w / 2 - 20, m_cursor.y(), w / 2 + 20, m_cursor.y());
    // Without a needle placed (or one that does not move in depth) no
    // distance along it can be given.
    if (!placed || m_needleSteps[1] == 0.0)
        return;
    painter.setPen(QPen(QBrush(Qt::white), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Inverts the row mapping of the marks above: with the same numbers, cursor 380 is grid row
    // 190, and (190 - 40) / 3 gives 50 mm.
    const double along = (static_cast<double>(m_cursor.y()) * m_outputHeight / h - m_needleOrigin[1]) / m_needleSteps[1];
    painter.drawText(rect().bottomLeft(), QString("%1 mm").arg(static_cast<int>(along)));
}

void ResliceSagittalDisplay::mousePressEvent(QMouseEvent* event)
{
    m_cursor = event->pos();
    update();
}

void ResliceSagittalDisplay::wheelEvent(QWheelEvent* event)
{
    // An ordinary wheel notch reports 120, so it moves the line by one pixel.
    m_cursor.ry() += event->angleDelta().y() / 120;
    update();
}
