#pragma once

#include "platform/gui/GdiplusBitmap.h"

#include <cstddef>
#include <memory>

class CDC;

namespace platform::gui {

// A picture decoded from bytes (BMP, JPEG, GIF, ICO, PNG; Windows metafiles
// are not read here) whose size is told in HIMETRIC units (0.01 mm), from
// the picture's own resolution (96 pixels per inch when it has none).
class OlePicture {
public:
    // Null when the bytes are not a picture of those formats.
    static std::shared_ptr<const OlePicture> load(const void* data, std::size_t size);

    long widthHimetric() const { return m_width; }
    long heightHimetric() const { return m_height; }

    // Draws the source part, in HIMETRIC units with y growing upward from
    // the bottom (so a source at y = height with a negative height is the
    // picture upright), into (x, y, cx, cy) of the context. False for an
    // empty source or target.
    bool render(CDC* dc, int x, int y, int cx, int cy, long xSrc, long ySrc, long cxSrc, long cySrc) const;

    explicit OlePicture(const QImage& image);

private:
    Gdiplus::Bitmap m_bitmap;
    long m_width = 0;
    long m_height = 0;
};

} // namespace platform::gui
