#include "widgets/ImageRepository.h"

#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"

#include <QImageReader>

#include <algorithm>
#include <cwctype>

std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>> ImageRepository::m_images;

namespace {

constexpr unsigned long kNoKey = 0xFFFFFFFFul;
constexpr int kIconSize = 32;

std::wstring lowerExtension(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    std::wstring extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension;
}

// The icon's 32 x 32 picture, or its largest one scaled to that size.
std::unique_ptr<Gdiplus::Bitmap> loadIcon(const std::wstring& path)
{
    QImageReader reader(QString::fromStdWString(path), "ico");
    QImage best;
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (!reader.jumpToImage(i) && i > 0)
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        if (image.width() == kIconSize && image.height() == kIconSize) {
            best = image;
            break;
        }
        if (best.isNull() || image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    if (best.isNull())
        return nullptr;
    if (best.size() != QSize(kIconSize, kIconSize))
        best = best.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return std::make_unique<Gdiplus::Bitmap>(best.convertToFormat(QImage::Format_ARGB32));
}

// The picture redrawn with every pixel of the key's colour transparent.
std::unique_ptr<Gdiplus::Bitmap> keyed(const Gdiplus::Bitmap& picture, unsigned long key)
{
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    auto result = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    result->image().fill(Qt::transparent);
    Gdiplus::ImageAttributes attributes;
    const Gdiplus::Color colour(static_cast<Gdiplus::ARGB>(key));
    attributes.SetColorKey(colour, colour);
    {
        Gdiplus::Graphics graphics(result.get());
        graphics.DrawImage(&picture, Gdiplus::Rect{0, 0, width, height}, 0, 0, width, height, Gdiplus::UnitPixel,
                           &attributes);
    }
    return result;
}

} // namespace

Gdiplus::Bitmap* ImageRepository::GetImage(const wchar_t* path, unsigned long colorKey)
{
    return GetImage(std::wstring(path ? path : L""), colorKey);
}

Gdiplus::Bitmap* ImageRepository::GetImage(const std::wstring& path, unsigned long colorKey)
{
    if (path.empty())
        return nullptr;
    if (auto it = m_images.find(path); it != m_images.end())
        return it->second.get();
    const std::wstring extension = lowerExtension(path);
    std::unique_ptr<Gdiplus::Bitmap> picture;
    if (extension == L".ico")
        picture = loadIcon(path);
    else
        picture = std::make_unique<Gdiplus::Bitmap>(path);
    if (picture && extension == L".bmp" && colorKey != kNoKey)
        picture = picture->GetLastStatus() == Gdiplus::Ok ? keyed(*picture, colorKey) : nullptr;
    Gdiplus::Bitmap* result = picture.get();
    m_images[path] = std::move(picture);
    return result;
}

void ImageRepository::Destroy()
{
    m_images.clear();
}
