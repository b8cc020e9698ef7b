#pragma once

#include "platform/WinGeometry.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/ThumbnailSource.h"

#include <memory>
#include <string>

// Flags of an image extraction.
inline constexpr unsigned IEIFLAG_ASPECT = 0x4;  // keep the picture's aspect ratio
inline constexpr unsigned IEIFLAG_OFFLINE = 0x8; // fetch nothing (every source here is local)

namespace platform {

// The thumbnail maker of one file, bound to the source that pictures it.
class ImageExtractor {
public:
    ImageExtractor(std::shared_ptr<const ThumbnailSource> source, std::wstring path);

    // A new 32-bit bitmap of the file's picture, owned by the caller: with
    // IEIFLAG_ASPECT fitted inside `size` with the picture's aspect ratio
    // kept, else stretched to `size`. Null for an empty size or when the
    // source cannot picture the file.
    HBITMAP Extract(SIZE size, unsigned flags) const;

private:
    std::shared_ptr<const ThumbnailSource> m_source;
    std::wstring m_path;
};

} // namespace platform
