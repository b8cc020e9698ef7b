#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QImage>

#include <memory>
#include <string>

namespace Gdiplus {

struct EncoderParameters;

// A picture of 24 or 32 bits per pixel with pixel access, decoded from and
// encoded to files by MIME type.
class Bitmap {
public:
    Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    // Decodes the file; GetLastStatus tells whether that worked.
    explicit Bitmap(const std::wstring& path);
    explicit Bitmap(const QImage& image);

    // Null for a file that does not decode.
    static std::unique_ptr<Bitmap> FromFile(const std::wstring& path);
    // A copy of a bitmap handle's pixels; null for a null handle.
    static std::unique_ptr<Bitmap> FromHBITMAP(HBITMAP bitmap);

    Status GetLastStatus() const { return m_status; }
    unsigned GetWidth() const { return static_cast<unsigned>(m_image.width()); }
    unsigned GetHeight() const { return static_cast<unsigned>(m_image.height()); }
    PixelFormat GetPixelFormat() const;
    Status GetPixel(int x, int y, Color* color) const;
    Status SetPixel(int x, int y, const Color& color);
    // The encoder is one of GetImageEncoders.
    Status Save(const std::wstring& path, const CLSID* encoder, const EncoderParameters* parameters = nullptr) const;
    // A new 32-bit handle: the picture laid over the background colour.
    Status GetHBITMAP(const Color& background, HBITMAP* bitmap) const;

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
    Status m_status = Ok;
};

// GDI+ draws any image through its base class; our images are all bitmaps.
using Image = Bitmap;

} // namespace Gdiplus
