#pragma once

#include "platform/CRect.h"
#include "platform/gui/CTabCtrl.h"

#include <vector>

// The pages behind a tab control: each item's parameter points at the
// window of its page (at full pointer width). Property sheets and tabbed
// dialogs show, place and walk their pages through this.
class TabPages {
public:
    explicit TabPages(const CTabCtrl& tabs) : m_tabs(tabs) {}

    // Null for an item without a page.
    CWnd* pageAt(int index) const;
    // The pages whose windows exist, in tab order.
    std::vector<CWnd*> livePages() const;
    // Shows the selected item's page and hides every other one.
    void showSelected() const;
    // Moves every page that has a window to rect, in their parent's client
    // coordinates.
    void placeAll(const CRect& rect, bool repaint) const;
    // The tab control's display area in its parent's client coordinates.
    CRect displayArea() const;

private:
    const CTabCtrl& m_tabs;
};
