/*
 * Loads one item on request, places it in the imaging area and paints it on black until a click
 * ends the window. The show message arrives in WindowProc, and OnShowViewer picks the still or the
 * clip path by file extension. Afterwards m_picture and m_mciWnd tell Draw what is on show: a
 * picture, a clip, or neither, which means a failure text. Placements are computed in the main
 * window's client coordinates, turned into screen ones and, for painting, into this window's own.
 * OnDestroy undoes what showing set up.
 */
#include "Zones/CImageWnd.h"

#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "platform/Utf8.h"
#include "platform/Window.h"
#include "platform/avi/MciVideoWindow.h"
#include "platform/avi/MciWindowMessages.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/OffscreenDC.h"
#include "sysutil/kvzLogger.h"
#include "widgets/CMCIControlBar.h"
#include "widgets/CThumbNailer.h"

#include <cstdint>
#include <utility>

namespace {

constexpr const char* kImageWndSource = "src/Zones/ImageWnd";
// The bar's height under a clip, and the hint's and the failure text's box.
constexpr int kImageWndBarHeight = 30;
// Also the gap that ShowClip leaves to the right of the control bar, so that the hint fits beside
// it.
constexpr int kImageWndTextWidth = 150;
constexpr int kImageWndTextHeight = 30;
// MCI's own error dialogs are turned off, which is why ShowClip checks and logs the result of the
// play command itself.
constexpr DWORD kImageWndMciStyle =
    WS_CHILD | WS_VISIBLE | MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG | MCIWNDF_NOTIFYALL;

// Keeps the low 16 bits of each number: 100 and 50 become 0x00320064. A negative coordinate
// survives as its 16-bit pattern (-1 as 0xFFFF), so a reader has to take the halves as signed.
WPARAM imageWndPack(int low, int high)
{
    return (static_cast<WPARAM>(low) & 0xFFFFu) | ((static_cast<WPARAM>(high) & 0xFFFFu) << 16);
}

kvzLogger::kvzLogHelper imageWndLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kImageWndSource, function, line, kvzLogger::LOG_ERROR, 0);
}

} // namespace

CImageWnd::CImageWnd(const std::wstring& path) : m_path(path) {}

CImageWnd::~CImageWnd()
{
    // Must happen here and not in the base destructor: by then the object is no longer a
    // CImageWnd, and this class's OnDestroy would not run.
    if (GetSafeHwnd())
        DestroyWindow();
    m_picture.reset();
}

// Without a main window the point comes back unchanged.
CPoint CImageWnd::ToScreen(CPoint point)
{
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd())
        main->ClientToScreen(&point);
    return point;
}

CPoint CImageWnd::AreaOrigin() const
{
    return ToScreen(utilsOrvena::CalculateSystemOrigin(utilsOrvena::GetMainScreenSize()));
}

// Sent, not posted, so the main window has handled the new area when this returns. A zero size, as
// sent from OnDestroy, withdraws it.
void CImageWnd::NotifyCoveredArea(CPoint at, int width, int height)
{
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd())
        platform::sendMessage(main->GetSafeHwnd(), kCoveredAreaMessage, imageWndPack(at.x, at.y),
                              static_cast<LPARAM>(imageWndPack(width, height)));
}

// Publishes the path before loading, so it is set even when loading fails. UpdateWindow then
// paints at once and does not wait for the next paint message.
LRESULT CImageWnd::OnShowViewer()
{
    utilsOrvena::ThumbnailImagePath = CString(m_path);
    const CString extension = CThumbNailer::GetExtension(CString(m_path));
    if (extension == L"avi" || extension == L"mpg")
        ShowClip();
    else
        ShowPicture();
    Invalidate();
    UpdateWindow();
    return 0;
}

void CImageWnd::ShowPicture()
{
    m_picture = CThumbNailer::GetGdiThumbnail(CString(m_path), SIZE{0, 0});
    // -1 stands for no bitmap at all; other values are GDI+ status codes of a bitmap that was
    // created but is unusable.
    const int status = m_picture.bitmap ? static_cast<int>(m_picture.bitmap->GetLastStatus()) : -1;
    if (status != Gdiplus::Ok) {
        imageWndLog("CImageWnd::OnShowViewer", __LINE__)(L"Could not load bitmap from path %s, failed with code %d",
                                                           m_path.c_str(), status);
        // Drops an unusable bitmap as well, because Draw tests the pointer and not the status.
        m_picture.reset();
        return;
    }
    const int width = static_cast<int>(m_picture.bitmap->GetWidth());
    const int height = static_cast<int>(m_picture.bitmap->GetHeight());
    // Kept in screen coordinates; Draw converts it anew at each paint.
    m_pictureAt = ToScreen(utilsOrvena::CalculateSystemOrigin(CSize(width, height)));
    NotifyCoveredArea(m_pictureAt, width, height);
}

void CImageWnd::ShowClip()
{
    // A still left from before would win over the clip in Draw.
    m_picture.reset();
    platform::avi::MciVideoWindow* video =
        platform::avi::MciVideoWindow::create(this, kImageWndMciStyle, platform::toUtf8(m_path));
    // m_mciWnd has not been set yet, so Draw falls through to the failure text.
    if (!video) {
        imageWndLog("CImageWnd::OnShowViewer", __LINE__)(L"Failed to create MCI window for %s", m_path.c_str());
        return;
    }
    // The handle is stored and not the pointer because the video object deletes itself with its
    // window; OnDestroy looks the object up again from the handle.
    m_mciWnd = video->GetSafeHwnd();
    const CPoint area = AreaOrigin();
    const CSize size = utilsOrvena::GetMainScreenSize();
    CRect client;
    GetClientRect(&client);

    m_controlBar = std::make_unique<CMCIControlBar>();
    // The bar takes the lowest 30 rows, from 50 right of the area's left edge to 150 short of its
    // right edge. In an area 1000 wide starting at 0 it covers 50 to 850, and Draw's hint begins
    // at 850.
    m_controlBar->CreateBar(this,
                            CRect(client.left + area.x + 50, client.top + area.y + size.cy - kImageWndBarHeight,
                                  client.left + area.x + size.cx - 150, client.top + area.y + size.cy),
                            true);

    CRect created;
    video->GetWindowRect(&created);
    // The size the video window has after creation serves as the clip's own size. It is fitted
    // into the area less the bar's 30 rows, keeping its proportions.
    const CSize clip = utilsOrvena::fitWithAspectRatio(CSize(created.Width(), created.Height()),
                                                       CSize(size.cx, size.cy - kImageWndBarHeight));
    // The origin is worked out for the clip and the bar as one block: a clip fitted to 800 x 600
    // is placed as 800 x 630.
    const CPoint placed = utilsOrvena::CalculateSystemOrigin(CSize(clip.cx, clip.cy + kImageWndBarHeight));
    NotifyCoveredArea(placed, clip.cx, clip.cy);
    const CPoint at = ToScreen(placed);
    video->MoveWindow(at.x + client.left, at.y + client.top, clip.cx, clip.cy);

    m_controlBar->AttachMCI(m_mciWnd);
    const LRESULT played = video->SendMessage(MCI_PLAY);
    // A failed start is logged and the window stays open, so the user closes it by a click as
    // usual.
    if (played != 0)
        imageWndLog("CImageWnd::OnShowViewer", __LINE__)(L"Failed to play video using MCI (code %d)",
                                                           static_cast<int>(played));
    video->SendMessage(MCIWNDM_REALIZE, 0, 0);
}

LRESULT CImageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Draw fills the whole client area off screen, so erasing first would just add flicker.
    case WM_ERASEBKGND:
        return 0;
    // A press on a child window does not reach OnLButtonDown; the system reports it to the parent
    // through this message, with the event in the low word.
    case WM_PARENTNOTIFY:
        // Posted so that the child can finish handling its press before it is destroyed along with
        // this window.
        if (LOWORD(wParam) == WM_LBUTTONDOWN)
            PostMessage(kCloseMessage, 0, 0);
        return 0;
    case kCloseMessage:
        DestroyWindow();
        return 0;
    case kShowMessage:
        return OnShowViewer();
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CImageWnd::OnLButtonDown(UINT, CPoint)
{
    DestroyWindow();
}

// Composes the whole client area in memory and copies it in one go, so half-drawn states are not
// seen.
void CImageWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    OffscreenDC memory(&dc, client.Width(), client.Height());
    Draw(&memory);
    // The clip's window shows its own pictures.
    memory.CopyAround(*this, dc, m_mciWnd);
}

void CImageWnd::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, RGB(0, 0, 0));
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkColor(RGB(0, 0, 0));
    // The area's origin comes in screen coordinates and is turned into client ones, as the
    // picture's position is below.
    CPoint area = AreaOrigin();
    ScreenToClient(&area);
    const CSize size = utilsOrvena::GetMainScreenSize();
    if (m_picture.bitmap) {
        CPoint at = m_pictureAt;
        ScreenToClient(&at);
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(m_picture.bitmap.get(), at.x, at.y);
    } else if (!m_mciWnd) {
        dc->DrawText(L"Failed to load image", CRect(area.x, area.y, area.x + kImageWndTextWidth, area.y + kImageWndTextHeight),
                     DT_SINGLELINE | DT_VCENTER);
    }
    // Input kind 1 selects the wording for touch, other kinds the one for the mouse.
    const char* hint = MouseCapture::GetInput() == 1 ? "zones.thumbnail.closemsg.touch" : "zones.thumbnail.closemsg.mouse";
    dc->DrawText(GetStr(hint).str(),
                 CRect(area.x + size.cx - kImageWndTextWidth, area.y + size.cy - kImageWndTextHeight, area.x + size.cx,
                       area.y + size.cy),
                 DT_SINGLELINE | DT_VCENTER);
}

void CImageWnd::OnDestroy()
{
    NotifyCoveredArea(CPoint(0, 0), 0, 0);
    // The member is cleared before the teardown starts, so code that runs during it finds no
    // handle to a dying window.
    if (const HWND video = std::exchange(m_mciWnd, nullptr)) {
        // The bar lets go of the clip first, as its handle is about to become invalid.
        if (m_controlBar)
            m_controlBar->DetachMCI();
        if (CWnd* window = CWnd::FromHandle(video)) {
            window->SendMessage(MCI_STOP);
            if (window->SendMessage(MCIWNDM_CAN_EJECT))
                window->SendMessage(MCIWNDM_EJECT);
            // The clip's window deletes itself with its window.
            window->DestroyWindow();
        }
    }
    utilsOrvena::ThumbnailImagePath = CString();
    // GetPath returns an empty string from here on.
    m_path.clear();
    m_picture.reset();
    CWnd::OnDestroy();
}
