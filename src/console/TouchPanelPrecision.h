#pragma once

#include "commonui/IPrecisionControl.h"
#include "console/TouchPanel.h"
#include "platform/WinGeometry.h"
#include "platform/gui/CBitmap.h"

#include <cstdint>

class IPrecisionHandler;

// A magnifier for fine placement on the main screen: while an object on the
// image owns fine input, the page shows an enlarged live view of the main
// window around the object's point and moves the object where the finger
// touches or drags in the view. The layout's "btnIncScale" and
// "btnDecScale" change the enlargement from 1 to 10.
class CTouchPanelPrecision : public CTouchPanel, public IPrecisionControl {
public:
    static constexpr std::uintptr_t kRefreshTimerId = 1;
    static constexpr unsigned kRefreshPeriod = 10;
    // Ticks after the last start at which the view gives up outside the
    // Measurements user mode: 2 seconds.
    static constexpr int kFollowTicks = 200;
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 10;

    CTouchPanelPrecision();
    ~CTouchPanelPrecision() override;

    void SetPrecisionHandler(IPrecisionHandler* handler) override;
    void Draw(CDC* dc) override;

    IPrecisionHandler* GetHandler() const { return m_handler; }
    POINT GetCentre() const { return m_centre; }
    int GetScale() const { return m_scale; }
    bool IsTimerRunning() const { return m_timer != 0; }
    int GetTicks() const { return m_ticks; }
    // The magnified picture, panel width x view height.
    const CBitmap& GetView() const { return m_view; }
    // The top of the row of buttons, or the panel height without buttons.
    int GetViewHeight() const;
    // The screen point under a panel point; false for a negative one.
    bool PanelToScreen(POINT panel, POINT& screen) const;

protected:
    int ModifyPanel(const PanelInfo& info) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(std::uintptr_t id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    bool startFollowing(IPrecisionHandler* handler, POINT centre);
    void moveHandlerTo(POINT panel);
    void tick();
    void stopTimer();
    void makeView();
    void blankView();
    void copyMainWindow(CWnd& main);
    int panelWidth() const;

    IPrecisionHandler* m_handler = nullptr;
    POINT m_centre{0, 0};
    std::uint32_t m_timer = 0;
    int m_ticks = 0;
    int m_scale = 2;
    CBitmap m_view;
};
