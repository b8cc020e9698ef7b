/*
 * Draws a text over a saved copy of the pixels that lay beneath its window. Each paint picks a
 * drawing context, the parent's if there is one, and passes it to paintText, which has the
 * background handled through WM_ERASEBKGND and then draws the translated text. Both steps take
 * their position from drawingOrigin, so they stay aligned in either context.
 */
#include "console/CShadowedTextWnd.h"

#include "commonui/LocalizedText.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GuiMessages.h"

namespace shadowedtext {

// The control-colour kind of a static control.
constexpr UINT kStaticColour = 6;

} // namespace shadowedtext

CShadowedTextWnd::CShadowedTextWnd(const CString& text, const RECT& rect, CWnd* parent, const CString& fontFace,
                                   int pointSize, COLORREF colour, UINT format)
    : m_fontFace(fontFace), m_pointSize(pointSize), m_colour(colour), m_format(format), m_text(text)
{
    // If the window cannot be created, the object still keeps its values but shows nothing.
    if (Create(L"", WS_CHILD, rect, parent, kControlId))
        ShowWindow(SW_SHOWNA);
}

CShadowedTextWnd::~CShadowedTextWnd()
{
    // Destroyed here, while the overrides of this class still receive the window's last messages.
    DestroyWindow();
}

void CShadowedTextWnd::SetText(const CString& text)
{
    m_text = text;
    Invalidate();
}

// Converts the window's screen position to the parent's client coordinates: a window at (130, 90)
// in a parent whose client area starts at (100, 50) gives (30, 40). Without a parent the origin is
// (0, 0), which suits the window's own paint context.
CPoint CShadowedTextWnd::drawingOrigin() const
{
    CWnd* parent = GetParent();
    if (!parent)
        return {};
    CRect window;
    GetWindowRect(&window);
    parent->ScreenToClient(&window);
    return window.TopLeft();
}

LRESULT CShadowedTextWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // paintText sends a CDC pointer in wParam, so it is cast directly; the colour message
        // below carries an HDC, which needs FromHandle.
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case OCM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), shadowedtext::kStaticColour));
    default:
        return CStatic::WindowProc(message, wParam, lParam);
    }
}

CBrush* CShadowedTextWnd::CtlColor(CDC* dc, UINT)
{
    // Static because the caller uses the pointer after the return; all shadowed texts share this
    // brush.
    static CBrush nullBrush;
    if (dc)
        dc->SetBkMode(TRANSPARENT);
    return &nullBrush;
}

BOOL CShadowedTextWnd::OnEraseBkgnd(CDC* dc)
{
    if (!dc)
        return true;
    CRect client;
    GetClientRect(&client);
    const CPoint origin = drawingOrigin();
    CDC memory;
    memory.CreateCompatibleDC(dc);
    if (!m_background.GetSafeHandle()) {
        // Made compatible with dc, not with memory: a new memory context holds a monochrome
        // bitmap, and a copy compatible with it would lose the colours.
        m_background.CreateCompatibleBitmap(dc, client.Width(), client.Height());
        CBitmap* previous = memory.SelectObject(&m_background);
        memory.BitBlt(0, 0, client.Width(), client.Height(), dc, origin.x, origin.y, SRCCOPY);
        // Releases m_background from the temporary context, since a bitmap can be selected into
        // only one context at a time and later paints select it again.
        memory.SelectObject(previous);
        return true;
    }
    CBitmap* previous = memory.SelectObject(&m_background);
    dc->BitBlt(origin.x, origin.y, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    return true;
}

void CShadowedTextWnd::OnPaint()
{
    // The parent's context, as the static control class draws: the text
    // may then leave the window's own rectangle.
    CWnd* parent = GetParent();
    if (!parent) {
        CPaintDC dc(this);
        paintText(dc);
        return;
    }
    CClientDC dc(parent);
    paintText(dc);
}

void CShadowedTextWnd::paintText(CDC& dc)
{
    // SendMessage returns only after the background is handled, so the text is drawn on top of it
    // in the same context.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc));
    CFont font;
    // CreatePointFont takes tenths of a point, so 12 points are passed as 120.
    font.CreatePointFont(m_pointSize * 10, m_fontFace);
    CFont* previous = dc.SelectObject(&font);
    CRect area;
    GetClientRect(&area);
    const CPoint origin = drawingOrigin();
    area.OffsetRect(origin.x, origin.y);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_colour);
    dc.DrawText(TranslateStr(m_text).str(), area, m_format);
    // The local font must be out of the context before its destructor deletes it.
    dc.SelectObject(previous);
}
