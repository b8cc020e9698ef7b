#include "widgets/CCollectionMessageWnd.h"

#include "widgets/ThumbnailResult.h"
#include "widgets/ThumbnailWorkers.h"

#include <algorithm>
#include <cstdint>

CCollectionMessageWnd::~CCollectionMessageWnd()
{
    m_changed.disconnect_all_slots();
    if (GetSafeHwnd())
        DestroyWindow();
}

std::vector<bool> CCollectionMessageWnd::GetVisibleItems()
{
    if (m_items.empty())
        return {};
    const auto count = static_cast<std::int64_t>(m_items.size());
    std::vector<bool> visible(m_items.size(), false);
    for (auto it = m_ranges.begin(); it != m_ranges.end();) {
        const auto range = it->second.lock();
        if (!range) {
            it = m_ranges.erase(it);
            continue;
        }
        const std::int64_t from = std::max<std::int64_t>(std::int64_t{range->first} - 2, 0);
        const std::int64_t to = std::min<std::int64_t>(std::int64_t{range->second} + 2, count);
        for (std::int64_t i = from; i < to; ++i)
            visible[static_cast<std::size_t>(i)] = true;
        ++it;
    }
    return visible;
}

void CCollectionMessageWnd::LoadVisibleThumbnails()
{
    if (m_items.empty() || !GetSafeHwnd())
        return;
    const std::vector<bool> visible = GetVisibleItems();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        CollectionItem& item = m_items[i];
        if (!visible[i])
            item.thumbnail.reset();
        else if (!item.thumbnail.bitmap && !item.loader)
            StartLoad(static_cast<int>(i));
    }
}

bool CCollectionMessageWnd::StartLoad(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()) || !GetSafeHwnd())
        return false;
    CollectionItem& item = m_items[index];
    auto request = std::make_unique<ThumbnailRequest>(ThumbnailRequest{GetSafeHwnd(), item.path, index});
    // Marks the load under way; never followed, as the worker frees it.
    void* const load = request.get();
    if (!ThumbnailWorkers::Start(std::move(request)))
        return false;
    item.loader = load;
    return true;
}

LRESULT CCollectionMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_THUMBNAIL_READY)
        return OnThumbnailReady(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CCollectionMessageWnd::OnDiscardedMessage(const MSG& msg)
{
    if (msg.message == WM_THUMBNAIL_READY)
        ThumbnailResult unread(msg.wParam, msg.lParam);
}

int CCollectionMessageWnd::FindItem(const CString& path, int hint) const
{
    const int count = static_cast<int>(m_items.size());
    if (hint >= 0 && hint < count && m_items[hint].path == path)
        return hint;
    for (int i = 0; i < count; ++i)
        if (m_items[i].path == path)
            return i;
    return -1;
}

LRESULT CCollectionMessageWnd::OnThumbnailReady(WPARAM wParam, LPARAM lParam)
{
    ThumbnailResult result(wParam, lParam);
    if (!result.request)
        return 0;
    const std::vector<bool> visible = GetVisibleItems();
    const int index = FindItem(result.request->path, result.request->indexHint);
    if (index < 0)
        return 0;
    CollectionItem& item = m_items[index];
    item.loader = nullptr;
    const bool taken = !item.thumbnail.bitmap && result.thumbnail && result.thumbnail->bitmap && visible[index];
    if (taken) {
        item.thumbnail.swap(*result.thumbnail);
        // Last: a slot may change the items.
        m_changed(index);
    }
    return 1;
}
