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
class CCollectionMessageWnd : public CWnd {
public:
    CCollectionMessageWnd() = default;
    // Destroys the window and disconnects every slot of the change signal.
    ~CCollectionMessageWnd() override;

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
};
