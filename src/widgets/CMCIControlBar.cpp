#include "widgets/CMCIControlBar.h"

#include "platform/WideFormat.h"
#include "platform/Window.h"
#include "platform/avi/MciWindowMessages.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "widgets/MaskedBitmap.h"

#include <algorithm>

namespace {

constexpr int kBarTopMargin = 5;
constexpr std::array<std::pair<int, int>, 4> kBarParts{{{10, 30}, {40, 290}, {300, 315}, {320, 335}}};
// The button answers within this many pixels of its left edge.
constexpr int kBarButtonWidth = 20;
constexpr unsigned kBarTimerPeriod = 50;
constexpr int kBarNormalSpeed = 1000;

const wchar_t* const kBarPictureFiles[] = {L"misc/play.bmp",   L"misc/pause.bmp", L"misc/stop.bmp",
                                           L"misc/return.bmp", L"misc/fwd.bmp",   L"misc/ffwd.bmp",
                                           L"misc/rew.bmp"};

} // namespace

CMCIControlBar::CMCIControlBar() = default;

CMCIControlBar::~CMCIControlBar()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

int CMCIControlBar::CreateBar(CWnd* parent, CRect rect, bool interactive)
{
    if (!parent)
        return 0;
    m_interactive = interactive;
    const BOOL created = CreateEx(WS_EX_NOPARENTNOTIFY, nullptr, L"MCIControl", WS_CHILD, rect, parent, kControlId);
    for (int picture = 0; picture < PictureCount; ++picture)
        MaskedBitmap::LoadFromIconStore(m_pictures[picture], kBarPictureFiles[picture]);
    return created;
}

void CMCIControlBar::AttachMCI(HWND mci)
{
    m_hMCI = mci;
    Send(MCIWNDM_SETTIMERS, kBarTimerPeriod, kBarTimerPeriod);
    Send(MCIWNDM_SETTIMEFORMAT, 0, reinterpret_cast<LPARAM>(L"ms"));
    Send(MCIWNDM_SETOWNER, reinterpret_cast<WPARAM>(GetSafeHwnd()));
    m_length = static_cast<int>(Send(MCIWNDM_GETLENGTH));
    m_speed = static_cast<int>(Send(MCIWNDM_GETSPEED));
    m_zoom = static_cast<int>(Send(MCIWNDM_GETZOOM));
    ShowWindow(SW_SHOW);
}

void CMCIControlBar::DetachMCI()
{
    m_hMCI = nullptr;
    m_hClickWnd = nullptr;
    m_length = 0;
    m_position = 0;
    ShowWindow(SW_HIDE);
}

LRESULT CMCIControlBar::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    LRESULT result = 0;
    if (m_hMCI)
        platform::sendMessage(m_hMCI, message, wParam, lParam, &result);
    return result;
}

bool CMCIControlBar::DoCINECommand(ReviewCommand command, int argument)
{
    if (!m_hMCI)
        return false;
    switch (static_cast<int>(command)) {
    case 19: Send(m_mode == kModePaused ? MCI_RESUME : MCI_PLAY); break;
    case 20: Send(MCIWNDM_PLAYREVERSE); break;
    case 21: Send(MCI_PAUSE); break;
    case 22:
        if (m_hClickWnd)
            platform::postMessage(m_hClickWnd, WM_LBUTTONDOWN, MK_LBUTTON, 1111);
        else if (GetParent())
            GetParent()->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, 1111);
        break;
    case 23:
        if (m_mode == kModePlaying || m_mode == kModePaused)
            Send(MCI_STOP);
        Send(MCI_STEP, 0, 1);
        break;
    case 24:
        if (m_mode == kModePlaying || m_mode == kModePaused)
            Send(MCI_PAUSE);
        Send(MCI_STEP, 0, -1);
        break;
    case 25:
        m_loop = m_loop ? 0 : 1;
        Invalidate();
        break;
    case 26: {
        const int speed = static_cast<int>(Send(MCIWNDM_GETSPEED));
        if (speed <= 1999) {
            m_speed = speed * 2;
            Send(MCIWNDM_SETSPEED, 0, m_speed);
            Invalidate();
        }
        break;
    }
    case 27: {
        const int speed = static_cast<int>(Send(MCIWNDM_GETSPEED));
        if (speed >= 126) {
            m_speed = speed / 2;
            Send(MCIWNDM_SETSPEED, 0, m_speed);
            Invalidate();
        }
        break;
    }
    case 28:
        m_zoom = 100;
        Send(MCIWNDM_SETZOOM, 0, m_zoom);
        break;
    case 29:
        if (m_zoom <= 199) {
            m_zoom += 10;
            Send(MCIWNDM_SETZOOM, 0, m_zoom);
            Invalidate();
        }
        break;
    case 30:
        if (m_zoom >= 51) {
            m_zoom -= 10;
            Send(MCIWNDM_SETZOOM, 0, m_zoom);
            Invalidate();
        }
        break;
    case 31:
        Send(MCI_SEEK, 0, argument);
        Send(MCI_PLAY);
        break;
    default: break;
    }
    return true;
}

CRect CMCIControlBar::GetRegion(int index) const
{
    CRect client;
    GetClientRect(&client);
    const auto& [left, right] = kBarParts[static_cast<std::size_t>(std::clamp(index, 0, 3))];
    return CRect(left, kBarTopMargin, right, client.Height() - kBarTopMargin);
}

std::wstring CMCIControlBar::TimeText(int position, int length)
{
    return platform::wformat(L"%d:%02d.%03d / %d:%02d", position / 1000 / 60, position / 1000 % 60, position % 1000,
                             length / 1000 / 60, length / 1000 % 60);
}

std::wstring CMCIControlBar::SpeedText(int speed)
{
    if (speed == 2 * kBarNormalSpeed)
        return L"2/1";
    for (int divisor = 1; divisor <= 8; divisor *= 2) {
        if (speed == kBarNormalSpeed / divisor)
            return platform::wformat(L"1/%d", divisor);
    }
    return platform::wformat(L"%d%%", speed / 10);
}

int CMCIControlBar::PositionLineX(int position, int length, int left, int right)
{
    // Before a clip is attached, or for a clip of no length, the line
    // stands at the start rather than dividing by the length.
    if (length <= 0)
        return left;
    const auto x = static_cast<int>(static_cast<float>(left)
                                    + static_cast<float>(position) / static_cast<float>(length)
                                          * static_cast<float>(right - left));
    return std::clamp(x, left, right - 1);
}

LRESULT CMCIControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MCIWNDM_NOTIFYMODE) {
        OnNotifyMode(static_cast<int>(lParam));
        return 0;
    }
    if (message == MCIWNDM_NOTIFYPOS) {
        OnNotifyPos(static_cast<int>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CMCIControlBar::OnNotifyMode(int mode)
{
    m_mode = mode;
    // Run to its end with the loop on: play it again.
    if (mode == kModeStopped && m_loop && static_cast<int>(Send(MCIWNDM_GETPOSITION)) == m_length)
        DoCINECommand(static_cast<ReviewCommand>(19), 0);
    Invalidate();
}

void CMCIControlBar::OnNotifyPos(int position)
{
    m_position = position;
    Invalidate();
}

void CMCIControlBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_interactive) {
        const CRect button = GetRegion(0);
        const CRect track = GetRegion(1);
        const bool inRows = point.y >= button.top && point.y < button.bottom;
        if (inRows && point.x >= button.left && point.x < button.left + kBarButtonWidth)
            DoCINECommand(static_cast<ReviewCommand>(m_mode == kModePlaying ? 21 : 19), 0);
        if (track.PtInRect(point)) {
            const double length = static_cast<double>(Send(MCIWNDM_GETLENGTH));
            const double share = static_cast<double>(point.x - track.left) / (track.right - track.left);
            DoCINECommand(static_cast<ReviewCommand>(31), static_cast<int>(share * length));
        }
    }
    CWnd::OnLButtonUp(flags, point);
}

void CMCIControlBar::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
}

void CMCIControlBar::OnDestroy()
{
    CWnd::OnDestroy();
    for (CBitmap& picture : m_pictures)
        picture.DeleteObject();
}

void CMCIControlBar::OnPaint()
{
    CPaintDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(230, 230, 230));
    const CBrush frame(RGB(128, 128, 128));
    CRect client;
    GetClientRect(&client);
    if (m_interactive)
        dc.FillSolidRect(client, RGB(0, 0, 0));

    const CRect button = GetRegion(0);
    CBitmap* state = m_mode == kModePlaying  ? &m_pictures[Play]
                   : m_mode == kModePaused   ? &m_pictures[Pause]
                   : m_mode == kModeStopped  ? &m_pictures[Stop]
                                             : nullptr;
    if (state)
        MaskedBitmap::Draw(&dc, *state, button.left, button.top);

    const CRect track = GetRegion(1);
    dc.FillSolidRect(track, RGB(0, 0, 0));
    dc.FrameRect(track, &frame);
    const int x = PositionLineX(m_position, m_length, track.left, track.right);
    dc.FillSolidRect(CRect(x, track.top, x + 1, track.bottom), RGB(255, 255, 255));

    CFont font;
    font.CreatePointFont(80, L"Arial");
    CFont* previous = dc.SelectObject(&font);
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc.DrawText(TimeText(m_position, m_length), track, centred);
    if (m_interactive) {
        dc.DrawText(SpeedText(m_speed), GetRegion(2), centred);
        const CRect mark = GetRegion(3);
        MaskedBitmap::Draw(&dc, m_pictures[m_loop ? Return : Forward], mark.left, mark.top);
    }
    dc.SelectObject(previous);
}
