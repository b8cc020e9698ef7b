#pragma once

#include "platform/gui/CBitmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One listed file of the study and the picture made for it.
struct ThumbnailInfo {
    std::wstring path;
    // Owned; null until made.
    std::unique_ptr<CBitmap> picture;
    // A picture was asked for and has not arrived.
    bool requested = false;
    // For a clip, "done" of its side file.
    bool done = false;
    bool highlighted = false;
};

// The image files of a study folder in the order the thumbnail strip shows
// them, oldest first, with the first visible index. Pictures made for a
// file are kept through later listings.
class ThumbnailList {
public:
    // The time a file is ordered by, in 100-ns units since 1601.
    using FileTimeFunction = std::function<std::uint64_t(const std::wstring& path)>;

    // Birth time where the file system keeps one, else the modification time.
    static std::uint64_t FileTimeOf(const std::wstring& path);
    // Replaces the time function; an empty one restores FileTimeOf.
    static void SetFileTimeFunction(FileTimeFunction function);

    // Lists the image files of the folder (folders and side files never),
    // ordered by time, then by path for files of the same time. Items of
    // paths listed before keep their pictures unless the thumbnail size
    // changed in both dimensions. The newest files are shown.
    void Populate(const std::wstring& folder, int thumbnailWidth, int thumbnailHeight, std::size_t visibleCount);
    // The old item of the path (compared ignoring case), moved out of old,
    // or a new empty item.
    static ThumbnailInfo RecoverThumbnail(std::vector<ThumbnailInfo>& old, const std::wstring& path,
                                          int thumbnailWidth, int thumbnailHeight);
    // A picture made for the item that was at index with the path: it goes
    // to that item when it still has the path and no picture, else to the
    // first item of the path without one. False, the picture dropped, when
    // no item takes it.
    bool TakePicture(std::size_t index, const std::wstring& path, std::unique_ptr<CBitmap> picture);
    // False for an index outside the list. The first visible index is
    // pulled back when the end of the list comes into view.
    bool Remove(std::size_t index, std::size_t visibleCount);

    std::vector<ThumbnailInfo>& Items() { return m_items; }
    const std::vector<ThumbnailInfo>& Items() const { return m_items; }
    std::size_t FirstVisible() const { return m_firstVisible; }
    void SetFirstVisible(std::size_t index) { m_firstVisible = index; }

private:
    static std::size_t newestFirstVisible(std::size_t count, std::size_t visibleCount);

    std::vector<ThumbnailInfo> m_items;
    std::size_t m_firstVisible = 0;
};
