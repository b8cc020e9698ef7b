// The picture a mode shows, made from its displays' images, and how it is
// written: whole or not at all.
#pragma once

#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "Modes.h"
#include "PhantomPoint.h"
#include "lumbo/lumbo.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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

// What a saved picture says of itself beside its pixels.
struct PictureLabel {
    int probe = 0;
    int depthMm = 0;
};

// The picture's real pixel size, from the B display's scale, and a text of
// the probe, mode and depth it was imaged with.
inline void labelPicture(QImage& picture, const ImagingMode& mode, const PictureLabel& label)
{
    const PixelMap map = pixelMap(0);
    if (map.valid && map.dxPerPixel > 0 && map.dzPerPixel > 0) {
        picture.setDotsPerMeterX(static_cast<int>(std::lround(1e6 / map.dxPerPixel)));
        picture.setDotsPerMeterY(static_cast<int>(std::lround(1e6 / map.dzPerPixel)));
    }
    picture.setText("Probe", QString::number(label.probe));
    picture.setText("Mode", QString::fromUtf8(mode.title));
    picture.setText("Depth", QString::number(label.depthMm) + " mm");
}

// Written under a temporary name and renamed: a file of that name is whole.
// False with why in `reason` (the system's own text for a failed write:
// "No space left on device", "Permission denied", ...); nothing is left
// under the temporary name then.
inline bool saveWhole(const QImage& image, const std::filesystem::path& path, std::string& reason)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        reason = "the picture cannot be encoded as PNG";
        return false;
    }
    std::filesystem::path part = path;
    part += ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const char* data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    bool written = true;
    while (written && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written) {
            data += n;
            left -= static_cast<std::size_t>(n);
        } else {
            reason = n < 0 ? std::strerror(errno) : "nothing written";
        }
    }
    if (written && ::fsync(fd) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    if (::close(fd) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(part, path, error);
    if (written && error)
        reason = error.message();
    if (!written || error) {
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

} // namespace lumbo_image
