#pragma once

#include "commonui/CBufferedWnd.h"

#include <memory>
#include <mutex>
#include <vector>

class IOverlayed;

// The transparent window over the displays that composes the zone windows
// (its elements) into one image and one mask. The mask is 1 where a display
// may show its image: inside a carrying window and under no opaque element.
// Compositions are cached per element, so a paint redoes only the elements
// from the first stale one on.
class COverlay : public CBufferedWnd {
public:
    // The inverted mask as the displays blit through it, with the screen
    // origin of the overlay's client area when it was made.
    struct MaskSnapshot {
        CBitmap mask;
        POINT origin{0, 0};
    };

    COverlay();
    ~COverlay() override;

    int Create(DWORD style, CWnd* parent, const CRect& rect, UINT id);

    void AddOverlayed(IOverlayed* window);
    void RemoveOverlayed(IOverlayed* window);
    void RegisterOverlay(CBufferedWnd* element) override;
    void DeregisterOverlay(CBufferedWnd* element) override;
    void InvalidateFromChild(CBufferedWnd* element) override;
    void EnableDisplay(int enabled) { m_displayEnabled = enabled; }
    void GenerateCineMask(CDC* target, CBitmap* mask);

    virtual void DrawDisplay(CDC* dc) { (void)dc; }
    virtual void ClearDisplay() {}
    virtual int CanDisplay() { return m_displayEnabled; }

    // Any thread: the mask of the last paint, never changed once handed
    // out, so a drawing thread may blit through it while the GUI thread
    // repaints or resizes. Null before the first paint.
    std::shared_ptr<const MaskSnapshot> GetMaskSnapshot() const;

    void Paint(CDC* target, CDC* source) override;
    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;

protected:
    struct ElementEntry {
        CBufferedWnd* element = nullptr;
        CBitmap mask;
        CBitmap image;
        int count = 0;
    };

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void PostNcDestroy() override;

    // For derived kinds and tests that inspect the cache.
    const std::vector<std::unique_ptr<ElementEntry>>& Elements() const { return m_elements; }
    unsigned FirstDirty() const { return m_firstDirty; }

private:
    void makeBitmaps(ElementEntry& entry);
    CRect elementRect(CBufferedWnd* element) const;
    void publishMask();

    int m_displayEnabled = 0;
    std::vector<std::unique_ptr<ElementEntry>> m_elements;
    std::vector<IOverlayed*> m_overlayed;
    unsigned m_firstDirty = 0;

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const MaskSnapshot> m_snapshot;
};
