#pragma once

#include <map>
#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
} // namespace Gdiplus

// Pictures loaded once per path (exactly as asked for, case-sensitive) and
// kept for the life of the process or until Destroy. GUI thread only.
class ImageRepository {
public:
    ImageRepository& operator=(const ImageRepository&) { return *this; }

    // colorKey: an ARGB colour whose red, green and blue become transparent
    // in a ".bmp" picture; 0xFFFFFFFF for none. The key of a path's first
    // request holds for all later ones. Null for an empty path and for an
    // icon (or keyed bitmap) that cannot be read; icons load at 32 x 32.
    static Gdiplus::Bitmap* GetImage(const std::wstring& path, unsigned long colorKey);
    static Gdiplus::Bitmap* GetImage(const wchar_t* path, unsigned long colorKey);
    static void Destroy();

    static std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>> m_images;
};
