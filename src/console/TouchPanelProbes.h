#pragma once

#include "console/TouchPanel.h"

#include <cstdint>

// One large button per probe connector: the plugged probe's name and
// picture, or why the connector offers none. A press switches to that probe
// with the preset that best matches the current one. While on screen the
// page refreshes once a second and asks the hardware side to look for
// probes again.
class CTouchPanelProbes : public CTouchPanel {
public:
    static constexpr std::uintptr_t kRefreshTimerId = 1;
    static constexpr unsigned kRefreshMs = 1000;
    static constexpr int kRadioGroup = 11;

    CTouchPanelProbes() = default;
    ~CTouchPanelProbes() override;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;

    std::uintptr_t GetRefreshTimer() const { return m_refreshTimer; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void refresh();

    std::uintptr_t m_refreshTimer = 0;
};
