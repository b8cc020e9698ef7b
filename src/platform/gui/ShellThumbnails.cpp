/*
 * Keeps a process-wide list of thumbnail sources and picks one for an item. Adding, removing and
 * copying the list share one lock, while the sources themselves are questioned outside it.
 */
#include "platform/gui/ShellThumbnails.h"

#include "platform/ShellNamespace.h"
#include "platform/gui/PictureThumbnailSource.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct ThumbnailSources {
    std::mutex lock;
    std::vector<std::shared_ptr<const ThumbnailSource>> added; // oldest first
    // Held apart from the added sources, so removeSource cannot take it out.
    const std::shared_ptr<const ThumbnailSource> pictures = std::make_shared<PictureThumbnailSource>();
};

ThumbnailSources& thumbnailSources()
{
    static ThumbnailSources sources;
    return sources;
}

} // namespace

void ShellThumbnails::addSource(std::shared_ptr<const ThumbnailSource> source)
{
    if (!source)
        return;
    ThumbnailSources& sources = thumbnailSources();
    std::lock_guard<std::mutex> guard(sources.lock);
    sources.added.push_back(std::move(source));
}

void ShellThumbnails::removeSource(const ThumbnailSource* source)
{
    ThumbnailSources& sources = thumbnailSources();
    std::lock_guard<std::mutex> guard(sources.lock);
    // Drops every entry for this pointer, so a source added twice goes in one call.
    std::erase_if(sources.added, [source](const auto& known) { return known.get() == source; });
}

std::unique_ptr<ImageExtractor> ShellThumbnails::extractorOf(LPCITEMIDLIST item)
{
    const ShellPlace place = ShellNamespace::describe(item);
    if (place.kind != ShellPlace::Kind::File)
        return nullptr;
    std::vector<std::shared_ptr<const ThumbnailSource>> candidates;
    {
        ThumbnailSources& sources = thumbnailSources();
        std::lock_guard<std::mutex> guard(sources.lock);
        // Reversed, so sources added as A, B are asked as B, A. The copied shared pointers keep a
        // source alive even if it is removed meanwhile.
        candidates.assign(sources.added.rbegin(), sources.added.rend());
        candidates.push_back(sources.pictures);
    }
    for (auto& source : candidates) {
        if (source->handles(place.path))
            return std::make_unique<ImageExtractor>(std::move(source), place.path);
    }
    return nullptr;
}

} // namespace platform
