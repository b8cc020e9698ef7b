#pragma once

#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/gui/GdiTypes.h"

// The picture of a movie file (avi, mpg) at about the size, 32 bits per
// pixel, as the thumbnail maker asks for it: the first frame, stretched to
// the size. Null when no picture can be made. The caller owns the handle.
HBITMAP movieThumbnailHBmp(const CString& path, const CSize& size);
