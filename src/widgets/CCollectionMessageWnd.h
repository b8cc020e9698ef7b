#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CWnd.h"
#include "widgets/CollectionItem.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// The hidden message-only window of an image collection, which holds the
// collection's state: its items, their paths, the folder's reports, the
// change signal and the ranges of the views that show the items. Thumbnail
// results of the worker threads reach the collection through this window.
//
// Thumbnails are made only for the items that some view shows, widened by
// two items on each side; the others are released at each pass.
class CCollectionMessageWnd : public CWnd {
public:
    CCollectionMessageWnd() = default;
    // Destroys the window and disconnects every slot of the change signal.
    // Results still queued for the window are freed unread; workers still
    // running find the window gone and free theirs.
    ~CCollectionMessageWnd() override;

    // One flag per item: whether a live view range, widened by two items
    // on each side, holds it. Entries of views whose range is gone are
    // erased on the way. Empty without items.
    std::vector<bool> GetVisibleItems();
    // Starts a load for each shown item that has neither a thumbnail nor a
    // load under way, and releases the thumbnails of the items no view
    // shows. Nothing without items or before the window exists.
    void LoadVisibleThumbnails();
    // Starts a worker making the thumbnail of the item; false (the item
    // stays idle) when no worker takes it.
    bool StartLoad(int index);

    // In the order in which the scan met them.
    std::vector<CollectionItem> m_items;
    // The items' paths, case-sensitive; a path is never an item twice.
    std::set<CString> m_paths;
    // Full paths of the folder's report files, in the order met.
    CStringArray m_reports;
    // Emitted with an item's index when its thumbnail is stored.
    boost::signals2::signal<void(int)> m_changed;
    // The shown range (first, end) of each view, by the view's identity;
    // the ranges belong to the views' range functions.
    std::map<const void*, std::weak_ptr<std::pair<int, int>>> m_ranges;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDiscardedMessage(const MSG& msg) override;

private:
    // A worker's result: stored in the item of the request's path when that
    // item is shown and still has no thumbnail, else dropped. 1 when the
    // item was found.
    LRESULT OnThumbnailReady(WPARAM wParam, LPARAM lParam);
    // The item of the path, looked for at the hint first; -1 when none.
    int FindItem(const CString& path, int hint) const;
};
