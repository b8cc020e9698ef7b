/*
 * Declares overloads picked by argument type, so one name per direction serves text, points and
 * rectangles. The two-argument forms write into an object the caller already has; the one-argument
 * forms return a new one.
 */
#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CString.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <string>

// Between the window-side value types and the system's own ones.
namespace PQD_MFC_CONVERSIONS {

std::wstring MFC_2_PQD(const CString& text);
void MFC_2_PQD(const CString& text, std::wstring& out);
UPoint MFC_2_PQD(const CPoint& point);
void MFC_2_PQD(const CPoint& point, UPoint& out);
URect MFC_2_PQD(const CRect& rect);
void MFC_2_PQD(const CRect& rect, URect& out);

CString PQD_2_MFC(const std::wstring& text);
void PQD_2_MFC(const std::wstring& text, CString& out);
CPoint PQD_2_MFC(const UPoint& point);
void PQD_2_MFC(const UPoint& point, CPoint& out);
CRect PQD_2_MFC(const URect& rect);
void PQD_2_MFC(const URect& rect, CRect& out);

} // namespace PQD_MFC_CONVERSIONS
