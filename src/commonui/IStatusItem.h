#pragma once

#include "platform/CRect.h"
#include "platform/gui/GdiplusGraphics.h"

#include <atomic>

// An icon of the status bar. The status bar asks each item to refresh its
// setting and whether it is visible, and lets it draw itself from the right
// edge of the space left; the item answers the width it used.
class IStatusItem {
public:
    IStatusItem() = default;
    IStatusItem(const IStatusItem&) {}
    IStatusItem& operator=(const IStatusItem&) { return *this; }
    virtual ~IStatusItem() {}

    virtual void issueUpdate() const = 0;
    virtual void updateVisibleState() = 0;
    virtual bool isVisible() const = 0;
    virtual int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const = 0;
    virtual void login() {}

    // The redraw request of every item; null makes requests do nothing.
    // Items call it from any thread, so the callback must be safe there.
    static void SetStatusCallback(void (*callback)());
    static void IssueStatusUpdate();

    static std::atomic<void (*)()> m_pfnStatusCallback;
};
