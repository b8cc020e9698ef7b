#pragma once

#include "platform/CString.h"
#include "platform/WinGeometry.h"

class kvzXMLNode;

// The value rules that every reader of the touch-screen layout file shares.
namespace layoutfile {

// Text attributes that the file keeps in 200-character fields.
inline constexpr unsigned kTextFieldLength = 200;

// A colour element with the integer attributes r, g and b; only the low
// byte of each is kept. An absent attribute leaves its channel of current
// as it was; an invalid element leaves current whole.
COLORREF ReadColour(const kvzXMLNode& element, COLORREF current);

// The attribute when it is at most 200 characters long; a longer one (or
// an absent one) leaves field as it was.
void ReadTextField(const kvzXMLNode& element, const wchar_t* name, CString& field);

// An integer attribute that only a present value changes.
void ReadIfPresent(const kvzXMLNode& element, const wchar_t* name, int& field);

} // namespace layoutfile
