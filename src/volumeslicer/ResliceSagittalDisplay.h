#pragma once

#include <QImage>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include <mutex>

// The slice view of the reslice window: the slice stretched over the whole
// view, a depth ruler on the left and the needle ruler with its cursor.
class ResliceSagittalDisplay : public QWidget {
    Q_OBJECT
public:
    explicit ResliceSagittalDisplay(QWidget* parent = nullptr);

    // depth in mm.
    void setDisplayParams(int depth, int micronsX, int micronsY, int depthOffset);
    // Copies of the processor's geometry, taken when the tool sets it, so
    // that painting never reads the processor while it recomputes.
    void setNeedle(const double* origin, const double* steps, int outputHeight, int outputWidth, float pixelSize);

    QPoint cursor() const { return m_cursor; }
    bool hasImage() const;

public slots:
    // Takes ownership of image (delete[]); null only schedules a repaint.
    void setImgData(unsigned char* image, int imW, int imH);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DrawDepthRuler(class QPainter& painter) const;
    void DrawNeedleRuler(class QPainter& painter) const;

    QVector<QRgb> m_grey;
    QImage m_image;
    int m_depth = 0;
    int m_micronsX = 1;
    int m_micronsY = 1;
    int m_depthOffset = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    double m_needleOrigin[2] = {0.0, 0.0};
    double m_needleSteps[2] = {0.0, 0.0};
    int m_outputHeight = 0;
    int m_outputWidth = 0;
    float m_pixelSize = 0.0f;
    // A standard mutex, so that the thread checker sees the slice's hand-off.
    mutable std::mutex m_mutex;
    QPoint m_cursor;
};
