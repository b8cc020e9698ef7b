#pragma once

#include "console/TouchPanel.h"

#include <cstdint>

// The probe step of the quick-start wizard: one button per probe connector,
// the probe in use checked, probes that cannot run the application chosen
// on the wizard's application page greyed. The probe the user picks goes to
// the other wizard pages as a probe change (connector, probe id); -1 and -1
// say that no probe is usable. While on screen it looks again once a second,
// so that a plugged or pulled probe shows without a touch.
class CTouchPanelQProbes : public CTouchPanel {
public:
    static constexpr std::uintptr_t kRefreshTimerId = 1;
    static constexpr unsigned kRefreshMs = 1000;
    static constexpr int kConnectors = 3;
    static constexpr int kRadioGroup = 11;

    CTouchPanelQProbes() = default;
    ~CTouchPanelQProbes() override;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;

    int GetApp() const { return m_app; }
    bool FollowsCurrent() const { return m_followCurrent; }
    std::uintptr_t GetRefreshTimer() const { return m_timer; }

protected:
    // app -1 from the page itself follows the system's current application
    // and probe; an application another panel reports is followed until then.
    void AppSelectionChanged(int app, const void* caller) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void restartTimer();
    void report(int connector, int probeId, const void* caller);

    int m_app = -1;
    std::uintptr_t m_timer = 0;
    bool m_followCurrent = true;
};
