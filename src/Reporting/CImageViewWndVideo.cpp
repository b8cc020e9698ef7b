/*
 * Opens, places, plays and closes the viewer's video on one of two back-ends, chosen by
 * m_useFfmpeg: an MCI video window, or a player that is made once and then hidden and shown.
 * prepareVideo and closeVideo are the entry points and hand over to prepareVideo2 and closeVideo2
 * for the player. On the MCI side a non-null m_mciWnd means that a video is open, and the control
 * bar is attached and detached along with it.
 */
#include "Reporting/CImageViewWnd.h"

#include "commonui/utilsOrvena.h"
#include "platform/Utf8.h"
#include "platform/Window.h"
#include "platform/avi/MciVideoWindow.h"
#include "platform/avi/MciWindowMessages.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GuiMessages.h"
#include "screendvr/VideoPlayer.h"
#include "widgets/CMCIControlBar.h"

#include <QSize>
#include <QString>
#include <QWidget>

namespace {

// The bar's rectangle when its owner leaves the placing to the viewer, and
// where it goes beside each video.
constexpr int kImageViewBarWidth = 300;
constexpr int kImageViewBarHeight = 30;
constexpr int kImageViewPlacedBarHeight = 25;
constexpr int kImageViewBarOffset = 30;
// Kept free below the video, and added to the area a full-screen video covers.
constexpr int kImageViewVideoStrip = 30;
// Child and visible; no error dialog, every notification, no menu, no play bar.
constexpr DWORD kImageViewMciStyle = WS_CHILD | WS_VISIBLE | MCIWNDF_NOERRORDLG | MCIWNDF_NOTIFYALL |
                                     MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR;

} // namespace

// The header only forward-declares the player, so the deletion has to be compiled here, where the
// type is complete.
void CImageViewWnd::PlayerDeleter::operator()(kvz::VideoPlayer* player) const
{
    delete player;
}

void CImageViewWnd::CreateMciControl(CWnd* parent, CRect rect, bool interactive)
{
    m_controlBar = std::make_unique<CMCIControlBar>();
    // An empty height is the owner's request for automatic placing; the rectangle given to the bar
    // then is provisional, since prepareVideo moves it to the video.
    m_barAutoPlaced = rect.top == rect.bottom;
    if (m_barAutoPlaced)
        rect = CRect(0, 0, kImageViewBarWidth, kImageViewBarHeight);
    m_controlBar->CreateBar(parent, rect, interactive);
}

bool CImageViewWnd::DoMciCommand(ReviewCommand command, int argument)
{
    return m_controlBar && m_controlBar->DoCINECommand(command, argument);
}

void CImageViewWnd::prepareVideo(CString path)
{
    if (m_useFfmpeg) {
        prepareVideo2(path);
        return;
    }
    // m_mciWnd holds one window only; overwriting it with the old video still open would leave
    // that window with nothing to close it. It also leaves the member null should the creation
    // below fail.
    closeVideo();
    platform::avi::MciVideoWindow* video =
        platform::avi::MciVideoWindow::create(this, kImageViewMciStyle, platform::toUtf8(path.str()));
    if (!video)
        return;
    m_mciWnd = video->GetSafeHwnd();
    CRect client;
    GetClientRect(&client);
    CRect created;
    // The size the window has on creation is taken as the movie's, so it must be read before
    // MoveWindow changes it.
    video->GetWindowRect(&created);
    const CSize movie(created.Width(), created.Height());
    CSize fitted;
    CPoint offset;
    if (m_fullScreen) {
        const CSize screen = utilsOrvena::GetMainScreenSize();
        fitted = utilsOrvena::fitWithAspectRatio(movie, CSize(screen.cx, screen.cy - kImageViewVideoStrip));
        // Video and strip are placed as one block, and the same block is reported as the covered
        // area.
        offset = utilsOrvena::CalculateSystemOrigin(CSize(fitted.cx, fitted.cy + kImageViewVideoStrip));
        notifyCoveredArea(offset.x, offset.y, fitted.cx, fitted.cy + kImageViewVideoStrip);
    } else {
        // A 1600 x 1200 movie in an 800 x 600 client area is fitted into 800 x 570, giving 760 x
        // 570 at offset (20, 0), with the strip below.
        fitted = utilsOrvena::fitWithAspectRatio(movie, CSize(client.Width(), client.Height() - kImageViewVideoStrip));
        offset = CPoint((client.Width() - fitted.cx) / 2, (client.Height() - fitted.cy - kImageViewVideoStrip) / 2);
    }
    video->MoveWindow(client.left + offset.x, client.top + offset.y, fitted.cx, fitted.cy);
    if (m_controlBar) {
        if (m_barAutoPlaced)
            m_controlBar->MoveWindow(client.left + offset.x + kImageViewBarOffset, client.top + offset.y,
                                     kImageViewBarWidth, kImageViewPlacedBarHeight);
        m_controlBar->m_hClickWnd = GetSafeHwnd();
        m_controlBar->AttachMCI(m_mciWnd);
    }
    video->SendMessage(MCIWNDM_SETREPEAT, 0, 1);
    video->SendMessage(MCI_PLAY);
    video->SendMessage(MCIWNDM_REALIZE, 0, 0);
    UpdateWindow();
}

void CImageViewWnd::prepareVideo2(CString path)
{
    // The player takes the window's size at the first video and is reused for later ones.
    if (!m_player) {
        m_player.reset(new kvz::VideoPlayer(nullptr));
        CRect window;
        GetWindowRect(&window);
        m_player->createWinWidget(widget()->winId(), QSize(window.Width(), window.Height()));
        m_player->showOpenButton(false);
    }
    // Needed for a reused player too, because closeVideo2 hides it.
    m_player->showWinWidget(true);
    m_player->openVideo(QString::fromStdWString(path.str()));
    m_player->play();
}

void CImageViewWnd::closeVideo()
{
    if (m_useFfmpeg) {
        closeVideo2();
        return;
    }
    if (!m_mciWnd)
        return;
    // Cleared before the window is torn down, so that a nested closeVideo returns at once and
    // painting no longer refers to the window.
    const HWND video = std::exchange(m_mciWnd, nullptr);
    // The bar lets go while the video window still exists.
    if (m_controlBar)
        m_controlBar->DetachMCI();
    CWnd* window = CWnd::FromHandle(video);
    if (!window)
        return;
    window->SendMessage(MCI_STOP);
    if (window->SendMessage(MCIWNDM_CAN_EJECT))
        window->SendMessage(MCIWNDM_EJECT);
    // The video window deletes itself with its window.
    window->DestroyWindow();
}

void CImageViewWnd::closeVideo2()
{
    if (!m_player)
        return;
    m_player->closeVideo(true, true);
    m_player->showWinWidget(false);
}
