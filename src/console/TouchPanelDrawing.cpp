#include "console/TouchPanel.h"

#include "console/SelectedBitmapDC.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CRgn.h"
#include "platform/gui/CWindowDC.h"
#include "platform/gui/GdiBitmap.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>

#include <cstring>

namespace {

constexpr COLORREF kPanelTransparentColour = 0;

// A memory context over a new 32-bit bitmap of that size, or over the
// pixels given (rows of width x 4 bytes).
class PanelBitmapDC {
public:
    PanelBitmapDC(int width, int height, const std::vector<std::uint8_t>* pixels = nullptr)
    {
        m_bitmap.CreateBitmap(width, height, 1, 32, pixels && !pixels->empty() ? pixels->data() : nullptr);
        m_dc.CreateCompatibleDC(nullptr);
        m_previous = m_dc.SelectObject(&m_bitmap);
    }
    ~PanelBitmapDC() { m_dc.SelectObject(m_previous); }
    PanelBitmapDC(const PanelBitmapDC&) = delete;
    PanelBitmapDC& operator=(const PanelBitmapDC&) = delete;

    CDC& dc() { return m_dc; }
    void readInto(std::vector<std::uint8_t>& pixels) const
    {
        if (const GdiBitmap* bitmap = m_bitmap.GetSafeHandle())
            std::memcpy(pixels.data(), bitmap->image.constBits(), std::min<std::size_t>(pixels.size(),
                                                                                       bitmap->image.sizeInBytes()));
    }

private:
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_previous = nullptr;
};

} // namespace

void CTouchPanel::Show(int show, bool force, CBitmap* background, bool notify)
{
    if (!GetSafeHwnd())
        return;
    CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    const bool outsideEditor = overlay && !overlay->InEditor();
    if (outsideEditor)
        m_guiControlSignal(m_info.name, show, notify);
    CTouchPanel* disablePanel = CTouchOverlay::GetDisablePanel();
    if (show) {
        if (m_shown && !force)
            return;
        if (m_info.disableBack && disablePanel && disablePanel != this && disablePanel->GetSafeHwnd()) {
            SetParent(disablePanel);
            disablePanel->Show(1, false, nullptr, notify);
        }
        render(background);
        ShowWindow(SW_SHOWNA);
        if (m_info.topMost)
            BringWindowToTop();
        Invalidate();
        m_shown = true;
        m_info.visible = 1;
    } else {
        if (!m_shown && !force)
            return;
        ShowWindow(SW_HIDE);
        if (m_info.disableBack && disablePanel && disablePanel != this)
            disablePanel->Show(0, false, nullptr, notify);
        m_shown = false;
        m_info.visible = 0;
    }
    if (notify && m_info.blocker && outsideEditor)
        UpdateVisibility();
}

void CTouchPanel::render(CBitmap* background)
{
    m_windowRect = CTouchOverlay::ToOverlayClient(*this);
    const int width = std::max(m_windowRect.Width(), 0);
    const int height = std::max(m_windowRect.Height(), 0);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    m_background.resize(bytes);
    m_snapshot.resize(bytes);
    if (bytes == 0)
        return;
    PanelBitmapDC memory(width, height);
    CDC& dc = memory.dc();
    const CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    if (overlay && overlay->InEditor()) {
        const auto* parent = dynamic_cast<const ITouchWnd*>(GetParent());
        dc.FillSolidRect(CRect(0, 0, width, height), parent ? parent->GetBkColor() : 0);
    } else {
        copyBeneath(dc, background);
    }
    memory.readInto(m_background);
    fillOutline(dc, 255);
    drawButtons(dc);
    Draw(&dc);
    memory.readInto(m_snapshot);
    // The plate at its alpha over what lay beneath, in place.
    QImage beneath(m_background.data(), width, height, width * 4, QImage::Format_RGB32);
    fillOutline(beneath, m_info.alpha);
}

void CTouchPanel::drawButtons(CDC& dc) const
{
    CSize largest(0, 0);
    for (const auto& button : m_buttons) {
        if (!button->IsButtonVisible())
            continue;
        const CRect place = button->GetWindowPlacementRect();
        largest.cx = std::max(largest.cx, place.Width());
        largest.cy = std::max(largest.cy, place.Height());
    }
    if (largest.cx <= 0 || largest.cy <= 0)
        return;
    // One context serves every button: each face is drawn over black at its
    // top left, and black stays out of the copy.
    PanelBitmapDC face(largest.cx, largest.cy);
    for (const auto& button : m_buttons) {
        if (!button->IsButtonVisible())
            continue;
        const CRect place = button->GetWindowPlacementRect();
        face.dc().FillSolidRect(CRect(0, 0, place.Width(), place.Height()), kPanelTransparentColour);
        button->RenderTo(&face.dc());
        dc.TransparentBlt(place.left, place.top, place.Width(), place.Height(), &face.dc(), 0, 0, place.Width(),
                          place.Height(), kPanelTransparentColour);
    }
}

void CTouchPanel::copyBeneath(CDC& target, CBitmap* background)
{
    const CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    const PanelList* layoutPanels = overlay ? overlay->GetCurLayoutPanels() : nullptr;
    // Nothing to compose and no caller to keep the picture: what lies beneath
    // is the black the new bitmap already holds.
    if (!background && (!overlay || overlay->GetCommonPanelList().empty()) && (!layoutPanels || layoutPanels->empty()))
        return;
    CBitmap local;
    CBitmap& picture = background ? *background : local;
    if (!picture.GetSafeHandle()) {
        const CSize size = CTouchOverlay::OverlayClientSize(*this);
        if (!picture.CreateBitmap(size.cx, size.cy, 1, 32, nullptr))
            return;
        SelectedBitmapDC pictureDC(picture);
        if (overlay) {
            AddPanels(overlay->GetCommonPanelList(), pictureDC.dc());
            if (layoutPanels)
                AddPanels(*layoutPanels, pictureDC.dc());
        }
    }
    SelectedBitmapDC pictureDC(picture);
    target.BitBlt(0, 0, m_windowRect.Width(), m_windowRect.Height(), &pictureDC.dc(), m_windowRect.left,
                  m_windowRect.top, SRCCOPY);
}

void CTouchPanel::fillOutline(CDC& dc, std::uint8_t alpha) const
{
    if (QImage* image = dc.image())
        fillOutline(*image, alpha);
}

void CTouchPanel::fillOutline(QImage& image, std::uint8_t alpha) const
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_outline.path(),
                     QColor(GetRValue(m_info.bkColor), GetGValue(m_info.bkColor), GetBValue(m_info.bkColor), alpha));
}

void CTouchPanel::OnPaint()
{
    CPaintDC paint(this);
    const int width = m_windowRect.Width();
    const int height = m_windowRect.Height();
    if (width <= 0 || height <= 0 ||
        m_background.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return;
    PanelBitmapDC memory(width, height, &m_background);
    Draw(&memory.dc());
    paint.TransparentBlt(0, 0, width, height, &memory.dc(), 0, 0, width, height, kPanelTransparentColour);
}

void CTouchPanel::Snap(CDC* dc)
{
    Show(1, true, nullptr, true);
    const int width = m_windowRect.Width();
    const int height = m_windowRect.Height();
    if (!dc || width <= 0 || height <= 0)
        return;
    PanelBitmapDC memory(width, height, &m_snapshot);
    Draw(&memory.dc());
    const auto* parent = dynamic_cast<const ITouchWnd*>(GetParent());
    dc->TransparentBlt(m_info.left, m_info.top, width, height, &memory.dc(), 0, 0, width, height,
                       parent ? parent->GetBkColor() : kPanelTransparentColour);
}

void CTouchPanel::AddPanels(const PanelList& panels, CDC& dc) const
{
    for (const auto& panel : panels) {
        if (!panel || panel.get() == this || !panel->GetSafeHwnd() || !panel->IsWindowVisible())
            continue;
        const CRect place = CTouchOverlay::ToOverlayClient(*panel);
        CWindowDC source(panel.get());
        dc.BitBlt(place.left, place.top, place.Width(), place.Height(), &source, 0, 0, SRCCOPY);
    }
}

void CTouchPanel::CombineActiveRegion(CRgn& region) const
{
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    const CRect place = CTouchOverlay::ToOverlayClient(*this);
    std::vector<POINT> points;
    for (const QPolygonF& figure : m_outline.path().toFillPolygons()) {
        points.clear();
        for (const QPointF& p : figure)
            points.push_back(POINT{qRound(p.x()) + place.left, qRound(p.y()) + place.top});
        CRgn outline;
        if (!points.empty() && outline.CreatePolygonRgn(points.data(), static_cast<int>(points.size())))
            region.CombineRgn(&region, &outline, RGN_OR);
    }
}
