/*
 * Copies strings, points and rectangles between two families of value types, field by field for
 * the geometry. Each conversion comes in a form that returns a new value and one that overwrites
 * the caller's variable; no state is kept.
 */
#include "commonui/PqdMfcConversions.h"

#include "foundation/kvzString.h"

namespace PQD_MFC_CONVERSIONS {

std::wstring MFC_2_PQD(const CString& text)
{
    // The result is built from a character pointer, so it ends at the first null character. The
    // temporary kvzString lives until that copy is made.
    return static_cast<const wchar_t*>(kvzString(text.str()));
}

void MFC_2_PQD(const CString& text, std::wstring& out)
{
    out = text.str();
}

UPoint MFC_2_PQD(const CPoint& point)
{
    return UPoint(point.x, point.y);
}

void MFC_2_PQD(const CPoint& point, UPoint& out)
{
    out.x = point.x;
    out.y = point.y;
}

URect MFC_2_PQD(const CRect& rect)
{
    return URect(rect.left, rect.top, rect.right, rect.bottom);
}

void MFC_2_PQD(const CRect& rect, URect& out)
{
    out.SetRect(rect.left, rect.top, rect.right, rect.bottom);
}

CString PQD_2_MFC(const std::wstring& text)
{
    return CString(text);
}

void PQD_2_MFC(const std::wstring& text, CString& out)
{
    out = CString(text);
}

CPoint PQD_2_MFC(const UPoint& point)
{
    return CPoint(point.x, point.y);
}

void PQD_2_MFC(const UPoint& point, CPoint& out)
{
    out.x = point.x;
    out.y = point.y;
}

CRect PQD_2_MFC(const URect& rect)
{
    return CRect(rect.left, rect.top, rect.right, rect.bottom);
}

void PQD_2_MFC(const URect& rect, CRect& out)
{
    out.SetRect(rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace PQD_MFC_CONVERSIONS
