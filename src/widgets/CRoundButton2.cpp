#include "widgets/CRoundButton2.h"

#include "widgets/FontRepository.h"
#include "widgets/ImageRepository.h"

#include "commonui/utilsOrvena.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstdlib>

std::array<std::wstring, 7> CRoundButton2::m_saTypes;

namespace {

// The off-screen colour that the final copy leaves out.
constexpr COLORREF kKeyColour = RGB(1, 1, 1);
constexpr int kRockerSpeedUpTicks = 5;

const bool g_roundButtonTypes = CRoundButton2::staticInit();

COLORREF toColorRef(std::uint32_t argb)
{
    return RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
}

Gdiplus::ColorMatrix greyMatrix(float red, float green, float blue)
{
    Gdiplus::ColorMatrix matrix;
    for (int column = 0; column < 3; ++column) {
        matrix.m[0][column] = red;
        matrix.m[1][column] = green;
        matrix.m[2][column] = blue;
    }
    matrix.m[3][3] = 1.0f;
    matrix.m[4][4] = 1.0f;
    return matrix;
}

} // namespace

bool CRoundButton2::staticInit()
{
    m_saTypes = {L"Radio Button",      L"Check Button",  L"Push Button",       L"Radio Push Button",
                 L"Push Drag Button",  L"Rocker Button", L"Check State Button"};
    return true;
}

bool CRoundButton2::LoadStyle(const tButtonStyle* style, double scale)
{
    if (!style)
        return false;
    m_style = *style;
    if (scale > 1 && m_style.scaleText) {
        m_style.font.size = sysutil::round(((scale - 1) * 0.4 + 1) * m_style.font.size);
        m_style.radius = ((scale - 1) * 0.75 + 1) * m_style.radius;
    }
    m_font = FontRepository::GetFont(m_style.font);
    return true;
}

void CRoundButton2::SetFont(const FontDescriptor& font)
{
    m_style.font = font;
    m_font = FontRepository::GetFont(font);
}

void CRoundButton2::SetCheck(bool checked)
{
    m_checked = checked;
    if (GetSafeHwnd())
        Invalidate();
}

void CRoundButton2::SetGray(bool gray)
{
    m_gray = gray;
    if (GetSafeHwnd())
        Invalidate();
}

int CRoundButton2::SetIcon(CString name, IconLocation location, unsigned long colorKey, bool checkedIcon)
{
    Gdiplus::Bitmap*& icon = checkedIcon ? m_checkIcon : m_icon;
    icon = nullptr;
    if (name.GetLength() == 0)
        return 1;
    m_iconColorKey = colorKey;
    m_style.iconLocation = location;
    icon = ImageRepository::GetImage(name.str(), colorKey);
    return 1;
}

void CRoundButton2::SetCheckIcon(CString name, IconLocation location, unsigned long colorKey)
{
    SetIcon(name, location, colorKey, true);
}

COLORREF CRoundButton2::TextColor(COLORREF face)
{
    const double brightness =
        0.299 * GetRValue(face) + 0.587 * GetGValue(face) + 0.114 * GetBValue(face);
    return 255 - brightness < 105 ? RGB(2, 2, 2) : RGB(253, 253, 253);
}

void CRoundButton2::NotifyParent(ClickType type)
{
    if (GetSafeHwnd() && GetParent())
        GetParent()->SendMessage(WM_COMMAND, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CRoundButton2::SetIncrementRate(int rate)
{
    m_tickCount = 0;
    rate = std::clamp(rate, -3, 3);
    if (rate == m_rate)
        return;
    m_tracking = false;
    if (m_rate == 0)
        NotifyParent(rate > 0 ? Increment : Decrement);
    m_rate = rate;
    KillTimer(kRateTimer);
    const int speed = std::abs(rate);
    if (speed > 0)
        SetTimer(kRateTimer, speed == 3 ? 10 : speed == 2 ? 100 : 500);
    Invalidate();
}

Gdiplus::Bitmap* CRoundButton2::GetIcon() const
{
    return m_checked && m_checkIcon ? m_checkIcon : m_icon;
}

CRect CRoundButton2::UsableRect() const
{
    CRect usable = m_rect;
    if (m_style.shape == 7) {
        if (utilsOrvena::IsLayoutLeft())
            usable.left += m_rect.Height() / 2;
        else
            usable.right -= m_rect.Height() / 2;
    }
    return usable;
}

CSize CRoundButton2::GetIconSize() const
{
    const Gdiplus::Bitmap* icon = GetIcon();
    if (!icon || m_style.iconLocation == IconNone)
        return {0, 0};
    const CRect usable = UsableRect();
    const int boxWidth = 4 * usable.Width() / 5;
    const int boxHeight = 4 * usable.Height() / 5;
    const int width = static_cast<int>(icon->GetWidth());
    const int height = static_cast<int>(icon->GetHeight());
    const bool beside = m_style.iconLocation == IconLeft || m_style.iconLocation == IconRight;
    if (beside && width < boxWidth && height < boxHeight)
        return {width, height};
    const double imageAspect = height ? double(width) / height : 0.0;
    const double boxAspect = boxHeight ? double(boxWidth) / boxHeight : 0.0;
    if (imageAspect < boxAspect)
        return {height ? width * boxHeight / height : 0, boxHeight};
    if (width == 0)
        return {boxWidth, 0};
    return {boxWidth, boxWidth * height / width};
}

void CRoundButton2::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item)
        return;
    if (item->itemState & ODS_DISABLED)
        m_drawState = 1;
    else if (item->itemState & ODS_SELECTED)
        m_drawState = 3;
    else
        m_drawState = m_checked ? 2 : 0;
    m_rect = item->rcItem;
    Draw(item->pDC);
}

void CRoundButton2::Draw(CDC* dc)
{
    if (!dc || m_rect.IsRectEmpty())
        return;
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, width, height);
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect(0, 0, width, height), kKeyColour);
    // The caption goes through the context itself, so the GDI+ drawing
    // before and after it is done in two turns.
    {
        Gdiplus::Graphics graphics(&memory);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        if (m_style.iconLocation == IconOnly)
            dc->FillSolidRect(m_rect, toColorRef(m_style.background));
        else
            DrawFace(graphics);
        DrawIcon(graphics);
    }
    DrawCaption(&memory);
    {
        Gdiplus::Graphics graphics(&memory);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        DrawArrows(graphics);
    }
    dc->TransparentBlt(0, 0, width, height, &memory, 0, 0, width, height, kKeyColour);
    memory.SelectObject(previous);
}

void CRoundButton2::DrawFace(Gdiplus::Graphics& graphics)
{
    m_style.DrawFace(graphics, Gdiplus::Rect{0, 0, m_rect.Width(), m_rect.Height()}, ShownState());
}

void CRoundButton2::DrawIcon(Gdiplus::Graphics& graphics)
{
    Gdiplus::Bitmap* icon = GetIcon();
    if (!icon || m_style.iconLocation == IconNone)
        return;
    const CRect usable = UsableRect();
    const int smaller = std::min(usable.Width(), usable.Height());
    const int u = smaller / 10;
    const int b = static_cast<int>(smaller * m_style.borderRatio * 0.5);
    const CSize size = GetIconSize();
    const int centredX = usable.left + (usable.Width() - size.cx + 1) / 2;
    const int centredY = usable.top + (usable.Height() - size.cy + 1) / 2;
    int x = centredX;
    int y = centredY;
    switch (m_style.iconLocation) {
    case IconLeft: x = usable.left + b + u; break;
    case IconRight: x = usable.right - b - u - size.cx; break;
    case IconTop:
        y = usable.top + b + u;
        if (y + size.cy > usable.bottom - b)
            y = usable.bottom - b - size.cy;
        break;
    case IconBottom:
        y = usable.bottom - size.cy - b - u;
        if (y < usable.top + b)
            y = usable.top + b;
        break;
    default: break;
    }
    x -= m_rect.left;
    y -= m_rect.top;
    const Gdiplus::Rect target{x, y, size.cx, size.cy};
    const int iw = static_cast<int>(icon->GetWidth());
    const int ih = static_cast<int>(icon->GetHeight());
    if (!m_gray && m_drawState != 1) {
        graphics.DrawImage(icon, target, 0, 0, iw, ih, Gdiplus::UnitPixel);
        return;
    }
    const Gdiplus::ColorMatrix matrix = m_gray ? greyMatrix(0.3f, 0.59f, 0.11f) : greyMatrix(0.15f, 0.29f, 0.05f);
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(icon, target, 0, 0, iw, ih, Gdiplus::UnitPixel, &attributes);
}

void CRoundButton2::DrawCaption(CDC* dc)
{
    const std::wstring text = GetWindowText();
    // An empty caption draws nothing, shadow or not.
    if (m_style.iconLocation == IconOnly || text.empty())
        return;
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    const CRect area(0, 0, width, height);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->SelectObject(m_font);
    const COLORREF colour = m_gray || m_drawState == 1 ? toColorRef(m_style.states[1].text)
                                                       : TextColor(dc->GetPixel(width / 2, height / 2));
    const int smaller = std::min(width, height);
    const int u = smaller / 10;
    const int b = static_cast<int>(smaller * m_style.borderRatio * 0.5);
    const CSize icon = GetIconSize();
    CRect box = area;
    if (icon.cx != 0 || icon.cy != 0) {
        switch (m_style.iconLocation) {
        case IconLeft: box.left += icon.cx + 2 * u; break;
        case IconRight: box.right -= icon.cx + 2 * u; break;
        case IconTop: box.top += icon.cy + 2 * u; break;
        case IconBottom: box.bottom -= icon.cy + 2 * u; break;
        default: break;
        }
    }
    box.left += 5;
    box.right -= 5;
    if (m_style.shape == 7) {
        if (utilsOrvena::IsLayoutLeft())
            box.left += height / 2;
        else
            box.right -= height / 2;
    }
    CRect measured = box;
    dc->DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const int textWidth = measured.Width();
    const int textHeight = measured.Height();
    if (m_style.iconLocation == IconLeft && box.left + textWidth > area.right - b - u)
        box.left = area.right - b - u - textWidth;
    if (m_style.iconLocation == IconRight && box.right - textWidth < area.left + b + u)
        box.right = area.left + b + u + textWidth;
    int top = box.top + (box.Height() - textHeight) / 2;
    if (m_style.iconLocation == IconTop && top + textHeight > area.bottom - u)
        top = area.bottom - u - textHeight;
    box.top = top;
    box.bottom = top + textHeight;
    const int state = ShownState();
    COLORREF oldColour = dc->SetTextColor(colour);
    if (m_style.shadowText && (state == 0 || state == 2)) {
        dc->SetTextColor(RGB(255, 255, 255) - colour);
        CRect shadow = box;
        shadow.OffsetRect(1, 1);
        dc->DrawText(text, shadow, DT_WORDBREAK | DT_CENTER);
        dc->SetTextColor(colour);
    }
    dc->DrawText(text, box, DT_WORDBREAK | DT_CENTER);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
}

void CRoundButton2::DrawArrows(Gdiplus::Graphics& graphics)
{
    const float H = static_cast<float>(m_rect.Height());
    const float W = static_cast<float>(m_rect.Width());
    const float cx = W / 2;
    const bool dim = m_gray || m_drawState == 1;
    if (m_type == Rocker) {
        const float f = H / 8 / 2;
        const Gdiplus::SolidBrush arrow(Gdiplus::Color(dim ? m_style.states[1].text : m_style.states[0].text));
        if (m_rate >= 0) {
            const Gdiplus::PointF up[] = {{cx - f, H / 6 + f}, {cx, H / 6 - f}, {cx + f, H / 6 + f}};
            graphics.FillPolygon(&arrow, up, 3);
        }
        if (m_rate <= 0) {
            const Gdiplus::PointF down[] = {{cx - f, 5 * H / 6 - f}, {cx, 5 * H / 6 + f}, {cx + f, 5 * H / 6 - f}};
            graphics.FillPolygon(&arrow, down, 3);
        }
    }
    if (m_rate == 0)
        return;
    const int n = std::min(std::abs(m_rate), 3);
    const bool increment = m_rate > 0;
    if (m_type == Rocker) {
        const Gdiplus::Pen pen(Gdiplus::Color(m_style.states[0].text), H / 20);
        const float s = H / 10;
        const float g = W / 3;
        const float y0 = increment ? H : 0;
        const float l = increment ? s : -s;
        const bool hexagon = m_style.shape == 5;
        for (int i = 2; i <= n + 1; ++i) {
            const float o = hexagon ? (g + s * float(i - 2)) / 2 : (g + 3 * s) / 2;
            const float y1 = hexagon ? y0 - float(i) * l / 2 : y0 - l * float(i - 1);
            const float y2 = hexagon ? y0 - float(i) * l : y0 - l * float(i + 1);
            const Gdiplus::PointF chevron[] = {{cx - o, y1}, {cx, y2}, {cx + o, y1}};
            graphics.DrawLines(&pen, chevron, 3);
        }
        return;
    }
    const Gdiplus::Pen pen(Gdiplus::Color(m_style.states[0].facePrimary), H / 10);
    const float s = H / 5;
    const float c = 3 * W / 5;
    const float x0 = (W - c) / 2;
    float y = H / 2 - float(n) * s / 2;
    for (int i = 0; i < n; ++i, y += s) {
        const Gdiplus::PointF up[] = {{x0, y + s}, {x0 + c / 2, y}, {x0 + c, y + s}};
        const Gdiplus::PointF down[] = {{x0, y}, {x0 + c / 2, y + s}, {x0 + c, y}};
        graphics.DrawLines(&pen, increment ? up : down, 3);
    }
}

void CRoundButton2::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

BOOL CRoundButton2::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_SETFOCUS)
        return true;
    return INonActivatableWnd<CButton>::PreTranslateMessage(msg);
}

LRESULT CRoundButton2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(nullptr);
    default:
        return INonActivatableWnd<CButton>::WindowProc(message, wParam, lParam);
    }
}

bool CRoundButton2::IsInside(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point);
}

void CRoundButton2::OnLButtonDown(UINT, CPoint point)
{
    if (IsInside(point) && !m_tracking) {
        m_tracking = true;
        SetCapture();
    }
    m_pressPoint = point;
    if (m_type == Rocker) {
        CRect client;
        GetClientRect(&client);
        const int h = client.Height();
        SetIncrementRate(point.y < h / 3 ? 1 : point.y > 2 * h / 3 ? -1 : 0);
    }
    SetState(true);
    Invalidate();
}

void CRoundButton2::OnLButtonDblClk(UINT flags, CPoint point)
{
    SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CRoundButton2::OnMouseMove(UINT flags, CPoint point)
{
    if (!(flags & MK_LBUTTON)) {
        if (IsInside(point)) {
            if (!m_tracking) {
                m_tracking = true;
                SetCapture();
                Invalidate();
            }
            return;
        }
        m_tracking = false;
        if (GetCapture() == this)
            ReleaseCapture();
        SetState(false);
        Invalidate();
        return;
    }
    if (m_type == PushDrag && m_pressPoint != CPoint(-1, -1)) {
        CRect client;
        GetClientRect(&client);
        SetIncrementRate((point.x - m_pressPoint.x) / std::max(1, client.Width() / 2));
    }
}

void CRoundButton2::OnLButtonUp(UINT, CPoint point)
{
    switch (m_type) {
    case Radio: m_checked = true; break;
    case Check:
    case RadioPush: m_checked = !m_checked; break;
    case Push:
    case PushDrag: m_checked = false; break;
    default: break;
    }
    m_rate = 0;
    m_pressPoint = CPoint(-1, -1);
    if (IsInside(point)) {
        if (m_tracking)
            NotifyParent(Click);
    } else if (m_type == Radio || m_type == RadioPush) {
        NotifyParent(Click);
    }
    if (GetCapture() == this)
        ReleaseCapture();
    SetState(false);
    Invalidate();
}

void CRoundButton2::OnTimer(std::uintptr_t id)
{
    INonActivatableWnd<CButton>::OnTimer(id);
    if (id != kRateTimer)
        return;
    if (m_rate == 0 || GetCapture() != this) {
        m_rate = 0;
        KillTimer(kRateTimer);
        Invalidate();
        return;
    }
    NotifyParent(m_rate > 0 ? Increment : Decrement);
    if (m_type != Rocker)
        return;
    const int sign = m_rate > 0 ? 1 : -1;
    if (std::abs(m_rate) == 1) {
        SetIncrementRate(2 * sign);
        return;
    }
    if (++m_tickCount >= kRockerSpeedUpTicks)
        SetIncrementRate(3 * sign);
}

void CRoundButton2::OnCaptureChanged(CWnd* window)
{
    if (window == this)
        return;
    m_tracking = false;
    m_rate = 0;
    Invalidate();
}
