#pragma once

#include "platform/gui/GdiTypes.h"

#include <string>

class CBitmap;

// A device-independent bitmap read from a Windows bitmap file into bitmap;
// false, with bitmap unchanged, for any other file.
BOOL LoadBitmapFile(CBitmap& bitmap, const std::wstring& path);
