// The drawing of the cine bar: its gradient, the buttons and the handles.

#include "Zones/CZoneCineAdvanced.h"

#include "commonui/utilsOrvena.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

#include <algorithm>

namespace {

// One colour channel times a factor, wrapping past 255 as the bar's colours do.
BYTE cineScaled(BYTE channel, int factor)
{
    // A channel of 40 times 6 gives 240, but 50 times 6 gives 300 and wraps to 44, so a lighter
    // background can yield a darker result.
    return static_cast<BYTE>((channel * factor) % 256);
}

Gdiplus::Color cineScaledColor(COLORREF color, int factor)
{
    return Gdiplus::Color(cineScaled(GetRValue(color), factor), cineScaled(GetGValue(color), factor),
                          cineScaled(GetBValue(color), factor));
}

Gdiplus::Color cineGreen(const Gdiplus::Color& bright)
{
    // Moves the strongest channel into green and drops the others: (20, 80, 50) becomes (0, 80,
    // 0), keeping the peak level of the source colour.
    return Gdiplus::Color(0, std::max({bright.GetR(), bright.GetG(), bright.GetB()}), 0);
}

Gdiplus::Rect cineRect(const CRect& rect)
{
    return Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height());
}

// A 1-pixel stroke along the path painted with a brush.
void cineStroke(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, const Gdiplus::Brush& brush)
{
    // Widen replaces a path by the outline of its stroke, so it works on a copy and the caller can
    // go on using the original. The pen's colour has no effect here, just its width and joins; the
    // brush supplies the paint.
    Gdiplus::GraphicsPath stroke = path;
    Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 1.0f);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    pen.SetDashCap(Gdiplus::DashCapRound);
    stroke.Widen(&pen);
    graphics.FillPath(&brush, &stroke);
}

// The bar's colours from its four background colours.
struct CineBarColours {
    explicit CineBarColours(const COLORREF (&bkg)[4])
    {
        // Factor 2 gives the resting button colours, factor 6 those of pressed buttons and
        // handles. Both are scaled from the background, so the bar follows its colour settings.
        for (int i = 0; i < 4; ++i) {
            dim[i] = cineScaledColor(bkg[i], 2);
            bright[i] = cineScaledColor(bkg[i], 6);
        }
        // Entries 0 and 2 are the upper colours of the bar's two halves; their green versions mark
        // the active handle.
        green1 = cineGreen(bright[0]);
        green3 = cineGreen(bright[2]);
    }
    Gdiplus::Color dim[4];
    Gdiplus::Color bright[4];
    Gdiplus::Color green1;
    Gdiplus::Color green3;
};

// The first argument is alpha. Each pair keeps one colour and fades it from about half opacity to
// nothing, so edges painted with it dissolve towards the middle of the bar.
const Gdiplus::Color kCineShadowTop(127, 127, 127, 127);
const Gdiplus::Color kCineShadowBottom(0, 127, 127, 127);
const Gdiplus::Color kCineHighlightTop(127, 255, 255, 255);
const Gdiplus::Color kCineHighlightBottom(0, 255, 255, 255);

Gdiplus::Pen cineRoundPen(const Gdiplus::Color& color)
{
    Gdiplus::Pen pen(color, 1.0f);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    pen.SetDashCap(Gdiplus::DashCapRound);
    return pen;
}

} // namespace

void CZoneCineAdvanced::Draw(CDC* dc)
{
    const CRect client = m_clientRect;
    utilsOrvena::DrawDoubleGradient(dc, client, m_bkg[0], m_bkg[1], m_bkg[2], m_bkg[3]);
    // An inactive cine shows just the background gradient, without buttons or handles.
    if (!m_cineActive)
        return;
    const COLORREF textColor = GetColorVariable("Text Color", RGB(255, 255, 255));
    CFont* previousFont = dc->SelectObject(&m_cineFont);
    CPen framePen(PS_SOLID, 1, RGB(200, 200, 200));
    CPen* previousPen = dc->SelectObject(&framePen);
    dc->SetBkMode(TRANSPARENT);
    DrawButtons(dc, textColor);
    // The handles lie on the track, which DrawButtons fills, so they have to come second.
    DrawHandles(dc);
    // The old font and pen go back before framePen is destroyed at the end of the method; a GDI
    // pen must not be deleted while it is selected.
    dc->SelectObject(previousFont);
    dc->SelectObject(previousPen);
}

void CZoneCineAdvanced::BuildButtonPath(Gdiplus::GraphicsPath& path, const CRect& rect, float dy) const
{
    const float m = static_cast<float>(m_handleSize);
    const float l = static_cast<float>(rect.left);
    const float t = static_cast<float>(rect.top) + dy;
    const float r = static_cast<float>(rect.right);
    const float b = static_cast<float>(rect.bottom) + dy;
    // The margin is zero or negative when the font is about as tall as the bar or taller, and arcs
    // need a positive size. A plain rectangle stands in for the rounded one.
    if (m <= 0) {
        path.AddRectangle(l, t, r - l, b - t);
        return;
    }
    const float d = 2 * m;
    // Four quarter circles of radius m, clockwise from the left edge. GDI+ joins consecutive arcs
    // with straight lines, which form the top, right and bottom sides, and CloseFigure adds the
    // left one. Another order would cross the outline.
    path.AddArc(l, t, d, d, 180, 90);
    path.AddArc(r - d, t, d, d, 270, 90);
    path.AddArc(r - d, b - d, d, d, 0, 90);
    path.AddArc(l, b - d, d, d, 90, 90);
    path.CloseFigure();
}

void CZoneCineAdvanced::DrawButtons(CDC* dc, COLORREF textColor)
{
    const CRect client = m_clientRect;
    const CineBarColours colours(m_bkg);
    // The lower half starts where the upper one ends, so an odd height leaves no gap: 51 splits
    // into 25 and 26. The brushes span the bar rather than single buttons, which keeps the
    // gradient level from one button to the next.
    const CRect top(client.left, client.top, client.right, client.top + client.Height() / 2);
    const CRect bottom(client.left, top.bottom, client.right, client.bottom);
    const Gdiplus::LinearGradientBrush normalTop(cineRect(top), colours.dim[0], colours.dim[1],
                                                 Gdiplus::LinearGradientModeVertical);
    const Gdiplus::LinearGradientBrush normalBottom(cineRect(bottom), colours.dim[2], colours.dim[3],
                                                    Gdiplus::LinearGradientModeVertical);
    const Gdiplus::LinearGradientBrush pressedTop(cineRect(top), colours.bright[0], colours.bright[1],
                                                  Gdiplus::LinearGradientModeVertical);
    const Gdiplus::LinearGradientBrush pressedBottom(cineRect(bottom), colours.bright[2], colours.bright[3],
                                                     Gdiplus::LinearGradientModeVertical);
    Gdiplus::LinearGradientBrush shadow(cineRect(top), kCineShadowTop, kCineShadowBottom,
                                        Gdiplus::LinearGradientModeVertical);
    // The brush covers the upper half only. Mirrored tiling runs the fade backwards in the lower
    // half, so the effect is strongest at the top and bottom of the bar and vanishes in the middle
    // without a visible seam.
    shadow.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    Gdiplus::LinearGradientBrush highlight(cineRect(top), kCineHighlightTop, kCineHighlightBottom,
                                           Gdiplus::LinearGradientModeVertical);
    highlight.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    const Gdiplus::Pen outlinePen = cineRoundPen(Gdiplus::Color(127, 0, 0, 0));

    for (int i = 0; i < 6; ++i) {
        const CRect& rect = m_buttons[i];
        if (rect.IsRectEmpty())
            continue;
        {
            // This object ends with the inner scope, before DrawText writes to the same device
            // context through GDI.
            Gdiplus::Graphics graphics(dc);
            Gdiplus::GraphicsPath path;
            BuildButtonPath(path, rect, 0);
            const bool pressed = i == m_pressedButton;
            // The counter, speed and display buttons are filled only while pressed; otherwise the
            // bar's background shows through their outline.
            if (pressed || i == 1 || i == 2 || i == 5) {
                // Each half has its own brush, so the same path is filled twice under different
                // clips. The clip is reset afterwards because the strokes below run around the
                // whole button.
                graphics.SetClip(cineRect(top));
                graphics.FillPath(pressed ? &pressedTop : &normalTop, &path);
                graphics.SetClip(cineRect(bottom));
                graphics.FillPath(pressed ? &pressedBottom : &normalBottom, &path);
                graphics.ResetClip();
            }
            Gdiplus::GraphicsPath lower;
            // The light edge, one pixel lower, goes first and the dark edge on top of it, which
            // makes the button look sunk into the bar.
            BuildButtonPath(lower, rect, 1);
            cineStroke(graphics, lower, highlight);
            cineStroke(graphics, path, shadow);
            Gdiplus::GraphicsPath outline = path;
            outline.Widen(&outlinePen, 0.5f);
            graphics.DrawPath(&outlinePen, &outline);
        }
        const std::wstring text = ButtonText(i);
        const Gdiplus::Bitmap* image = i == 1 ? m_minusImage.get() : i == 2 ? m_plusImage.get() : nullptr;
        if (!text.empty()) {
            // Painted back to front: black two pixels off, dark grey one pixel off, then the text
            // itself. In another order the shadows would cover the label.
            const std::pair<CPoint, COLORREF> layers[] = {
                {CPoint(2, 2), RGB(0, 0, 0)}, {CPoint(1, 1), RGB(50, 50, 50)}, {CPoint(0, 0), textColor}};
            for (const auto& [offset, colour] : layers) {
                CRect at = rect;
                at.OffsetRect(offset.x, offset.y);
                dc->SetTextColor(colour);
                dc->DrawText(text, &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        } else if (image) {
            Gdiplus::Graphics graphics(dc);
            graphics.DrawImage(image, rect.left + (rect.Width() - int(image->GetWidth())) / 2,
                               rect.top + (rect.Height() - int(image->GetHeight())) / 2);
        }
    }
}

void CZoneCineAdvanced::BuildHandlePath(Gdiplus::GraphicsPath& path, CursorMove handle, float dx, float dy) const
{
    const CRect client = m_clientRect;
    const int m = m_handleSize;
    const int x = HandleX(handle);
    // The body is one margin wide and centred on x: with a margin of 8 and x at 100 it runs from
    // 96 to 104. dx and dy shift the whole shape, for shadows and lower edges.
    const float c = float(x - m / 2) + dx;
    const float f = c + float(m);
    const float xf = float(x) + dx;
    const float fm = float(m);
    const bool marker = handle != CursorMoveCurrent;
    // Markers are shorter than the current frame's handle. In a bar from 0 to 60 with a margin of
    // 8, a marker spans 12 to 48 and the current handle 0 to 59.
    const float y2 = float(marker ? client.top + 3 * m / 2 : client.top) + dy;
    const float yb = float(marker ? client.bottom - 5 * m / 2 : client.bottom - m - 1) + dy;
    // The outline begins up the left side and goes on clockwise; the pieces below have to follow
    // in that order, since each one joins the end of the last.
    path.AddLine(c, yb, c, y2 + fm);
    switch (handle) {
    // The start marker has a foot at the lower right and the end marker a tip at the upper left.
    // Both point into the reviewed range, and at different heights, so they stay distinguishable
    // when close together.
    case CursorMoveStart:
        path.AddArc(c, y2, fm, fm, 180, 90);
        path.AddLine(xf, y2, f, y2);
        path.AddLine(f, y2, f, yb);
        path.AddLine(f, yb, f + fm, yb + fm);
        path.AddLine(f + fm, yb + fm, xf, yb + fm);
        path.AddArc(c, yb, fm, fm, 90, 90);
        break;
    case CursorMoveEnd:
        path.AddLine(c, y2 + fm, c - fm, y2);
        path.AddLine(c - fm, y2, xf, y2);
        path.AddArc(f - fm, y2, fm, fm, 270, 90);
        path.AddLine(f, y2 + fm, f, yb);
        path.AddArc(f - fm, yb, fm, fm, 0, 90);
        path.AddLine(xf, yb + fm, c, yb + fm);
        break;
    default:
        path.AddArc(c, y2, fm, fm, 180, 90);
        path.AddArc(f - fm, y2, fm, fm, 270, 90);
        path.AddLine(f, y2 + fm, f, yb);
        path.AddArc(f - fm, yb, fm, fm, 0, 90);
        path.AddArc(c, yb, fm, fm, 90, 90);
        break;
    }
    path.CloseFigure();
}

void CZoneCineAdvanced::DrawHandles(CDC* dc)
{
    const CineBarColours colours(m_bkg);
    const Gdiplus::Rect whole = cineRect(m_clientRect);
    const Gdiplus::LinearGradientBrush active(whole, colours.green1, colours.green3,
                                              Gdiplus::LinearGradientModeVertical);
    const Gdiplus::LinearGradientBrush current(whole, colours.bright[0], colours.bright[2],
                                               Gdiplus::LinearGradientModeVertical);
    const Gdiplus::LinearGradientBrush markers(whole, colours.bright[3], colours.bright[1],
                                               Gdiplus::LinearGradientModeVertical);
    Gdiplus::LinearGradientBrush shadow(cineRect(CRect(m_clientRect.left, m_clientRect.top, m_clientRect.right,
                                                       m_clientRect.top + m_clientRect.Height() / 2)),
                                        kCineShadowTop, kCineShadowBottom, Gdiplus::LinearGradientModeVertical);
    shadow.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    const Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0), 1.0f);
    const Gdiplus::SolidBrush shade(Gdiplus::Color(127, 0, 0, 0));
    const float half = float(m_handleSize / 2);

    Gdiplus::Graphics graphics(dc);
    // The current frame is drawn last and lies on top of the markers, in line with HandleHitTest,
    // which tries it first.
    for (CursorMove handle : {CursorMoveStart, CursorMoveEnd, CursorMoveCurrent}) {
        // Only this handle casts a drop shadow, shifted half a margin right and down.
        if (handle == CursorMoveCurrent) {
            Gdiplus::GraphicsPath shadowPath;
            BuildHandlePath(shadowPath, handle, half, half);
            graphics.FillPath(&shade, &shadowPath);
        }
        Gdiplus::GraphicsPath lower;
        BuildHandlePath(lower, handle, 0, 1);
        // A black line one pixel lower; the fill that follows covers most of it and leaves a dark
        // lower edge.
        graphics.DrawPath(&black, &lower);
        Gdiplus::GraphicsPath path;
        BuildHandlePath(path, handle, 0, 0);
        // The active test comes first, so the current frame's handle also turns green when it is
        // the active one.
        const Gdiplus::Brush* fill = handle == m_activeHandle       ? &active
                                     : handle == CursorMoveCurrent ? &current
                                                                   : &markers;
        graphics.FillPath(fill, &path);
        cineStroke(graphics, path, shadow);
    }
}
