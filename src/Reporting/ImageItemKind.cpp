#include "Reporting/ImageItemKind.h"

#include "platform/CString.h"

CString imageItemExtension(const CString& path)
{
    CString ending = path.Right(8);
    ending.MakeLower();
    const int dot = ending.ReverseFind(L'.');
    return dot < 0 ? CString() : ending.Mid(dot + 1);
}

ImageItemKind imageItemKind(const CString& path)
{
    CString ending = path.Right(8);
    ending.MakeLower();
    if (ending == CString(L".rpt.xml"))
        return ImageItemKind::Report;
    const CString extension = imageItemExtension(path);
    if (extension == CString(L"avi") || extension == CString(L"mpg") || extension == CString(L"mkv"))
        return ImageItemKind::Video;
    if (extension == CString(L"vol"))
        return ImageItemKind::Volume;
    if (extension == CString(L"raw"))
        return ImageItemKind::Raw;
    return ImageItemKind::Image;
}

CString imageItemDataFolder(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    return dot < 0 ? path : path.Left(dot);
}
