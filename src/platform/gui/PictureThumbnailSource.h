#pragma once

#include "platform/gui/ThumbnailSource.h"

namespace platform {

// Picture files of every format that QImageReader reads, recognised by their
// contents.
class PictureThumbnailSource : public ThumbnailSource {
public:
    bool handles(const std::wstring& path) const override;
    QImage picture(const std::wstring& path) const override;
};

} // namespace platform
