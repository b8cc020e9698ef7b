/*
 * Loads, saves, resizes and greys pictures, moving between Gdiplus::Bitmap for drawing and HBITMAP
 * or CBitmap for callers that need a GDI handle. Functions that take a file path get that path's
 * access object from CSyncedFileAdmin and hold its lock while they use the file. A loaded picture
 * passes through the optional scaling helper and, where a handle is wanted, is converted against a
 * solid colour. The greying functions share one weighting but differ in their result: GrayScale
 * singles out a key colour and may replace the handle, while GrayScaleBitmap rewrites the pixels
 * of the handle it is given.
 */
#include "commonui/ImageFile.h"

#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/kvzPath.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <vector>

namespace {

using Gdiplus::Bitmap;
using Gdiplus::Color;

// The weights add up to 1, so the result stays within 0 to 255, and the cast drops the fraction:
// (200, 100, 50) gives 60 + 59 + 5.5 = 124.5, hence 124.
int grey(int red, int green, int blue)
{
    return static_cast<int>(0.3 * red + 0.59 * green + 0.11 * blue);
}

// Level 255 keeps the value and 0 makes it black; a value of 124 at level 128 gives 62.
int greyAtLevel(int value, BYTE level)
{
    return static_cast<int>(static_cast<float>(value) * level / 255.0f);
}

Color opaque(COLORREF colour)
{
    Color c;
    c.SetFromCOLORREF(colour);
    return c;
}

bool hasIconExtension(const std::wstring& path)
{
    // Lower-cased before the comparison, so that ".ICO" counts as an icon too.
    std::wstring ext = platform::fromPath(platform::toPath(path).extension());
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return std::towlower(c); });
    return ext == L".ico";
}

bool fileExists(const std::wstring& path)
{
    // With an error code passed in, a path that cannot be examined yields false instead of an
    // exception.
    std::error_code ignored;
    return std::filesystem::is_regular_file(platform::toPath(path), ignored);
}

// The whole source scaled into a new bitmap of the target size.
std::unique_ptr<Bitmap> scaled(const Bitmap& source, int width, int height, Gdiplus::PixelFormat format,
                               const Color* background)
{
    auto target = std::make_unique<Bitmap>(width, height, format);
    if (target->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics g(target.get());
    // The fill has to come before the picture is drawn, so that it shows through the transparent
    // parts.
    if (background) {
        Gdiplus::SolidBrush brush(*background);
        g.FillRectangle(&brush, Gdiplus::Rect{0, 0, width, height});
    }
    // Width and height are stretched independently, so the proportions change unless the caller's
    // size keeps them.
    g.DrawImage(&source, Gdiplus::Rect{0, 0, width, height}, 0, 0, int(source.GetWidth()), int(source.GetHeight()),
                Gdiplus::UnitPixel);
    return target;
}

// A picture for buttons whose icon file is missing: a framed window glyph.
QImage drawnApplicationIcon()
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.fillRect(QRect(2, 4, 28, 24), QColor(240, 240, 240));
    p.fillRect(QRect(2, 4, 28, 6), QColor(40, 80, 160));
    p.setPen(QColor(60, 60, 60));
    // A one-pixel pen makes drawRect cover one pixel more in each direction, so 27 by 23 frames
    // the 28 by 24 area filled above.
    p.drawRect(QRect(2, 4, 27, 23));
    return icon;
}

QImage applicationIcon()
{
    // Window icons and pixmaps need a GUI application; under a plain QCoreApplication, or with no
    // application at all, the drawn glyph is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QIcon icon = QGuiApplication::windowIcon();
        if (!icon.isNull()) {
            const QImage image = icon.pixmap(32, 32).toImage();
            if (!image.isNull())
                return image.convertToFormat(QImage::Format_ARGB32);
        }
    }
    return drawnApplicationIcon();
}


} // namespace

// Returns the encoder's index in the list, or -1 with clsid left untouched when no encoder has the
// type. clsid may be null when only the index is wanted.
int GetEncoderClsid(const std::wstring& mimeType, Gdiplus::CLSID* clsid)
{
    const auto& encoders = Gdiplus::GetImageEncoders();
    for (std::size_t i = 0; i < encoders.size(); ++i) {
        if (encoders[i].MimeType != mimeType)
            continue;
        if (clsid)
            *clsid = encoders[i].Clsid;
        return static_cast<int>(i);
    }
    return -1;
}

Gdiplus::CLSID GetCompression(CompressionType type)
{
    // Stays in force for any type without a case of its own below.
    const wchar_t* mime = L"image/jpeg";
    switch (type) {
    case CT_BMP:
        mime = L"image/bmp";
        break;
    case CT_GIF:
        mime = L"image/gif";
        break;
    case CT_PNG:
        mime = L"image/png";
        break;
    case CT_TIFF:
        mime = L"image/tiff";
        break;
    default:
        break;
    }
    Gdiplus::CLSID clsid;
    GetEncoderClsid(mime, &clsid);
    return clsid;
}

// Returns 1 once the file is written and 0 on failure.
int SaveBitmap(HBITMAP bitmap, CompressionType type, const std::wstring& path)
{
    auto picture = Bitmap::FromHBITMAP(bitmap);
    if (!picture)
        return 0;
    const Gdiplus::CLSID encoder = GetCompression(type);
    auto access = CSyncedFileAdmin::GetAccess(path);
    // Declared after access, so it is destroyed first and the lock is released before access goes.
    // It also covers SetModified, which runs only after a successful save.
    CriticalSectionLock lock(*access);
    if (picture->Save(path, &encoder) != Gdiplus::Ok)
        return 0;
    CSyncedFileAdmin::SetModified(path);
    return 1;
}

Gdiplus::Rect toGdiplus(const CRect& rect)
{
    return Gdiplus::Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Never returns null: a file that does not load is replaced by the application's icon. The inner
// block ends the lock before that fallback is built.
std::unique_ptr<Bitmap> LoadImageFromIconStore(const std::wstring& fileName)
{
    const std::wstring path = kvzPath::getPath(kvzPath::Icons, fileName);
    {
        auto access = CSyncedFileAdmin::GetAccess(path);
        CriticalSectionLock lock(*access);
        if (auto picture = Bitmap::FromFile(path))
            return picture;
    }
    return std::make_unique<Bitmap>(applicationIcon());
}

std::unique_ptr<Bitmap> LoadImageFromResource(void*, const std::wstring& name, const std::wstring& type)
{
    // The path is built from type and then name, so type "PNG" and name "logo" give ":/PNG/logo".
    // Both go in through a single arg call, so a percent sign in the type is not taken as a place
    // marker.
    QFile resource(QStringLiteral(":/%1/%2").arg(QString::fromStdWString(type), QString::fromStdWString(name)));
    if (!resource.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = resource.readAll();
    if (bytes.isEmpty())
        return nullptr;
    QImage image;
    if (!image.loadFromData(bytes))
        return nullptr;
    return std::make_unique<Bitmap>(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                                  : QImage::Format_RGB32));
}

// Returns null when the file is missing or cannot be turned into a handle. The background and size
// take part only for files that are not icons, and a size.cx of 0 keeps the picture's own size.
std::unique_ptr<CBitmap> BitmapFromFile(const std::wstring& path, COLORREF background, CSize size, bool grey)
{
    auto access = CSyncedFileAdmin::GetAccess(path);
    CriticalSectionLock lock(*access);
    if (!fileExists(path))
        return nullptr;
    HBITMAP handle = nullptr;
    if (hasIconExtension(path)) {
        QImageReader reader(QString::fromStdWString(path), "ico");
        handle = GdiBitmap::fromImage(reader.read());
    } else {
        auto picture = Bitmap::FromFile(path);
        if (!picture)
            return nullptr;
        const Color backdrop = opaque(background);
        if (size.cx != 0)
            picture = scaled(*picture, size.cx, size.cy, Gdiplus::PixelFormat32bppARGB, &backdrop);
        if (picture)
            picture->GetHBITMAP(backdrop, &handle);
    }
    // Also catches a failed scaling, which leaves picture null and so never fills the handle.
    if (!handle)
        return nullptr;
    if (grey)
        GrayScaleBitmap(handle, 255);
    auto bitmap = std::make_unique<CBitmap>();
    // Until Attach succeeds the handle belongs to this function, so the failure path must delete
    // it or it would leak.
    if (!bitmap->Attach(handle)) {
        DeleteObject(handle);
        return nullptr;
    }
    return bitmap;
}

// A size.cx of -1 returns the picture as loaded, whatever size.cy holds. A size.cy of -1 keeps the
// picture's own height rather than its proportions: a 200 by 100 picture with size (50, -1)
// becomes 50 by 100. Only a picture that is really resized is converted to 24 bits per pixel.
std::unique_ptr<Bitmap> ResizeBitmap(const std::wstring& path, CSize size, Gdiplus::Status* status)
{
    Gdiplus::Status ignored = Gdiplus::Ok;
    Gdiplus::Status& result = status ? *status : ignored;
    auto access = CSyncedFileAdmin::GetAccess(path);
    CriticalSectionLock lock(*access);
    auto picture = std::make_unique<Bitmap>(path);
    result = picture->GetLastStatus();
    if (result != Gdiplus::Ok)
        return nullptr;
    const CSize own(int(picture->GetWidth()), int(picture->GetHeight()));
    if (size.cx == -1 || size == own)
        return picture;
    const int height = size.cy == -1 ? own.cy : size.cy;
    auto resized = scaled(*picture, size.cx, height, Gdiplus::PixelFormat24bppRGB, nullptr);
    result = resized ? Gdiplus::Ok : Gdiplus::InvalidParameter;
    return resized;
}

// The caller owns the returned handle. When loading or resizing fails, the result is null and the
// status from ResizeBitmap stands; otherwise the status is that of the conversion to a handle.
HBITMAP ResizeImage(const std::wstring& path, CSize size, Gdiplus::Status* status)
{
    Gdiplus::Status ignored = Gdiplus::Ok;
    Gdiplus::Status& result = status ? *status : ignored;
    auto picture = ResizeBitmap(path, size, &result);
    HBITMAP handle = nullptr;
    if (picture)
        result = picture->GetHBITMAP(Color(0, 0, 0), &handle);
    return handle;
}

// Pixels of the key colour become the plain level, the others their grey scaled by it. At level
// 128 a key pixel turns into 128, while a pixel of grey 124 turns into 62. Returns 0 for a missing
// bitmap or a depth other than 24 or 32 bits.
int GrayScale(CBitmap* bitmap, BYTE level)
{
    if (!bitmap || !bitmap->GetSafeHandle())
        return 0;
    BITMAP info;
    bitmap->GetBitmap(&info);
    if (info.bmBitsPixel == 24) {
        const std::size_t count = static_cast<std::size_t>(info.bmHeight) * info.bmWidthBytes;
        if (count < 4 || info.bmWidthBytes < 3)
            return 0;
        std::vector<BYTE> bytes(count);
        bitmap->GetBitmapBits(count, bytes.data());
        const BYTE* key = bytes.data() + info.bmWidthBytes - 3;
        // Copied out because the loop overwrites the bytes that key points to.
        const BYTE keyB = key[0], keyG = key[1], keyR = key[2];
        for (std::size_t i = 0; i + 4 <= count; i += 3) {
            BYTE* px = bytes.data() + i;
            BYTE value = level;
            if (px[0] != keyB || px[1] != keyG || px[2] != keyR)
                value = static_cast<BYTE>(greyAtLevel(grey(px[2], px[1], px[0]), level));
            px[0] = px[1] = px[2] = value;
        }
        return bitmap->SetBitmapBits(count, bytes.data()) == count ? 1 : 0;
    }
    if (info.bmBitsPixel != 32)
        return 0;
    auto picture = Bitmap::FromHBITMAP(bitmap->GetSafeHandle());
    const int width = int(picture->GetWidth());
    const int height = int(picture->GetHeight());
    Color key;
    // The top right pixel supplies the key; it is read before the loop, which greys that pixel as
    // well.
    picture->GetPixel(width - 1, 0, &key);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color c;
            picture->GetPixel(x, y, &c);
            const bool isKey = c.GetR() == key.GetR() && c.GetG() == key.GetG() && c.GetB() == key.GetB();
            const auto v = static_cast<BYTE>(isKey ? level : greyAtLevel(grey(c.GetR(), c.GetG(), c.GetB()), level));
            // The level serves as the alpha of every pixel too, not only as the brightness.
            picture->SetPixel(x, y, Color(level, v, v, v));
        }
    }
    // The new handle is made before the old one is deleted, so a failed conversion leaves the
    // caller's bitmap with its old object.
    HBITMAP replacement = nullptr;
    if (picture->GetHBITMAP(Color(0, 0, 0), &replacement) != Gdiplus::Ok)
        return 0;
    bitmap->DeleteObject();
    bitmap->Attach(replacement);
    return 1;
}

int GrayScaleBitmap(HBITMAP bitmap, BYTE alpha)
{
    auto picture = Bitmap::FromHBITMAP(bitmap);
    if (!picture)
        return 1;
    for (int y = 0; y < int(picture->GetHeight()); ++y) {
        for (int x = 0; x < int(picture->GetWidth()); ++x) {
            Color c;
            picture->GetPixel(x, y, &c);
            const auto g = static_cast<BYTE>(grey(c.GetR(), c.GetG(), c.GetB()));
            picture->SetPixel(x, y, Color(alpha, g, g, g));
        }
    }
    // The handle's bits keep the colours; its pixels have no alpha.
    const QImage& out = picture->image();
    // Written in place, so the caller's handle stays the same and shows the grey.
    QImage& target = bitmap->image;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            target.setPixel(x, y, out.pixel(x, y) | 0xFF000000u);
    return 1;
}

// Blends every pixel over the background at one constant alpha. pixels must hold width times
// height entries of four bytes without gaps between rows, since the bitmap supplies only the
// dimensions; backgroundPixels, when given, has the same layout and takes precedence over the
// background colour.
int PreMultiplyRGBChannels(CBitmap* bitmap, BYTE* pixels, BYTE alpha, COLORREF background,
                           const BYTE* backgroundPixels)
{
    if (!pixels || !bitmap)
        return 0;
    BITMAP info;
    if (!bitmap->GetBitmap(&info))
        return 0;
    const std::size_t count = static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight);
    // Blue first, to match the channel order of the pixel bytes.
    const BYTE fixed[3] = {BYTE(GetBValue(background)), BYTE(GetGValue(background)), BYTE(GetRValue(background))};
    for (std::size_t i = 0; i < count; ++i) {
        BYTE* px = pixels + 4 * i;
        const BYTE* under = backgroundPixels ? backgroundPixels + 4 * i : fixed;
        // A channel of 200 over 100 at alpha 128 gives (25600 + 12700) / 255 = 150; alpha 255
        // keeps the pixel and 0 leaves only the background. The fourth byte is not blended but
        // replaced by alpha below.
        for (int channel = 0; channel < 3; ++channel)
            px[channel] = static_cast<BYTE>((px[channel] * alpha + under[channel] * (255 - alpha)) / 255);
        px[3] = alpha;
    }
    return 1;
}
