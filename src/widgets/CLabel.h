#pragma once

#include "platform/gui/CFont.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/CursorHandle.h"

#include <memory>
#include <string>

class CBrush;
class CDC;

// A static text with its own colours, a font built from an editable
// description, a raised or sunken 3-D look, a solid or gradient background,
// transparency, flashing, and an optional link: a click either notifies the
// parent or opens the label's text on the desktop. Every setter returns the
// label so that calls chain. GUI thread only.
class CLabel : public CStatic {
public:
    // Where the 3-D highlight copy of the text lies.
    enum Type3D { Raised = 0, Sunken = 1 };
    enum BackFillMode { Normal = 0, Gradient = 1 };

    // The notification code of a link click sent to the parent in WM_NOTIFY.
    static constexpr UINT kLinkNotifyCode = 0x8200;
    static constexpr std::uintptr_t kFlashTimer = 1;
    static constexpr unsigned kFlashPeriod = 500;

    CLabel();
    ~CLabel() override;

    virtual CLabel& SetBkColor(COLORREF color, COLORREF endColor = 0, BackFillMode mode = Normal);
    virtual CLabel& SetTextColor(COLORREF color);
    virtual CLabel& SetText(const std::wstring& text);
    virtual CLabel& SetFontBold(bool bold);
    virtual CLabel& SetFontName(const std::wstring& name, BYTE charSet = DEFAULT_CHARSET);
    virtual CLabel& SetFontUnderline(bool underline);
    virtual CLabel& SetFontItalic(bool italic);
    virtual CLabel& SetFontSize(int points);
    virtual CLabel& SetSunken(bool sunken);
    virtual CLabel& SetBorder(bool border);
    virtual CLabel& SetTransparent(bool transparent);
    virtual CLabel& FlashText(bool flash);
    virtual CLabel& FlashBackground(bool flash);
    virtual CLabel& SetLink(bool link, bool notifyParent);
    virtual CLabel& SetLinkCursor(HCURSOR cursor);
    virtual CLabel& SetFont3D(bool enable, Type3D type = Raised);
    virtual CLabel& SetRotationAngle(int degrees, bool rotation);
    virtual CLabel& SetText3DHiliteColor(COLORREF color);

    // Fills rect with bands from start to end: at most count bands, and no
    // more than one per pixel column; nothing when the rectangle is narrower
    // than one pixel or count is below 1.
    void DrawGradientFill(CDC* dc, const RECT& rect, COLORREF start, COLORREF end, int count);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;

    void UpdateSurface();
    void ReconstructFont();

private:
    enum FlashKind { FlashNone = 0, FlashTextKind = 1, FlashBackgroundKind = 2 };

    void Flash(FlashKind kind, bool flash);
    void OnLinkClick();
    UINT TextFormat(const std::wstring& text) const;
    void DrawLabelText(CDC& dc, const CRect& client, const std::wstring& text);

    COLORREF m_textColor;
    COLORREF m_hiliteColor = RGB(255, 255, 255);
    std::unique_ptr<CBrush> m_defaultBrush;
    std::unique_ptr<CBrush> m_customBrush;
    LOGFONTW m_logFont;
    CFont m_font;
    bool m_flashPhase = false;
    bool m_flashTimerRunning = false;
    bool m_link = true;
    bool m_transparent = false;
    bool m_font3D = false;
    bool m_notifyParent = false;
    bool m_rotation = false;
    FlashKind m_flashKind = FlashNone;
    HCURSOR m_linkCursor = nullptr;
    Type3D m_type3D = Raised;
    BackFillMode m_fillMode = Normal;
    COLORREF m_endColor = 0;
    COLORREF m_bkColor = 0;
};
