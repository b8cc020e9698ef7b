/*
 * Draws parts of the combo box and the size grip with the visual styles, holding the theme of the
 * class open for one call. Both drawing functions check the colour scheme before they open or
 * paint anything, so after a false the caller finds the device context untouched.
 */
#include "widgets/ThemedControlParts.h"

#include "platform/gui/SysColor.h"
#include "widgets/CUxThemeWrapper.h"
#include "widgets/FrameEdges.h"

namespace {

constexpr int kComboDropButtonPart = 1;
constexpr int kComboEnabledState = 1;
constexpr int kComboDisabledState = 4;
constexpr int kScrollLowerTrackPart = 6;
constexpr int kScrollSizeBoxPart = 10;
constexpr int kScrollNormalState = 1;
constexpr COLORREF kThemeBlack = RGB(0, 0, 0);
constexpr COLORREF kThemeWhite = RGB(255, 255, 255);

// The theme of one class, open while the object lives.
class OpenTheme {
public:
    OpenTheme(CUxThemeWrapper& theme, HWND window, const wchar_t* classList)
        : m_theme(theme), m_handle(theme.OpenThemeData(window, classList))
    {
    }
    ~OpenTheme() { m_theme.CloseThemeData(m_handle); }
    // A copy would close the same theme handle a second time.
    OpenTheme(const OpenTheme&) = delete;
    OpenTheme& operator=(const OpenTheme&) = delete;

    COLORREF color(int part, int state, int property, COLORREF fallback) const
    {
        COLORREF value = 0;
        // A negative result is a failure code; the fallback then stands in for the colour.
        return m_theme.GetThemeColor(m_handle, part, state, property, &value) >= 0 ? value : fallback;
    }
    void background(CDC& dc, int part, int state, const CRect& rect) const
    {
        m_theme.DrawThemeBackground(m_handle, dc.GetSafeHdc(), part, state, &rect, nullptr);
    }

private:
    CUxThemeWrapper& m_theme;
    HTHEME m_handle;
};

void outlineThemedPart(CDC& dc, const CRect& r, COLORREF color)
{
    drawFrameEdges(dc, r, color, color);
}

} // namespace

namespace themed_parts {

bool drawComboFrame(CUxThemeWrapper& theme, HWND window, CDC& dc, const CRect& client, const CRect& button,
                    int buttonState)
{
    if (theme.GetThemeColorScheme() != 1)
        return false;
    const OpenTheme combo(theme, window, L"COMBOBOX");
    const bool disabled = buttonState == kComboButtonDisabled;
    // Hot and pressed buttons keep the enabled border; those states show in the button's
    // background only.
    const int frameState = disabled ? kComboDisabledState : kComboEnabledState;
    outlineThemedPart(dc, client, combo.color(kComboDropButtonPart, frameState, TMT_BORDERCOLOR, kThemeBlack));
    CRect drop = button;
    // One pixel in on each side, so that a button reaching the client's edge leaves the border
    // visible.
    drop.DeflateRect(1, 1);
    if (disabled) {
        CRect text = client;
        text.DeflateRect(1, 1);
        // For a client of 0 to 100 and a button of 80 to 100 across, the text area runs from 1 to
        // 81, where the drop button begins.
        text.right = drop.left;
        dc.FillSolidRect(text, GetSysColor(COLOR_BTNFACE));
        outlineThemedPart(dc, text, combo.color(kComboDropButtonPart, kComboDisabledState, TMT_FILLCOLOR, kThemeWhite));
    }
    // The button state goes to the theme unchanged, so the kComboButton constants must keep the
    // theme's own state numbers.
    combo.background(dc, kComboDropButtonPart, buttonState, drop);
    return true;
}

bool drawSizeGrip(CUxThemeWrapper& theme, HWND window, CDC& dc, const CRect& grip)
{
    if (theme.GetThemeColorScheme() != 1)
        return false;
    const OpenTheme scroll(theme, window, L"SCROLLBAR");
    // Both parts fill the same rectangle, so the track has to come first.
    scroll.background(dc, kScrollLowerTrackPart, kScrollNormalState, grip);
    scroll.background(dc, kScrollSizeBoxPart, kScrollNormalState, grip);
    return true;
}

} // namespace themed_parts
