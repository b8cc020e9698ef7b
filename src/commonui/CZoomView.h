#pragma once

#include "platform/WinGeometry.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/USize.h"

// The geometry of a zoomable, pannable picture shown in a view rectangle:
// which part of the view the zoomed image covers, which part of the image
// is shown, and the mapping between the two. It draws nothing itself.
class CZoomView {
public:
    CZoomView();
    CZoomView(const USize& imageSize, const URect& viewRect, float zoomFactor);
    CZoomView(const CZoomView& other) = default;
    // The zoom boundaries and step stay those of this view.
    CZoomView& operator=(const CZoomView& other);

    void SetImageSize(const USize& size, bool recalc);
    void SetViewRect(const URect& rect, bool recalc);
    // Clamped to the boundaries; never below the fit zoom once the view is usable.
    void SetZoomFactor(float zoomFactor);
    void SetZoomBoundary(float minZoom, float maxZoom);
    void SetZoomStep(float step) { m_fZoomStep = step; }
    float ZoomIn();
    float ZoomOut();

    float GetZoomFactor() const { return m_fZoomFactor; }
    float GetFitZoomFactor() const { return m_fFitZoomFactor; }
    USize GetImageSize() const { return m_imageSize; }
    URect GetViewRect() const { return m_viewRect; }
    URect GetDrawRect() const { return m_drawRect; }
    USize GetVisibleSize() const { return m_visibleSize; }
    UPoint GetCenter() const { return m_center; }

    URect GetImageRectToDraw() const;
    POINT GetPointImage(const POINT& viewPoint) const;
    POINT GetPointView(const POINT& imagePoint) const;
    // Moves the shown part by a drag of the view, without leaving the image;
    // answers how far the centre actually moved, in image pixels.
    USize OffsetView(const USize& drag);
    bool PtInDrawRect(const POINT& point) const;
    bool PtInImgRect(const POINT& point) const;

private:
    void CalculateDrawArea(bool recenter);

    USize m_imageSize;
    USize m_visibleSize;
    UPoint m_center;
    URect m_viewRect;
    URect m_drawRect;
    float m_fZoomFactor = 0.0f;
    float m_fFitZoomFactor = 1.0f;
    float m_fMinZoom = 0.5f;
    float m_fMaxZoom = 2.0f;
    float m_fZoomStep = 0.1f;
    // Kept for the views that copy it; nothing here reads it.
    bool m_valid = true;
};
