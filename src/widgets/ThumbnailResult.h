#pragma once

#include "platform/Message.h"
#include "widgets/GdiThumbnail.h"
#include "widgets/ThumbnailRequest.h"

#include <memory>

// The two owned parameters of a WM_THUMBNAIL_READY message, taken over by
// whoever reads it; what is not moved on is freed with the result.
struct ThumbnailResult {
    std::unique_ptr<ThumbnailRequest> request;
    std::unique_ptr<GdiThumbnail> thumbnail;

    ThumbnailResult(WPARAM wParam, LPARAM lParam)
        : request(reinterpret_cast<ThumbnailRequest*>(wParam)), thumbnail(reinterpret_cast<GdiThumbnail*>(lParam))
    {
    }
};
