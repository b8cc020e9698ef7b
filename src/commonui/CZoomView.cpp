/*
 * Keeps the geometry between an image and the view rectangle it is shown in. Changes of size, view
 * or zoom lead to CalculateDrawArea, at once or when the caller asks for it, which derives the fit
 * zoom, the covered part of the view and the visible part of the image. Panning moves just the
 * centre. The rectangle to draw and the point mappings are computed on demand from the centre, the
 * visible size and the zoom.
 */
#include "commonui/CZoomView.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>

namespace {

constexpr const char* kZoomViewSource = "src/commonui/ZoomView";

int truncate(float value)
{
    return static_cast<int>(value);
}

} // namespace

CZoomView::CZoomView() = default;

CZoomView::CZoomView(const USize& imageSize, const URect& viewRect, float zoomFactor)
    : m_imageSize(imageSize),
      m_center(imageSize.cx / 2, imageSize.cy / 2),
      m_viewRect(viewRect),
      m_drawRect(0, 0, 0, 0),
      m_fZoomFactor(zoomFactor)
{
    CalculateDrawArea(true);
}

CZoomView& CZoomView::operator=(const CZoomView& other)
{
    m_imageSize = other.m_imageSize;
    m_visibleSize = other.m_visibleSize;
    m_center = other.m_center;
    m_viewRect = other.m_viewRect;
    m_drawRect = other.m_drawRect;
    m_fZoomFactor = other.m_fZoomFactor;
    m_fFitZoomFactor = other.m_fFitZoomFactor;
    m_valid = other.m_valid;
    return *this;
}

void CZoomView::SetImageSize(const USize& size, bool recalc)
{
    m_imageSize = size;
    m_center = UPoint(size.cx / 2, size.cy / 2);
    // Without recalc the old draw area stays until a later call, so a caller can change image and
    // view before calculating once.
    if (recalc)
        CalculateDrawArea(true);
}

void CZoomView::SetViewRect(const URect& rect, bool recalc)
{
    m_viewRect = rect;
    if (recalc)
        CalculateDrawArea(true);
}

void CZoomView::SetZoomFactor(float zoomFactor)
{
    // The lower bound is applied last and wins if the two cross: a 100 x 100 image in a 400 x 400
    // view has a fit zoom of 4, above the default maximum of 2, and gets 4.
    float zoom = std::min(zoomFactor, m_fMaxZoom);
    if (m_fMinZoom > zoom)
        zoom = m_fMinZoom;
    m_fZoomFactor = zoom;
    kvzLogger::kvzLogHelper(kZoomViewSource, "CZoomView::SetZoomFactor", __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"SetZoomFactor in zoomFactor[%.2f], zoom range[%.2f, %.2f], result m_fZoomFactor[%.2f]",
        static_cast<double>(zoomFactor), static_cast<double>(m_fMinZoom), static_cast<double>(m_fMaxZoom),
        static_cast<double>(m_fZoomFactor));
    // The centre is kept, so the zoom changes around the image point now in the middle.
    CalculateDrawArea(false);
}

void CZoomView::SetZoomBoundary(float minZoom, float maxZoom)
{
    // The minimum holds until the next calculation on a usable view, which replaces it with the
    // fit zoom. The current zoom is not clamped here.
    m_fMinZoom = minZoom;
    m_fMaxZoom = maxZoom;
}

float CZoomView::ZoomIn()
{
    m_fZoomFactor = std::min(m_fZoomFactor + m_fZoomStep, m_fMaxZoom);
    CalculateDrawArea(false);
    return m_fZoomFactor;
}

float CZoomView::ZoomOut()
{
    m_fZoomFactor = std::max(m_fZoomFactor - m_fZoomStep, m_fMinZoom);
    CalculateDrawArea(false);
    return m_fZoomFactor;
}

void CZoomView::CalculateDrawArea(bool recenter)
{
    // An empty image or view would lead to a division by zero below; the earlier results stay as
    // they are.
    if (m_imageSize.cx <= 0 || m_imageSize.cy <= 0 || m_viewRect.Width(true) <= 0 || m_viewRect.Height() <= 0)
        return;
    const float aspect = static_cast<float>(m_imageSize.cx) / static_cast<float>(m_imageSize.cy);
    const int vw = m_viewRect.Width(false);
    const int vh = m_viewRect.Height();
    // The tighter side decides the fit. A 1000 x 500 image has aspect 2, wider than the 1 of a 400
    // x 400 view, so the width gives 400 / 1000 = 0.4.
    const bool wide = aspect > static_cast<float>(vw) / static_cast<float>(vh);
    const float fit = wide ? static_cast<float>(vw) / static_cast<float>(m_imageSize.cx)
                           : static_cast<float>(vh) / static_cast<float>(m_imageSize.cy);
    m_fFitZoomFactor = fit;
    // A zoom not chosen yet, or one that has become too small for a new view, becomes the fit
    // zoom.
    if (m_fZoomFactor <= 0.0f || m_fZoomFactor < fit)
        m_fZoomFactor = fit;
    // The image never gets smaller than the view.
    m_fMinZoom = fit;

    const USize scaled = m_imageSize * m_fZoomFactor;
    // A wide image spans the view's width and is centred vertically until it is as high as the
    // view. In the example, zoom 0.5 gives h = 250 and top = 75 from the view's top; zoom 0.8
    // gives h = 400 and top = 0.
    if (wide) {
        const int h = std::min(scaled.cy, vh);
        const int top = (vh - h) / 2 + m_viewRect.top;
        m_drawRect = URect(0, top, vw, top + h);
    } else {
        const int w = std::min(scaled.cx, vw);
        const int left = (vw - w) / 2 + m_viewRect.left;
        m_drawRect = URect(left, 0, left + w, vh);
    }
    // Back in image pixels: the 400 x 250 area at zoom 0.5 shows 800 x 500 of the image.
    m_visibleSize = USize(truncate(static_cast<float>(m_drawRect.Width(true)) / m_fZoomFactor),
                          truncate(static_cast<float>(m_drawRect.Height()) / m_fZoomFactor));
    if (recenter)
        m_center = UPoint(m_imageSize.cx / 2, m_imageSize.cy / 2);
}

URect CZoomView::GetImageRectToDraw() const
{
    const USize half = m_visibleSize * 0.5f;
    URect rect(m_center.x - half.cx, m_center.y - half.cy, m_center.x + half.cx, m_center.y + half.cy);
    // A rectangle larger than the image keeps its left and top side and gives way on the right and
    // bottom.
    if (rect.Width(false) > m_imageSize.cx)
        rect.right = rect.left + m_imageSize.cx;
    if (rect.Height() > m_imageSize.cy)
        rect.bottom = rect.top + m_imageSize.cy;
    return rect;
}

POINT CZoomView::GetPointImage(const POINT& viewPoint) const
{
    // No zoom yet: the view was never usable, and there is nothing to map.
    if (m_fZoomFactor <= 0.0f)
        return viewPoint;
    // Undoes the zoom from the draw area's corner, then adds the image point shown there, the
    // centre less half the visible size. With zoom 0.5, centre (500, 250), visible 800 x 500 and
    // corner (0, 75), view point (100, 125) gives 200 + 500 - 400 = 300 and 100 + 250 - 250 = 100.
    const POINT result{
        truncate(static_cast<float>(viewPoint.x - m_drawRect.left) / m_fZoomFactor + static_cast<float>(m_center.x) -
                 static_cast<float>(m_visibleSize.cx / 2)),
        truncate(static_cast<float>(viewPoint.y - m_drawRect.top) / m_fZoomFactor + static_cast<float>(m_center.y) -
                 static_cast<float>(m_visibleSize.cy / 2))};
    kvzLogger::kvzLogHelper(kZoomViewSource, "CZoomView::GetPointImage", __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"GetPointImage ptView[%d, %d], m_fZoomFactor[%.2f]: return ptRet[%d, %d]", viewPoint.x, viewPoint.y,
        static_cast<double>(m_fZoomFactor), result.x, result.y);
    return result;
}

POINT CZoomView::GetPointView(const POINT& imagePoint) const
{
    if (m_fZoomFactor <= 0.0f)
        return imagePoint;
    // The inverse of GetPointImage: (300, 100) gives (400 + 300 - 500) * 0.5 = 100 and (250 + 100
    // - 250) * 0.5 + 75 = 125. Both truncate, so a round trip need not return the exact point.
    return POINT{truncate(static_cast<float>(m_visibleSize.cx / 2 + imagePoint.x - m_center.x) * m_fZoomFactor +
                          static_cast<float>(m_drawRect.left)),
                 truncate(static_cast<float>(m_visibleSize.cy / 2 + imagePoint.y - m_center.y) * m_fZoomFactor +
                          static_cast<float>(m_drawRect.top))};
}

USize CZoomView::OffsetView(const USize& drag)
{
    if (m_fZoomFactor <= 0.0f)
        return USize();
    const UPoint old = m_center;
    // Dragging to the right pulls the picture along, so the centre moves left: 50 view pixels at
    // zoom 0.5 are 100 image pixels.
    const USize step = drag / m_fZoomFactor;
    m_center = UPoint(m_center.x - step.cx, m_center.y - step.cy);
    const URect shown = GetImageRectToDraw();
    // How far to push back a side that left the image: low -30 gives 30, high 1040 with limit 1000
    // gives -40. Correcting one side is enough, because the rectangle is never larger than the
    // image.
    auto correction = [](int low, int high, int limit) {
        if (low < 0)
            return -low;
        if (high > limit)
            return limit - high;
        return 0;
    };
    m_center.x += correction(shown.left, shown.right, m_imageSize.cx);
    m_center.y += correction(shown.top, shown.bottom, m_imageSize.cy);
    return USize(m_center.x - old.x, m_center.y - old.y);
}

bool CZoomView::PtInDrawRect(const POINT& point) const
{
    return m_drawRect.PtInRect(point);
}

bool CZoomView::PtInImgRect(const POINT& point) const
{
    return URect(0, 0, m_imageSize.cx, m_imageSize.cy).PtInRect(point);
}
