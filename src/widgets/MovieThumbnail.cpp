#include "widgets/MovieThumbnail.h"

#include "widgets/CShellPidl.h"

HBITMAP movieThumbnailHBmp(const CString& path, const CSize& size)
{
    // The shell pictures movies through the source the library registers.
    const CShellPidl item(path.str().c_str(), nullptr);
    return !item.IsValid() ? nullptr : item.GetThumbnail(SIZE{size.cx, size.cy});
}
