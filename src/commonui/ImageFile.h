#pragma once

#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiplusBitmap.h"

#include <memory>
#include <string>

// The file format of SaveBitmap.
enum CompressionType : std::int32_t {
    CT_BMP = 0,
    CT_GIF = 1,
    CT_JPEG = 2,
    CT_PNG = 3,
    CT_TIFF = 4,
};

// Picture loading, scaling, greying, blending and saving for the screens.
// Loading and scaling a file hold its CSyncedFileAdmin lock, so that no file
// is read while another thread writes it.

// The index of the first encoder of exactly that MIME type, with its class
// id; -1 when none matches.
int GetEncoderClsid(const std::wstring& mimeType, Gdiplus::CLSID* clsid);
// Any value other than BMP, GIF, PNG and TIFF means JPEG.
Gdiplus::CLSID GetCompression(CompressionType type);
// Non-zero on success.
int SaveBitmap(HBITMAP bitmap, CompressionType type, const std::wstring& path);
Gdiplus::Rect toGdiplus(const CRect& rect);

// The picture from the Icons folder, or the application icon when it does
// not load; never null.
std::unique_ptr<Gdiplus::Bitmap> LoadImageFromIconStore(const std::wstring& fileName);
// Pictures built into the program live in Qt's resource system as
// ":/<type>/<name>"; module is there for callers that name one and is not
// used. Null when the resource is missing, empty or not a picture.
std::unique_ptr<Gdiplus::Bitmap> LoadImageFromResource(void* module, const std::wstring& name,
                                                       const std::wstring& type);
// An ".ico" file loads as an icon at its own size; any other picture is laid
// over the background, scaled to size unless size.cx is 0, and greyed when
// grey is set. Null for a missing or undecodable file.
std::unique_ptr<CBitmap> BitmapFromFile(const std::wstring& path, COLORREF background, CSize size, bool grey);
// Width -1 (or the picture's own size) keeps the picture as it is; height -1
// keeps its height. Null when the file does not decode; status, when given,
// then tells the step that failed.
std::unique_ptr<Gdiplus::Bitmap> ResizeBitmap(const std::wstring& path, CSize size,
                                              Gdiplus::Status* status = nullptr);
// As ResizeBitmap, as a handle on an opaque black background; the caller
// deletes it.
HBITMAP ResizeImage(const std::wstring& path, CSize size, Gdiplus::Status* status = nullptr);
// Greys a 24- or 32-bit bitmap at level; the key colour (the first row's
// last pixel) becomes (level, level, level). 0 for a null bitmap or another
// format.
int GrayScale(CBitmap* bitmap, BYTE level);
int GrayScaleBitmap(HBITMAP bitmap, BYTE alpha);
// Blends the pixels (blue, green, red, alpha; the bitmap's width and height)
// over the background colour, or over backgroundPixels where given.
int PreMultiplyRGBChannels(CBitmap* bitmap, BYTE* pixels, BYTE alpha, COLORREF background,
                           const BYTE* backgroundPixels);
