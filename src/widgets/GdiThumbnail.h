#pragma once

#include "platform/gui/GdiBitmap.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/GdiplusBitmap.h"

#include <memory>
#include <utility>

// Deletes a bitmap handle; a null one is passed over.
struct ReleaseHBitmap {
    void operator()(HBITMAP bitmap) const
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
};

// A thumbnail handed out as a GDI+ bitmap together with the bitmap handle
// it was made from; the handle lives as long as the picture. Move-only.
// The deleters are parameters so that their calls can be counted; the
// system uses GdiThumbnail.
template <typename BitmapDeleter, typename HandleDeleter>
struct BasicGdiThumbnail {
    using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap, BitmapDeleter>;
    using HandlePtr = std::unique_ptr<GdiBitmap, HandleDeleter>;

    BitmapPtr bitmap;
    HandlePtr handle;

    BasicGdiThumbnail() = default;
    BasicGdiThumbnail(BitmapPtr picture, HandlePtr bitmapHandle)
        : bitmap(std::move(picture)), handle(std::move(bitmapHandle))
    {
    }
    BasicGdiThumbnail(BasicGdiThumbnail&& other) noexcept = default;
    BasicGdiThumbnail& operator=(BasicGdiThumbnail&& other) noexcept
    {
        if (this != &other) {
            bitmap = std::move(other.bitmap);
            handle = std::move(other.handle);
        }
        return *this;
    }
    BasicGdiThumbnail(const BasicGdiThumbnail&) = delete;
    BasicGdiThumbnail& operator=(const BasicGdiThumbnail&) = delete;
    // The handle goes first, then the picture made from it.
    ~BasicGdiThumbnail()
    {
        handle.reset();
        bitmap.reset();
    }

    // The picture goes first, then its handle.
    void reset()
    {
        bitmap.reset();
        handle.reset();
    }
    void swap(BasicGdiThumbnail& other) noexcept
    {
        bitmap.swap(other.bitmap);
        handle.swap(other.handle);
    }
};

using GdiThumbnail = BasicGdiThumbnail<std::default_delete<Gdiplus::Bitmap>, ReleaseHBitmap>;
