#pragma once

#include "actions/cSigSlot.h"
#include "console/OrvenaParams.h"
#include "platform/CPoint.h"
#include "platform/gui/CWnd.h"

#include <atomic>

// The hand-over of console actions to the GUI thread: a never-shown child of
// the main window that takes the actions the drivers post from their polling
// threads, drops those too old or not allowed in the current state, and
// passes the rest to the action handlers.
class CConsoleInterpreter : public CWnd {
public:
    static constexpr UINT kApplicationAction = WM_APP;
    static constexpr UINT kZoneAction = WM_APP + 1;
    static constexpr UINT kZoneCountAction = WM_APP + 2;
    static constexpr UINT kKnobEvent = WM_APP + 3;
    static constexpr UINT kStrategyAction = WM_APP + 4;

    explicit CConsoleInterpreter(const _orvenaParams* params);
    ~CConsoleInterpreter() override;

    // Any thread.
    int PostApplicationAction(int action, int parameter);
    int PostZoneAction(int action, int parameter, int count);
    int PostStrategyAction(int action, int parameter, int count);
    int PostKnobEvent(int knob, int positive);

    int SetInputRestricted(bool restricted);
    int GetModeID() const;
    int GetUserMode() const;
    bool IsUserModeMeasurements() const;

    static bool GetTGC(int values[8]);
    static int HoldLEDs();
    static int RefreshLEDs();
    static void HandleMouse(UINT message, int flags, const CPoint& point);

    cSignal<void, int, unsigned int, long> m_knobSignal;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnApplicationAction(int action, int parameter, uint32_t age);
    void OnZoneAction(int action, int parameter, uint32_t age);
    void OnZoneCountAction(int action, int parameter, uint32_t age);
    void OnKnobMessage(int knob, int positive, uint32_t age);
    void OnStrategyAction(int action, int parameter, uint32_t age);
    void DispatchZoneAction(int action, int parameter);
    void CloseOpenReport() const;
    bool Is3DActive() const;
    bool IsReviewRunning() const;
    bool IsReportOpen() const;
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    const _orvenaParams* m_pParams;
    std::atomic<bool> m_inputRestricted{true};
};
