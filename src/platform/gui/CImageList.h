#pragma once

#include "platform/CSize.h"
#include "platform/gui/GdiTypes.h"

#include <QImage>

#include <vector>

class CBitmap;
class CDC;

// Images of one size, each kept as its own copy with the pixels of its
// mask colour transparent.
class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // flags and grow are the platform's; only the size matters here.
    BOOL Create(int width, int height, unsigned flags, int initial, int grow);
    // A bitmap wider than the list's images adds one image per image
    // width. The index of the first image added, or -1.
    int Add(const CBitmap* bitmap, COLORREF mask);
    // One image with its own transparency, scaled to the list's size when
    // it differs. Its index, or -1 before Create and for a null image.
    int Add(const QImage& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // Draws the image with its transparent pixels left out.
    BOOL Draw(CDC* dc, int index, POINT at) const;
    // Null for an index outside the list.
    const QImage* image(int index) const;

private:
    CSize m_size;
    std::vector<QImage> m_images;
};
