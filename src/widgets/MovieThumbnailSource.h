#pragma once

#include "platform/gui/ThumbnailSource.h"

// The shell's thumbnails of movie files (avi, mpg): their first frame,
// decoded by FFmpeg. The library registers it while it runs.
class MovieThumbnailSource : public platform::ThumbnailSource {
public:
    bool handles(const std::wstring& path) const override;
    QImage picture(const std::wstring& path) const override;
};
