#pragma once

#include "platform/ItemIdList.h"
#include "platform/gui/ImageExtractor.h"
#include "platform/gui/ThumbnailSource.h"

#include <memory>

namespace platform {

// The shell's image extraction: which source pictures an item.
class ShellThumbnails {
public:
    // Sources are asked newest first; the picture reader
    // (PictureThumbnailSource) is always asked last. Thread-safe.
    static void addSource(std::shared_ptr<const ThumbnailSource> source);
    static void removeSource(const ThumbnailSource* source);

    // The extractor of the item's thumbnail; null for places that are not
    // files and for files no source pictures.
    static std::unique_ptr<ImageExtractor> extractorOf(LPCITEMIDLIST item);
};

} // namespace platform
