#include "widgets/CLabel.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "widgets/DesktopOpener.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace {

// One colour channel in 8.8 fixed point.
struct GradientChannel {
    int value;
    int step;
};

GradientChannel gradientChannel(int start, int end, int bands)
{
    return {start * 256, ((end - start) * 256) / bands};
}

} // namespace

CLabel::CLabel()
    : m_textColor(GetSysColor(COLOR_WINDOWTEXT)),
      m_defaultBrush(std::make_unique<CBrush>(GetSysColor(COLOR_BTNFACE)))
{
    // Until the window exists and takes its parent's font.
    CFont::defaultFont().GetLogFont(&m_logFont);
    ReconstructFont();
}

CLabel::~CLabel()
{
    DestroyWindow();
}

void CLabel::ReconstructFont()
{
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
}

void CLabel::UpdateSurface()
{
    if (!GetSafeHwnd())
        return;
    Invalidate();
    UpdateWindow();
    // A transparent label shows its parent's drawing through it.
    if (CWnd* parent = GetParent()) {
        parent->Invalidate();
        parent->UpdateWindow();
    }
}

CLabel& CLabel::SetBkColor(COLORREF color, COLORREF endColor, BackFillMode mode)
{
    m_bkColor = color;
    m_endColor = endColor;
    m_fillMode = mode;
    m_customBrush.reset();
    if (mode == Normal)
        m_customBrush = std::make_unique<CBrush>(color);
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetTextColor(COLORREF color)
{
    m_textColor = color;
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetText3DHiliteColor(COLORREF color)
{
    m_hiliteColor = color;
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetText(const std::wstring& text)
{
    SetWindowText(text);
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontBold(bool bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontName(const std::wstring& name, BYTE charSet)
{
    std::fill(std::begin(m_logFont.lfFaceName), std::end(m_logFont.lfFaceName), L'\0');
    name.copy(m_logFont.lfFaceName, LF_FACESIZE - 1);
    m_logFont.lfCharSet = charSet;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontUnderline(bool underline)
{
    m_logFont.lfUnderline = underline;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontItalic(bool italic)
{
    m_logFont.lfItalic = italic;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFontSize(int points)
{
    CFont sized;
    sized.CreatePointFont(points * 10, m_logFont.lfFaceName);
    LOGFONTW measured;
    sized.GetLogFont(&measured);
    m_logFont.lfHeight = measured.lfHeight;
    m_logFont.lfWidth = measured.lfWidth;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetRotationAngle(int degrees, bool rotation)
{
    m_logFont.lfEscapement = degrees * 10;
    m_logFont.lfOrientation = degrees * 10;
    m_rotation = rotation;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetFont3D(bool enable, Type3D type)
{
    m_font3D = enable;
    m_type3D = type;
    UpdateSurface();
    return *this;
}

CLabel& CLabel::SetSunken(bool sunken)
{
    if (sunken)
        ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
    else
        ModifyStyleEx(WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
    return *this;
}

CLabel& CLabel::SetBorder(bool border)
{
    if (border)
        ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    else
        ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    return *this;
}

CLabel& CLabel::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
    UpdateSurface();
    return *this;
}

void CLabel::Flash(FlashKind kind, bool flash)
{
    if (m_flashTimerRunning) {
        KillTimer(kFlashTimer);
        m_flashTimerRunning = false;
    }
    m_flashKind = FlashNone;
    if (!flash)
        return;
    m_flashPhase = false;
    m_flashTimerRunning = SetTimer(kFlashTimer, kFlashPeriod) != 0;
    m_flashKind = kind;
}

CLabel& CLabel::FlashText(bool flash)
{
    Flash(FlashTextKind, flash);
    return *this;
}

CLabel& CLabel::FlashBackground(bool flash)
{
    Flash(FlashBackgroundKind, flash);
    return *this;
}

CLabel& CLabel::SetLink(bool link, bool notifyParent)
{
    m_link = link;
    m_notifyParent = notifyParent;
    if (link)
        ModifyStyle(0, SS_NOTIFY);
    else
        ModifyStyle(SS_NOTIFY, 0);
    return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR cursor)
{
    m_linkCursor = cursor;
    // Qt shows a widget's cursor wherever the pointer is over it, which is
    // what answering the set-cursor message does.
    if (widget()) {
        if (cursor)
            widget()->setCursor(*cursor);
        else
            widget()->unsetCursor();
    }
    return *this;
}

LRESULT CLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLinkClick();
        return CStatic::WindowProc(message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
        m_defaultBrush = std::make_unique<CBrush>(GetSysColor(COLOR_BTNFACE));
        return CStatic::WindowProc(message, wParam, lParam);
    default:
        return CStatic::WindowProc(message, wParam, lParam);
    }
}

int CLabel::OnCreate()
{
    if (CStatic::OnCreate() == -1)
        return -1;
    const CFont* parentFont = GetParent() ? GetParent()->GetFont() : nullptr;
    if (!parentFont || !parentFont->GetLogFont(&m_logFont))
        CFont::defaultFont().GetLogFont(&m_logFont);
    ReconstructFont();
    if (m_linkCursor)
        SetLinkCursor(m_linkCursor);
    return 0;
}

void CLabel::OnLinkClick()
{
    if (m_notifyParent) {
        CWnd* parent = GetParent();
        if (!parent)
            return;
        NMHDR header;
        header.hwndFrom = GetSafeHwnd();
        header.idFrom = GetDlgCtrlID();
        header.code = kLinkNotifyCode;
        parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        return;
    }
    // A failed opening is not reported.
    DesktopOpener::open(GetWindowText());
}

void CLabel::OnTimer(std::uintptr_t id)
{
    if (id != kFlashTimer) {
        CStatic::OnTimer(id);
        return;
    }
    m_flashPhase = !m_flashPhase;
    UpdateSurface();
}

void CLabel::DrawGradientFill(CDC* dc, const RECT& rect, COLORREF start, COLORREF end, int count)
{
    const CRect area(rect);
    const int bands = std::min(count, area.Width());
    if (!dc || bands < 1)
        return;
    GradientChannel red = gradientChannel(GetRValue(start), GetRValue(end), bands);
    GradientChannel green = gradientChannel(GetGValue(start), GetGValue(end), bands);
    GradientChannel blue = gradientChannel(GetBValue(start), GetBValue(end), bands);
    const int bandWidth = area.Width() / bands;
    for (int i = 0; i < bands; ++i) {
        const int left = area.left + i * bandWidth;
        const int right = i == bands - 1 ? area.right : left + bandWidth;
        dc->FillSolidRect(CRect(left, area.top, right, area.bottom),
                          RGB(red.value / 256, green.value / 256, blue.value / 256));
        red.value += red.step;
        green.value += green.step;
        blue.value += blue.step;
    }
}

UINT CLabel::TextFormat(const std::wstring& text) const
{
    const DWORD style = GetStyle();
    UINT format = DT_LEFT | DT_WORDBREAK;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format = DT_LEFT;
        break;
    default:
        break;
    }
    if (style & SS_CENTERIMAGE) {
        format = DT_CENTER;
        if (text.find(L"\r\n") == std::wstring::npos)
            format |= DT_VCENTER | DT_SINGLELINE;
    }
    return format;
}

void CLabel::DrawLabelText(CDC& dc, const CRect& client, const std::wstring& text)
{
    if (m_rotation) {
        const UINT align = dc.SetTextAlign(TA_BASELINE);
        const CPoint centre = client.CenterPoint();
        dc.TextOut(centre.x, centre.y, text);
        dc.SetTextAlign(align);
        return;
    }
    const UINT format = TextFormat(text);
    dc.DrawText(text, client, format);
    if (!m_font3D)
        return;
    CRect hilite = client;
    const int shift = m_type3D == Raised ? -1 : 1;
    hilite.OffsetRect(shift, shift);
    dc.SetTextColor(m_hiliteColor);
    dc.DrawText(text, hilite, format);
}

void CLabel::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const std::wstring text = GetWindowText();
    if (client.IsRectEmpty())
        return;

    CDC memory;
    CBitmap bitmap;
    CDC* dc = &paint;
    if (!m_transparent) {
        memory.CreateCompatibleDC(&paint);
        bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
        memory.SelectObject(&bitmap);
        dc = &memory;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_textColor);
    dc->SelectObject(&m_font);
    if (!m_transparent) {
        if (m_fillMode == Gradient)
            DrawGradientFill(dc, client, m_bkColor, m_endColor, 100);
        else
            dc->FillRect(client, m_customBrush ? m_customBrush.get() : m_defaultBrush.get());
    }
    // The off phase of a text flash draws the text in the background's colour.
    if (m_flashKind == FlashTextKind && !m_flashPhase)
        dc->SetTextColor(m_customBrush ? m_customBrush->color() : RGB(0, 0, 0));
    DrawLabelText(*dc, client, text);
    dc->SelectObject(static_cast<CFont*>(nullptr));
    if (!m_transparent)
        paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
}
