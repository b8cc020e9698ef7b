#pragma once

#include "widgets/INonActivatableWnd.h"
#include "widgets/tButtonStyle.h"

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/gui/CButton.h"

#include <array>
#include <string>

class CDC;
class CFont;
namespace Gdiplus {
class Bitmap;
class Graphics;
} // namespace Gdiplus

// An owner-drawn button whose whole look comes from a button style: outline,
// border band, face, caption and icon. It knows seven click behaviours
// (ButtonType), a grey look apart from the enabled state, and tells its
// parent of clicks, increments and decrements with WM_COMMAND (wParam the
// ClickType, lParam its window). It never takes activation or the focus.
class CRoundButton2 : public INonActivatableWnd<CButton> {
public:
    // Held as int: a type read from a file may be outside the list.
    enum ButtonType : int { Radio = 0, Check = 1, Push = 2, RadioPush = 3, PushDrag = 4, Rocker = 5, CheckState = 6 };
    enum ClickType { Click = 0, Increment = 1, Decrement = 2 };
    enum IconLocation { IconNone = 0, IconCenter = 1, IconLeft = 2, IconRight = 3, IconTop = 4, IconBottom = 5,
                        IconOnly = 6 };

    CRoundButton2() = default;
    ~CRoundButton2() override = default;

    // A copy of the style; above scale 1 a style with scaleText grows its
    // font size and corner. False (and nothing changed) for null. No repaint.
    bool LoadStyle(const tButtonStyle* style, double scale);
    tButtonStyle* GetButtonStyle() { return &m_style; }
    const tButtonStyle* GetButtonStyle() const { return &m_style; }
    void SetFont(const FontDescriptor& font);
    const FontDescriptor& GetFont() const { return m_style.font; }
    void SetAlpha(unsigned char alpha) { m_style.SetAlpha(alpha); }
    void SetType(ButtonType type) { m_type = type; }
    ButtonType GetType() const { return m_type; }
    void SetRadioGroup(int group) { m_radioGroup = group; }
    int GetRadioGroup() const { return m_radioGroup; }
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }
    void SetGray(bool gray);
    bool GetGray() const { return m_gray; }
    // The icon (or the icon shown while checked) from the image repository;
    // an empty name removes it. Always 1; no repaint.
    int SetIcon(CString name, IconLocation location, unsigned long colorKey, bool checkedIcon = false);
    void SetCheckIcon(CString name, IconLocation location, unsigned long colorKey);
    // The button into m_rect of dc: pixels outside the outline stay as dc
    // had them.
    void Draw(CDC* dc);

    // The caption colour over a face colour (0x00bbggrr): near black on a
    // light face, near white on a dark one.
    static COLORREF TextColor(COLORREF face);
    static bool staticInit();
    static std::array<std::wstring, 7> m_saTypes;

protected:
    void NotifyParent(ClickType type);
    void SetIncrementRate(int rate);
    Gdiplus::Bitmap* GetIcon() const;
    CSize GetIconSize() const;
    void DrawFace(Gdiplus::Graphics& graphics);
    void DrawIcon(Gdiplus::Graphics& graphics);
    void DrawArrows(Gdiplus::Graphics& graphics);
    // Text on the context itself, after the face is in place.
    void DrawCaption(CDC* dc);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnTimer(std::uintptr_t id) override;
    void OnCaptureChanged(CWnd* window);
    void OnSetFocus(CWnd*) override {}
    void OnActivate(UINT, CWnd*, BOOL) override {}
    BOOL OnEraseBkgnd(CDC*) { return true; }

    static constexpr std::uintptr_t kRateTimer = 1;

    Gdiplus::Bitmap* m_icon = nullptr;
    Gdiplus::Bitmap* m_checkIcon = nullptr;
    CPoint m_pressPoint{0, 0};
    tButtonStyle m_style;
    ButtonType m_type = Radio;
    CRect m_rect;
    CFont* m_font = nullptr;
    int m_rate = 0;
    int m_tickCount = 0;
    bool m_checked = false;
    bool m_tracking = false;
    unsigned long m_iconColorKey = 0;
    int m_drawState = 0;
    int m_radioGroup = -1;
    bool m_gray = false;

private:
    // The state whose colours draw: disabled while grey.
    int ShownState() const { return m_gray ? 1 : m_drawState; }
    // m_rect less H/2 on the imaging side for the tab shape.
    CRect UsableRect() const;
    bool IsInside(CPoint point) const;
};
