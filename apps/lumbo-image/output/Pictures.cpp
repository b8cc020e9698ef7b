/*
 * Turns grabbed display images into Qt pictures, marks and labels them, and writes them as PNG
 * files. modePicture() grabs what the mode's layout needs, converts it and has drawLineAndGate()
 * mark the B image beside a strip; labelPicture() and saveWhole() take a finished picture. A null
 * QImage stands for an image that is not there yet.
 */
#include "lumbo-image/output/Pictures.h"

namespace lumbo_image {

QImage toQImage(const RgbImage& image)
{
    if (image.empty())
        return QImage();
    // This QImage only refers to the pixels of `image`; copy() gives the result its own, so it may
    // outlive them.
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  QImage::Format_RGB32)
        .copy();
}

QImage greyWhereGrey(const RgbImage& image)
{
    // A single coloured pixel keeps the whole picture in colour.
    if (!std::all_of(image.pixels.begin(), image.pixels.end(), isGrey))
        return toQImage(image);
    QImage grey(image.width, image.height, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height; ++y) {
        // Qt pads rows to four bytes, so a row 101 pixels wide takes 104: each row's start has to
        // come from scanLine().
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < image.width; ++x)
            line[x] = static_cast<uchar>(image.at(x, y) & 0xFF);
    }
    return grey;
}

void drawLineAndGate(QImage& b, bool gate)
{
    const double line = lumboGetParam("M Horizontal Line Pos");
    const double start = lumboGetParam("M SV Start");
    const double size = lumboGetParam("M SV Size");
    const double bottom = lumboGetParam("b-depth") * 1000.0;
    const PixelSpot face = pixelOfLine(0, line, 0.0);
    const PixelSpot from = pixelOfLine(0, line, start);
    // The far mark stops at the picture's depth: with start 20000, size 40000 and a b-depth of 50,
    // it lies at 50000, not 60000.
    const PixelSpot to = pixelOfLine(0, line, std::min(start + size, bottom));
    // With a gate the dotted line ends at the gate's start and leaves its inside clear.
    const PixelSpot end = pixelOfLine(0, line, gate ? start : bottom);
    if (!face.valid || !from.valid || !to.valid || !end.valid)
        return;
    QPainter painter(&b);
    painter.setPen(QPen(QColor(255, 255, 0), 1, Qt::DotLine));
    painter.drawLine(QPointF(face.x, face.y), QPointF(end.x, end.y));
    painter.setPen(QPen(QColor(255, 255, 0), gate ? 1 : 2));
    // Across the line at each end.
    const double dx = to.x - face.x, dy = to.y - face.y;
    const double length = std::hypot(dx, dy);
    // Unit vector at right angles to the line: dx = 0, dy = 100 gives (-1, 0), a level mark 6
    // pixels to either side. With both ends on one pixel it falls back to level instead of
    // dividing by zero.
    const double ux = length > 0 ? -dy / length : 1, uy = length > 0 ? dx / length : 0;
    for (const PixelSpot& mark : {from, to})
        painter.drawLine(QPointF(mark.x - 6 * ux, mark.y - 6 * uy), QPointF(mark.x + 6 * ux, mark.y + 6 * uy));
}

QImage modePicture(const ImagingMode& mode)
{
    switch (mode.layout) {
    case Layout::Grey: {
        const GreyImage grey = grabGrey(0);
        if (grey.pixels.empty())
            return QImage();
        // The grey rows lie packed, so their length in bytes is passed; without it Qt would expect
        // rows padded to four bytes.
        return QImage(grey.pixels.data(), grey.width, grey.height, grey.width, QImage::Format_Grayscale8).copy();
    }
    case Layout::ColourOverB:
        return toQImage(grabRgb(0, Picture::ColourOverB));
    case Layout::Compound:
        return greyWhereGrey(grabRgb(0));
    case Layout::StripBesideB: {
        QImage b = toQImage(grabRgb(0));
        const QImage strip = toQImage(grabRgb(1));
        // Checked before anything is painted: one missing image makes the whole picture null.
        if (b.isNull() || strip.isNull())
            return QImage();
        drawLineAndGate(b, mode.number != 1);
        // The two may differ in height; the black fill covers what the shorter one leaves open.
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

void labelPicture(QImage& picture, const ImagingMode& mode, const PictureLabel& label)
{
    const PixelMap map = pixelMap(0);
    if (map.valid && map.dxPerPixel > 0 && map.dzPerPixel > 0) {
        // The scale is in µm per pixel, Qt's in pixels per metre: 100 µm per pixel gives 10000.
        picture.setDotsPerMeterX(static_cast<int>(std::lround(1e6 / map.dxPerPixel)));
        picture.setDotsPerMeterY(static_cast<int>(std::lround(1e6 / map.dzPerPixel)));
    }
    picture.setText("Probe", QString::number(label.probe));
    picture.setText("Mode", QString::fromUtf8(mode.title));
    picture.setText("Depth", QString::number(label.depthMm) + " mm");
    if (!label.strip.empty())
        picture.setText("Strip", QString::fromStdString(label.strip));
}

bool saveWhole(const QImage& image, const std::filesystem::path& path, std::string& reason)
{
    // Encoded in memory first, so a picture that cannot be encoded never touches the disk and a
    // failed write still has its errno.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        reason = "the picture cannot be encoded as PNG";
        return false;
    }
    std::filesystem::path part = path;
    // Beside the target, so that the rename stays within one file system and replaces an older
    // file in one step.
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
        // write() may take only part of the data or be interrupted by a signal: the loop goes on
        // from where it stopped.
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
    // Synced before the rename, so that the final name is not given to data the disk has yet to
    // take.
    if (written && ::fsync(fd) != 0) {
        reason = std::strerror(errno);
        written = false;
    }
    // Closed whether or not the write succeeded, but its error is reported only when no earlier
    // one has set `reason`.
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
        // This overwrites `error`, whose text has already gone into `reason`.
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

} // namespace lumbo_image
