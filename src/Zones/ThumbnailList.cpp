/*
 * Keeps the thumbnail strip's items in time order and carries finished pictures from one listing
 * to the next. Populate rebuilds the list from the folder and pulls matching items out of the
 * previous one through RecoverThumbnail. Pictures arrive later through TakePicture, which finds
 * their item by path because the list may have changed in between. The replaceable time function
 * is shared by all lists and guarded by its own lock.
 */
#include "Zones/ThumbnailList.h"

#include "platform/CString.h"
#include "platform/FindData.h"
#include "widgets/CImageCollection.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

std::mutex& timeLock()
{
    static std::mutex lock;
    return lock;
}

ThumbnailList::FileTimeFunction& timeFunction()
{
    static ThumbnailList::FileTimeFunction function;
    return function;
}

std::uint64_t timeOf(const std::wstring& path)
{
    ThumbnailList::FileTimeFunction function;
    {
        // The function is copied under the lock and called after it is released, so a slow one
        // blocks nobody and one that calls SetFileTimeFunction does not deadlock.
        std::lock_guard lock(timeLock());
        function = timeFunction();
    }
    return function ? function(path) : ThumbnailList::FileTimeOf(path);
}

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// On refusal the picture stays with the caller, which lets TakePicture offer the same one to the
// next item.
bool takes(ThumbnailInfo& item, std::unique_ptr<CBitmap>& picture)
{
    if (item.picture)
        return false;
    item.picture = std::move(picture);
    item.requested = false;
    return true;
}

} // namespace

std::uint64_t ThumbnailList::FileTimeOf(const std::wstring& path)
{
    WIN32_FIND_DATAW data{};
    if (!platform::findData(path, data))
        return 0;
    // The two 32-bit halves are joined with the high one on top, so plain integer comparison
    // orders the times.
    return (std::uint64_t(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
}

void ThumbnailList::SetFileTimeFunction(FileTimeFunction function)
{
    std::lock_guard lock(timeLock());
    timeFunction() = std::move(function);
}

std::size_t ThumbnailList::newestFirstVisible(std::size_t count, std::size_t visibleCount)
{
    // With 12 files and 5 places the first visible index is 7, showing 7 to 11. The comparison
    // comes first because 3 - 5 would wrap in an unsigned type.
    return count > visibleCount ? count - visibleCount : 0;
}

void ThumbnailList::Populate(const std::wstring& folder, int thumbnailWidth, int thumbnailHeight,
                             std::size_t visibleCount)
{
    // Items not recovered from old below are destroyed with their pictures when this function
    // returns.
    std::vector<ThumbnailInfo> old = std::move(m_items);
    m_items.clear();
    // Keyed by time and path, so that files of the same time are all listed.
    std::map<std::pair<std::uint64_t, std::wstring>, ThumbnailInfo> listed;
    std::error_code error;
    // A folder that cannot be opened sets error at once, so the loop is skipped and the list ends
    // up empty.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            continue;
        const std::wstring path = it->path().wstring();
        if (!CImageCollection::IsImageFile(CString(path)))
            continue;
        listed.emplace(std::pair{timeOf(path), path},
                       RecoverThumbnail(old, path, thumbnailWidth, thumbnailHeight));
    }
    m_items.reserve(listed.size());
    for (auto& [key, item] : listed)
        m_items.push_back(std::move(item));
    m_firstVisible = newestFirstVisible(m_items.size(), visibleCount);
}

ThumbnailInfo ThumbnailList::RecoverThumbnail(std::vector<ThumbnailInfo>& old, const std::wstring& path,
                                              int thumbnailWidth, int thumbnailHeight)
{
    const auto found =
        std::find_if(old.begin(), old.end(), [&](const ThumbnailInfo& item) { return sameIgnoringCase(item.path, path); });
    ThumbnailInfo item;
    if (found == old.end()) {
        item.path = path;
        return item;
    }
    // The whole item moves, so done, highlighted and the earlier spelling of the path survive.
    // Erasing the emptied entry keeps it from being matched again.
    item = std::move(*found);
    old.erase(found);
    item.requested = false;
    if (item.picture) {
        BITMAP info{};
        item.picture->GetBitmap(&info);
        // One matching dimension keeps the picture: 180 x 160 stays when 180 x 120 is wanted,
        // while 90 x 80 is dropped and must be made anew.
        if (info.bmWidth != thumbnailWidth && info.bmHeight != thumbnailHeight)
            item.picture.reset();
    }
    return item;
}

bool ThumbnailList::TakePicture(std::size_t index, const std::wstring& path, std::unique_ptr<CBitmap> picture)
{
    if (!picture)
        return false;
    // The index is only a hint, since Remove or Populate may have shifted the items since the
    // picture was asked for; the path decides.
    if (index < m_items.size() && m_items[index].path == path && takes(m_items[index], picture))
        return true;
    for (ThumbnailInfo& item : m_items)
        if (item.path == path && takes(item, picture))
            return true;
    return false;
}

bool ThumbnailList::Remove(std::size_t index, std::size_t visibleCount)
{
    if (index >= m_items.size())
        return false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    // With 12 items, 5 places and first index 7, one removal leaves 11 < 12, so the index drops to
    // 6 and the strip stays full.
    if (m_items.size() < m_firstVisible + visibleCount)
        m_firstVisible = newestFirstVisible(m_items.size(), visibleCount);
    return true;
}
