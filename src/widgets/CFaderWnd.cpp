/*
 * Fades a window by laying a popup over its rectangle that carries the window's own picture or a
 * given bitmap. Both constructors take the rectangle and picture first, create the popup, start a
 * 10 ms timer and then let Close act on the target, so the target is usually dealt with while the
 * popup still fades. OnTimer moves m_alpha by m_step and redraws. Destroying the popup deletes the
 * object, so no member may be touched after DestroyWindow.
 */
#include "widgets/CFaderWnd.h"

#include "commonui/ImageFile.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/InputMessages.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr unsigned kTickMs = 10;
constexpr BYTE kShortFadeStep = 10;
constexpr BYTE kSmallestStep = 5;
constexpr int kDestroyTarget = 1;
constexpr int kEndDialog = 2;

} // namespace

BYTE CFaderWnd::StepFor(UINT duration, BYTE alpha)
{
    // Below 10 ms the divisor duration / kTickMs would be 0.
    if (duration <= kTickMs)
        return kShortFadeStep;
    const auto step = static_cast<BYTE>(alpha / (duration / kTickMs));
    // An alpha of 255 over 500 ms gives 255 / 50 = 5. An alpha of 100 over 1000 ms gives 1, raised
    // to 5, so that fade lasts about 200 ms. A step of 0 would never end the fade.
    return std::max(step, kSmallestStep);
}

void CFaderWnd::Fade(CWnd* wnd, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result)
{
    if (wnd && wnd->GetSafeHwnd())
        new CFaderWnd(wnd, duration, alpha, hide, closeAction, result);
}

void CFaderWnd::Fade(CWnd* wnd, CBitmap* bitmap, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result)
{
    if (wnd && wnd->GetSafeHwnd())
        new CFaderWnd(wnd, bitmap, duration, alpha, hide, closeAction, result);
}

CFaderWnd::CFaderWnd(CWnd* wnd, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result) : m_target(wnd)
{
    wnd->GetWindowRect(&m_rect);
    // The window's picture as it shows now, from its own origin.
    QImage snapshot;
    {
        // copy() detaches the pixels from the back buffer, so the lock can end with this block.
        // The picture has to be taken before Close hides or destroys the window.
        std::lock_guard lock(wnd->bufferMutex());
        snapshot = wnd->backBuffer().copy();
    }
    if (!CreateEx(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP,
                  m_rect, wnd->GetParent(), 0)) {
        delete this;
        return;
    }
    ShowWindow(SW_SHOWNA);
    UpdateLayeredWindow(&snapshot, alpha);
    if (alpha != 0) {
        KillTimer(kLayeredHideTimer);
        KillTimer(kLayeredTimer);
        m_step = StepFor(duration, alpha);
        m_alpha = alpha;
        SetTimer(hide ? kLayeredHideTimer : kLayeredTimer, kTickMs);
    }
    Close(closeAction, result, hide, false);
    // Nothing would ever fade: the invisible popup goes at once.
    if (alpha == 0)
        DestroyWindow();
}

CFaderWnd::CFaderWnd(CWnd* wnd, CBitmap* bitmap, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result)
    : m_target(wnd)
{
    wnd->GetWindowRect(&m_rect);
    if (bitmap && bitmap->GetSafeHandle()) {
        // A bitmap smaller than the window leaves the rest black.
        m_bits.assign(static_cast<std::size_t>(m_rect.Width()) * static_cast<std::size_t>(m_rect.Height()) * 4, 0);
        bitmap->GetBitmapBits(m_bits.size(), m_bits.data());
    }
    if (!CreateEx(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, m_rect, wnd->GetParent(), 0)) {
        delete this;
        return;
    }
    m_maxAlpha = alpha;
    // A fade-in needs hide clear and bitmap data. It climbs from 0 to m_maxAlpha, and Close leaves
    // the showing of the target to its last tick.
    const bool fadeIn = !hide && !m_bits.empty();
    if (alpha != 0) {
        m_step = StepFor(duration, alpha);
        m_alpha = fadeIn ? 0 : alpha;
        KillTimer(kFadeOutTimer);
        KillTimer(kFadeInTimer);
        SetTimer(hide ? kFadeOutTimer : kFadeInTimer, kTickMs);
    }
    Close(closeAction, result, hide, fadeIn);
    if (alpha == 0) {
        // A fade-in to nothing still owes the window its showing.
        if (fadeIn && closeAction != kDestroyTarget && closeAction != kEndDialog)
            m_target->ShowWindow(SW_SHOW);
        DestroyWindow();
    }
}

void CFaderWnd::Close(int closeAction, int result, BOOL hide, bool showAtEnd)
{
    if (closeAction == kDestroyTarget) {
        m_target->DestroyWindow();
        // The last fade-in tick tests this pointer, so it must not go on naming a destroyed
        // window.
        m_target = nullptr;
        return;
    }
    if (closeAction == kEndDialog) {
        if (auto* dialog = dynamic_cast<CDialog*>(m_target))
            dialog->EndDialog(result);
        return;
    }
    if (hide)
        m_target->ShowWindow(SW_HIDE);
    else if (!showAtEnd)
        m_target->ShowWindow(GetExStyle() & WS_EX_LAYERED ? SW_SHOWNA : SW_SHOW);
}

BOOL CFaderWnd::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_SETFOCUS)
        return true;
    return INonActivatableWnd<CWnd>::PreTranslateMessage(msg);
}

void CFaderWnd::OnSetFocus(CWnd* oldWindow)
{
    if (oldWindow)
        oldWindow->SetFocus();
}

void CFaderWnd::OnTimer(std::uintptr_t id)
{
    switch (id) {
    case kLayeredTimer:
    case kLayeredHideTimer:
        // On false this object is already deleted, so m_alpha may be read only on true.
        if (StepDown(id))
            UpdateLayeredWindow(nullptr, m_alpha);
        return;
    case kFadeInTimer:
        if (m_alpha < m_maxAlpha) {
            // The sum is formed as int and capped, since 250 + 10 would wrap a BYTE to 4.
            m_alpha = static_cast<BYTE>(std::min<int>(m_alpha + m_step, m_maxAlpha));
            CClientDC dc(this);
            Draw(&dc);
            return;
        }
        if (m_target)
            m_target->ShowWindow(SW_SHOW);
        KillTimer(id);
        DestroyWindow();
        return;
    case kFadeOutTimer:
        if (StepDown(id)) {
            CClientDC dc(this);
            Draw(&dc);
        }
        return;
    default:
        INonActivatableWnd<CWnd>::OnTimer(id);
    }
}

bool CFaderWnd::StepDown(std::uintptr_t id)
{
    // Testing first keeps the subtraction from wrapping: 3 - 5 would become 254. From 255 with
    // step 5 the opacity reaches 0 on tick 51 and the popup goes on tick 52.
    if (m_alpha < m_step) {
        KillTimer(id);
        DestroyWindow();
        return false;
    }
    m_alpha = static_cast<BYTE>(m_alpha - m_step);
    return true;
}

void CFaderWnd::Draw(CDC* dc)
{
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (m_bits.empty() || width <= 0 || height <= 0)
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap picture;
    picture.CreateBitmap(width, height, 1, 32, m_bits.data());
    // Each tick scales a fresh copy, because scaling the previous tick's result again would
    // compound the change.
    std::vector<BYTE> pixels(m_bits);
    PreMultiplyRGBChannels(&picture, pixels.data(), m_alpha, 0, nullptr);
    picture.SetBitmapBits(pixels.size(), pixels.data());
    CBitmap* previous = memory.SelectObject(&picture);
    dc->BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
    // picture is destroyed before memory, so it has to be deselected first.
    memory.SelectObject(previous);
}
