// The picture a mode shows, made from its displays' images, and how it is
// written: whole or not at all.
#pragma once

#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/phantom/PhantomPoint.h"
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

QImage toQImage(const RgbImage& image);
// 8-bit grey when every pixel is grey, as B's pictures are saved; else as
// toQImage.
QImage greyWhereGrey(const RgbImage& image);

// Where the M line or the Doppler gate lies on the B image: dotted down the
// line from the probe's face (a convex probe's line slants with it), the
// M window's or the gate's ends marked across it, from the mode's own
// settings.
void drawLineAndGate(QImage& b, bool gate);

// The picture of the mode as its displays show it now; null while a display
// has no image yet.
QImage modePicture(const ImagingMode& mode);

// What a saved picture says of itself beside its pixels.
struct PictureLabel {
    int probe = 0;
    int depthMm = 0;
    // How much of a time strip's sweep the picture holds; empty without a strip.
    std::string strip;
};

// The picture's real pixel size, from the B display's scale, and a text of
// the probe, mode and depth it was imaged with.
void labelPicture(QImage& picture, const ImagingMode& mode, const PictureLabel& label);

// Written under a temporary name and renamed: a file of that name is whole.
// False with why in `reason` (the system's own text for a failed write:
// "No space left on device", "Permission denied", ...); nothing is left
// under the temporary name then.
bool saveWhole(const QImage& image, const std::filesystem::path& path, std::string& reason);

} // namespace lumbo_image
