#pragma once

#include "widgets/INonActivatableWnd.h"

#include "platform/CRect.h"
#include "platform/gui/GdiTypes.h"

#include <cstdint>
#include <vector>

class CBitmap;
class CDC;

// Makes a window appear or disappear softly: a top-most popup that never
// takes activation lies over the window and changes its opacity every
// 10 ms, then destroys itself. Used only through Fade; it owns itself.
class CFaderWnd : public INonActivatableWnd<CWnd> {
public:
    // closeAction: 0 shows or hides the window as hide says, 1 destroys it,
    // 2 ends it as a dialog with result.
    //
    // The window's present picture fades out at the constant opacity alpha
    // and below.
    static void Fade(CWnd* wnd, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result);
    // The bitmap (32 bits, the window's size) fades in from black up to alpha
    // (hide clear; the window is shown at the end) or out from alpha (hide
    // set, or without a bitmap).
    static void Fade(CWnd* wnd, CBitmap* bitmap, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result);

    // The opacity change per 10 ms tick: 10 for a duration up to 10 ms,
    // else alpha / (duration / 10), at least 5.
    static BYTE StepFor(UINT duration, BYTE alpha);

    ~CFaderWnd() override = default;

    static constexpr std::uintptr_t kLayeredTimer = 100;
    static constexpr std::uintptr_t kLayeredHideTimer = 101;
    static constexpr std::uintptr_t kFadeInTimer = 102;
    static constexpr std::uintptr_t kFadeOutTimer = 103;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override { delete this; }
    void OnTimer(std::uintptr_t id) override;
    // The focus goes straight back to the window that lost it.
    void OnSetFocus(CWnd* oldWindow) override;
    void OnActivate(UINT, CWnd*, BOOL) override {}

private:
    CFaderWnd(CWnd* wnd, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result);
    CFaderWnd(CWnd* wnd, CBitmap* bitmap, UINT duration, BYTE alpha, BOOL hide, int closeAction, int result);

    void Close(int closeAction, int result, BOOL hide, bool showAtEnd);
    void Draw(CDC* dc);
    // Lowers the opacity by a step; false once it is spent, with the timer
    // killed and the popup destroyed (this object is gone then).
    bool StepDown(std::uintptr_t id);

    CWnd* m_target = nullptr;
    BYTE m_alpha = 0;
    BYTE m_step = 0;
    BYTE m_maxAlpha = 0;
    CRect m_rect;
    std::vector<BYTE> m_bits;
};
