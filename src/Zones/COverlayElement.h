#pragma once

#include "commonui/CBufferedWnd.h"

// A buffered window that takes part in the displays' overlay: registered
// with an overlay, it lets the overlay compose it; unregistered, it paints
// itself, through its one-bit mask unless it is a plain rectangle. The mask
// (the buffered window's) is white where the element is transparent and
// black where it is opaque.
class COverlayElement : public CBufferedWnd {
public:
    COverlayElement() = default;
    // Leaves its overlay first.
    ~COverlayElement() override;

    void Paint(CDC* target, CDC* source) override;
    // Null clears; else the part of the mask under the overlay turns white.
    void RegisterOverlay(CBufferedWnd* overlay) override;
    // Clears the stored overlay when it is this one.
    void DeregisterOverlay(CBufferedWnd* overlay) override;
    void InvalidateFromChild(CBufferedWnd* child) override;

    CBufferedWnd* GetRegisteredOverlay() const { return m_registeredOverlay; }

protected:
    int OnCreate() override;
    // The overlay still has its window.
    bool OverlayAlive() const;
    void FillMask(const RECT& rect, COLORREF colour);

    // Not owned.
    CBufferedWnd* m_registeredOverlay = nullptr;
};
