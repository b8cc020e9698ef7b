// The picture a mode shows, made from its displays' images, and how it is
// written: whole or not at all.
#pragma once

#include "ImageGrab.h"
#include "Modes.h"
#include "PhantomPoint.h"
#include "lumbo/lumbo.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace lumbo_image {

inline QImage toQImage(const RgbImage& image)
{
    if (image.empty())
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  QImage::Format_RGB32)
        .copy();
}

// Where the M line or the Doppler gate lies on the B image: the line's
// element and the depths it spans, from the mode's own settings.
inline void drawLineAndGate(QImage& b, bool gate)
{
    LumboProbeInfo probe{};
    if (!lumboGetProbeInfo(&probe) || probe.elements <= 0)
        return;
    const double element = lumboGetParam("M Horizontal Line Pos");
    const double start = lumboGetParam("M SV Start");
    const double size = lumboGetParam("M SV Size");
    const double lateral = (element - (probe.elements - 1) / 2.0) * probe.pitch;
    const PixelSpot top = pixelOf(0, lateral, gate ? start : 0.0);
    const PixelSpot bottom = pixelOf(0, lateral, gate ? start + size : 1e6);
    if (!top.valid || !bottom.valid)
        return;
    QPainter painter(&b);
    painter.setPen(QPen(QColor(255, 255, 0), 1, Qt::DotLine));
    if (!gate) {
        painter.drawLine(QPointF(top.x, top.y), QPointF(bottom.x, std::min<double>(bottom.y, b.height() - 1)));
        const PixelSpot from = pixelOf(0, lateral, start), to = pixelOf(0, lateral, start + size);
        painter.setPen(QPen(QColor(255, 255, 0), 3));
        painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
        return;
    }
    const PixelSpot face = pixelOf(0, lateral, 0.0);
    painter.drawLine(QPointF(face.x, face.y), QPointF(top.x, top.y));
    painter.setPen(QPen(QColor(255, 255, 0), 1));
    for (const PixelSpot& end : {top, bottom})
        painter.drawLine(QPointF(end.x - 6, end.y), QPointF(end.x + 6, end.y));
}

// The picture of the mode as its displays show it now; null while a display
// has no image yet.
inline QImage modePicture(const ImagingMode& mode)
{
    switch (mode.layout) {
    case Layout::Grey: {
        const GreyImage grey = grabGrey(0);
        if (grey.pixels.empty())
            return QImage();
        return QImage(grey.pixels.data(), grey.width, grey.height, grey.width, QImage::Format_Grayscale8).copy();
    }
    case Layout::ColourOverB:
        return toQImage(grabRgb(0, Picture::ColourOverB));
    case Layout::Compound:
        return toQImage(grabRgb(0));
    case Layout::StripBesideB: {
        QImage b = toQImage(grabRgb(0));
        const QImage strip = toQImage(grabRgb(1));
        if (b.isNull() || strip.isNull())
            return QImage();
        drawLineAndGate(b, mode.number != 1);
        QImage both(b.width() + strip.width(), std::max(b.height(), strip.height()), QImage::Format_RGB32);
        both.fill(Qt::black);
        QPainter painter(&both);
        painter.drawImage(0, 0, b);
        painter.drawImage(b.width(), 0, strip);
        return both;
    }
    }
    return QImage();
}

// Written under a temporary name and renamed: a file of that name is whole.
inline bool saveWhole(const QImage& image, const std::filesystem::path& path)
{
    std::filesystem::path part = path;
    part += ".part";
    std::error_code error;
    if (image.isNull() || !image.save(QString::fromStdString(part.string()), "PNG")) {
        std::filesystem::remove(part, error);
        return false;
    }
    std::filesystem::rename(part, path, error);
    return !error;
}

} // namespace lumbo_image
