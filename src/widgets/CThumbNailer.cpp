#include "widgets/CThumbNailer.h"

#include "commonui/ImageFile.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/gui/CBitmap.h"
#include "sysutil/kvzLogger.h"
#include "utility/DataFileExtension.h"
#include "widgets/MovieThumbnail.h"

#include <QString>

#include <cwctype>

namespace {

constexpr char kThumbNailerSource[] = "widgets/CThumbNailer.cpp";
constexpr int kMovieWidth = 800;
constexpr int kMovieHeight = 600;

CString changeCase(const std::wstring& text, bool upper)
{
    std::wstring result = text;
    for (wchar_t& ch : result)
        ch = static_cast<wchar_t>(upper ? std::towupper(ch) : std::towlower(ch));
    return CString(result);
}

void logLoadFailure(const CString& source, Gdiplus::Status status)
{
    kvzLogger::kvzLogHelper(kThumbNailerSource, "thumbnailHBmp", __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"Could not load bitmap from path %s, failed with code %d", source.str().c_str(), static_cast<int>(status));
}

// Research data and tagged volumes have no picture of their own: they show
// an icon of the icon store.
CString thumbnailSource(const CString& path)
{
    const CString extension = CThumbNailer::GetExtension(path);
    if (CThumbNailer::IsResearchExtension(extension))
        return CString(utilsOrvena::GetImage(L"misc/matlab.png"));
    if (extension == L"gtv")
        return CString(utilsOrvena::GetImage(L"misc/GPS_Tagged_Volume_Icon.png"));
    return path;
}

// The thumbnail of a file as a handle on opaque black, made under the
// file's lock so that no writer of the file runs meanwhile.
HBITMAP thumbnailHBmp(const CString& path, const SIZE& size)
{
    auto access = CSyncedFileAdmin::GetAccess(path.str());
    CriticalSectionLock lock(*access);
    const CString source = thumbnailSource(path);
    const bool ownSize = size.cx < 1 || size.cy < 1;
    if (CThumbNailer::IsMovieFile(source, false))
        return movieThumbnailHBmp(source, ownSize ? CSize(kMovieWidth, kMovieHeight) : CSize(size));
    Gdiplus::Status status = Gdiplus::Ok;
    HBITMAP handle = ResizeImage(source.str(), ownSize ? CSize(-1, -1) : CSize(size), &status);
    if (!handle)
        logLoadFailure(source, status);
    return handle;
}

} // namespace

CString CThumbNailer::GetExtension(const CString& path)
{
    const std::wstring& text = path.str();
    const auto dot = text.rfind(L'.');
    return changeCase(dot == std::wstring::npos ? text : text.substr(dot + 1), false);
}

CString CThumbNailer::GetResearchExtension(const CString& path)
{
    return changeCase(GetExtension(path).str(), true);
}

bool CThumbNailer::IsMovieFile(const CString& path, bool withMkv)
{
    const CString extension = GetExtension(path);
    return extension == L"avi" || extension == L"mpg" || (withMkv && extension == L"mkv");
}

bool CThumbNailer::IsResearchExtension(const CString& extension)
{
    const auto type = fileExtensionDataType(QString::fromStdWString(L"." + extension.str()));
    return type && *type != udtScreen && *type != udtPNG;
}

bool CThumbNailer::IsResearchFile(const CString& path)
{
    const CString extension = GetExtension(path);
    return !(extension == L"xml") && IsResearchExtension(extension);
}

std::unique_ptr<CBitmap> CThumbNailer::GetThumbnail(const CString& path, const SIZE& size)
{
    HBITMAP handle = thumbnailHBmp(path, size);
    if (!handle)
        return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->Attach(handle);
    return bitmap;
}

GdiThumbnail CThumbNailer::GetGdiThumbnail(const CString& path, const SIZE& size)
{
    GdiThumbnail::HandlePtr handle(thumbnailHBmp(path, size));
    if (!handle)
        return {};
    auto picture = Gdiplus::Bitmap::FromHBITMAP(handle.get());
    return GdiThumbnail(std::move(picture), std::move(handle));
}
