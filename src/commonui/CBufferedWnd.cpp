/*
 * Paints a shaped window by way of off-screen bitmaps, so the finished picture reaches the screen
 * in one blit. OnCreate and OnSize rebuild the bitmaps at the client size; OnPaint has DrawMask
 * and Draw fill them through memory DCs, and Paint copies the result to the window.
 */
#include "commonui/CBufferedWnd.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CPaintDC.h"

CBufferedWnd::CBufferedWnd() = default;

CBufferedWnd::~CBufferedWnd()
{
    // The window goes first, so that no message reaches a half-destroyed
    // object; the bitmaps follow with the members.
    DestroyWindow();
}

int CBufferedWnd::Create(DWORD style, DWORD exStyle, CWnd* parent, const RECT& rect, UINT id,
                         const wchar_t* windowName)
{
    return CreateEx(exStyle, nullptr, windowName, style, rect, parent, id);
}

int CBufferedWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    UpdateBitmaps();
    return 0;
}

void CBufferedWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateBitmaps();
}

void CBufferedWnd::UpdateBitmaps()
{
    CRect client;
    GetClientRect(&client);
    {
        // Taken from the window because a bitmap made compatible with a fresh memory DC would be
        // monochrome.
        CClientDC dc(this);
        m_image.DeleteObject();
        m_image.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    }
    m_mask.DeleteObject();
    m_mask.CreateBitmap(client.Width(), client.Height(), 1, 1, nullptr);
    m_inverseMask.DeleteObject();
    m_inverseMask.CreateBitmap(client.Width(), client.Height(), 1, 1, nullptr);
}

void CBufferedWnd::CallOnPaint()
{
    OnPaint();
}

void CBufferedWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (IsRectMask() == 0) {
        // Both mask DCs end with this block, so m_mask is no longer selected into one when Paint
        // hands it to MaskBlt.
        CDC maskDC;
        maskDC.CreateCompatibleDC(&dc);
        maskDC.SelectObject(&m_mask);
        DrawMask(&maskDC);
        CDC inverseDC;
        inverseDC.CreateCompatibleDC(&dc);
        inverseDC.SelectObject(&m_inverseMask);
        // DrawMask must have run by now: this copies its result, and the inversion then turns
        // black to white and white to black.
        inverseDC.BitBlt(0, 0, client.Width(), client.Height(), &maskDC, 0, 0, SRCCOPY);
        inverseDC.InvertRect(client);
    }
    CDC imageDC;
    imageDC.CreateCompatibleDC(&dc);
    imageDC.SelectObject(&m_image);
    Draw(&imageDC);
    Paint(&dc, &imageDC);
}

void CBufferedWnd::Paint(CDC* target, CDC* source)
{
    CRect client;
    GetClientRect(&client);
    if (IsRectMask() != 0) {
        target->BitBlt(0, 0, client.Width(), client.Height(), source, 0, 0, SRCCOPY);
        return;
    }
    target->MaskBlt(0, 0, client.Width(), client.Height(), source, 0, 0, m_mask, 0, 0, 0xCCAA0000u);
}

void CBufferedWnd::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, RGB(255, 255, 255));
}

void CBufferedWnd::DrawMask(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // All black, so a class that overrides neither this nor IsRectMask shows its whole client
    // area, though still through the mask.
    dc->FillSolidRect(client, RGB(0, 0, 0));
}

int CBufferedWnd::IsRectMask()
{
    return 0;
}

bool CBufferedWnd::CanDrawOnAVI() const
{
    return true;
}
