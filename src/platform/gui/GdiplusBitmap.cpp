/*
 * Wraps a QImage so that pictures can be decoded, changed by pixel, encoded and exchanged with
 * bitmap handles. A constructor cannot return a failure, so it leaves one in m_status, which
 * FromFile checks before handing the object out. For saving, the class id is looked up among the
 * listed encoders, and the MIME type found there picks the GIF writer or a Qt format.
 */
#include "platform/gui/GdiplusBitmap.h"

#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GifWriter.h"

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace Gdiplus {

namespace {

// GetPixelFormat maps the other way, so a format added here needs its case there too.
QImage::Format qtFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat24bppRGB:
        return QImage::Format_RGB888;
    case PixelFormat32bppRGB:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_ARGB32;
    }
}

QString qtPath(const std::wstring& path)
{
    return QString::fromStdWString(path);
}

// Decoded pictures keep their alpha only when they have one.
QImage normalised(const QImage& image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

const ImageCodecInfo* findEncoder(const CLSID* clsid)
{
    if (!clsid)
        return nullptr;
    // The list is a static that stays unchanged once built, so a pointer into it remains valid
    // after the return.
    for (const auto& codec : GetImageEncoders())
        if (codec.Clsid == *clsid)
            return &codec;
    return nullptr;
}

} // namespace

const std::vector<ImageCodecInfo>& GetImageEncoders()
{
    static const std::vector<ImageCodecInfo> encoders = [] {
        std::vector<ImageCodecInfo> list;
        const wchar_t* types[] = {L"image/bmp", L"image/jpeg", L"image/gif", L"image/tiff", L"image/png"};
        std::uint8_t index = 1;
        for (const wchar_t* type : types) {
            ImageCodecInfo info;
            // Our own class ids: a fixed tag and the encoder's number.
            info.Clsid.bytes = {'k', 'v', 'z', 'e', 'n', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, index++};
            info.MimeType = type;
            list.push_back(info);
        }
        return list;
    }();
    return encoders;
}

Bitmap::Bitmap(int width, int height, PixelFormat format) : m_image(width, height, qtFormat(format))
{
    m_image.fill(format == PixelFormat32bppARGB ? 0x00000000u : 0xFF000000u);
    // A null image comes from a size that is not positive or from a failed allocation; the size
    // tells which.
    if (m_image.isNull())
        m_status = width <= 0 || height <= 0 ? InvalidParameter : OutOfMemory;
}

Bitmap::Bitmap(const std::wstring& path)
{
    QImageReader reader(qtPath(path));
    m_image = normalised(reader.read());
    if (m_image.isNull())
        m_status = reader.error() == QImageReader::FileNotFoundError ? FileNotFound : UnknownImageFormat;
}

Bitmap::Bitmap(const QImage& image) : m_image(image)
{
    if (m_image.isNull())
        m_status = InvalidParameter;
}

std::unique_ptr<Bitmap> Bitmap::FromFile(const std::wstring& path)
{
    auto bitmap = std::make_unique<Bitmap>(path);
    if (bitmap->GetLastStatus() != Ok)
        return nullptr;
    return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::FromHBITMAP(HBITMAP bitmap)
{
    if (!bitmap || bitmap->image.isNull())
        return nullptr;
    // The handle's bits carry no alpha: every pixel is opaque.
    return std::make_unique<Bitmap>(bitmap->image.convertToFormat(
        bitmap->bitsPerPixel() == 24 ? QImage::Format_RGB888 : QImage::Format_RGB32));
}

PixelFormat Bitmap::GetPixelFormat() const
{
    switch (m_image.format()) {
    case QImage::Format_RGB888:
        return PixelFormat24bppRGB;
    case QImage::Format_RGB32:
        return PixelFormat32bppRGB;
    // The QImage constructor keeps the format it is given, so formats other than the three of
    // qtFormat also end up here.
    default:
        return PixelFormat32bppARGB;
    }
}

Status Bitmap::GetPixel(int x, int y, Color* color) const
{
    // valid is false outside the picture and for an empty one, so neither reaches the pixel
    // access.
    if (!color || !m_image.valid(x, y))
        return InvalidParameter;
    *color = Color(m_image.pixel(x, y));
    return Ok;
}

Status Bitmap::SetPixel(int x, int y, const Color& color)
{
    if (!m_image.valid(x, y))
        return InvalidParameter;
    m_image.setPixel(x, y, color.GetValue());
    return Ok;
}

Status Bitmap::Save(const std::wstring& path, const CLSID* encoder, const EncoderParameters*) const
{
    const ImageCodecInfo* codec = findEncoder(encoder);
    if (!codec || m_image.isNull())
        return InvalidParameter;
    if (codec->MimeType == L"image/gif")
        return writeGif(m_image, path) ? Ok : GenericError;
    // Qt wants the bare format name: without its first six characters, image/png becomes png.
    const QByteArray format = QString::fromStdWString(codec->MimeType.substr(6)).toLatin1();
    QImageWriter writer(qtPath(path), format);
    // BMP and JPEG keep no alpha; the others keep what the picture has.
    const bool opaque = format == "bmp" || format == "jpeg";
    return writer.write(opaque ? m_image.convertToFormat(QImage::Format_RGB32) : m_image) ? Ok : GenericError;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) const
{
    if (!bitmap)
        return InvalidParameter;
    QImage out(m_image.size(), QImage::Format_RGB32);
    // An opaque ground makes source-over drawing end opaque: half-transparent white over black
    // comes out mid grey with alpha 0xFF.
    out.fill(background.GetValue() | 0xFF000000u);
    {
        QPainter painter(&out);
        painter.drawImage(0, 0, m_image);
    }
    *bitmap = GdiBitmap::fromImage(out);
    // fromImage returns null for a null image, so an empty picture is reported this way as well as
    // a failed allocation.
    return *bitmap ? Ok : OutOfMemory;
}

} // namespace Gdiplus
