#pragma once

#include "platform/CRect.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/ThemeApi.h"
#include "widgets/CXThemeHelper.h"

class CDC;

// A windowless control inside a list cell or a heading: it remembers its
// state and draws itself into the owner's device context where the owner
// tells it to. The owner (the list or its header) drives it entirely. Each
// control holds a theme helper, so the visual-styles module stays loaded
// while any control lives.
class CXControl {
public:
    explicit CXControl(CWnd* owner) : m_pOwner(owner) {}
    virtual ~CXControl() = default;
    CXControl(const CXControl&) = delete;
    CXControl& operator=(const CXControl&) = delete;

    CWnd* GetOwner() const { return m_pOwner; }
    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    bool IsHot() const { return m_bHot; }
    void SetHot(bool hot) { m_bHot = hot; }
    bool GetUseTheme() const { return m_bUseTheme; }
    void SetUseTheme(bool use) { m_bUseTheme = use; }
    bool IsPressed() const { return m_bPressed; }
    void SetPressed(bool pressed) { m_bPressed = pressed; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    // Where the control was last drawn, in the owner's client coordinates.
    CRect GetRect() const { return m_rect; }

protected:
    // Whether to draw with theme: the handle is open, the control may use
    // it and the application uses visual styles.
    bool drawsThemed(HTHEME theme) const;
    void setRect(const CRect& rect) { m_rect = rect; }
    CXThemeHelper& theme() { return m_theme; }

private:
    mutable CXThemeHelper m_theme;
    CWnd* m_pOwner;
    bool m_bHot = false;
    bool m_bUseTheme = true;
    bool m_bPressed = false;
    bool m_bEnabled = true;
    CRect m_rect;
};
