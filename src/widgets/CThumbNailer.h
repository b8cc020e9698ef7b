#pragma once

#include "platform/CString.h"
#include "platform/WinGeometry.h"
#include "widgets/GdiThumbnail.h"

#include <memory>

class CBitmap;

// Thumbnails of study files (images, movies, volumes, research data) and
// the sorting of those files by their extension. Nothing is kept between
// calls; any thread may call.
class CThumbNailer {
public:
    // The text after the last ".", in lower case; the whole text when it has none.
    static CString GetExtension(const CString& path);
    static CString GetResearchExtension(const CString& path);
    // avi and mpg files are movies; mkv files only when withMkv is set.
    static bool IsMovieFile(const CString& path, bool withMkv);
    // Whether the data-type lookup knows "." + extension as a research data
    // type (anything but screen captures and PNG images).
    static bool IsResearchExtension(const CString& extension);
    static bool IsResearchFile(const CString& path);

    // The file's picture at the size, stretched; a side below 1 asks for the
    // picture at its own size (movies: 800 × 600). Null, or an empty
    // thumbnail, when none can be made. The caller owns the result.
    static std::unique_ptr<CBitmap> GetThumbnail(const CString& path, const SIZE& size);
    static GdiThumbnail GetGdiThumbnail(const CString& path, const SIZE& size);
};
