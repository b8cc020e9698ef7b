#pragma once

#include "console/TouchPanel.h"

#include <array>
#include <cstdint>

// The three-point calibration of the console's touch screen: a start
// prompt, then three cross-hair targets one after the other, each touch
// sending the touch board its calibration command for the point shown and,
// after the third, the command that sets the calibration matrix. The page
// then shows the outcome for three seconds and hides itself.
class CTouchPanelCalibration : public CTouchPanel {
public:
    static constexpr std::uintptr_t kCloseTimerId = 1;
    static constexpr unsigned kCloseDelayMs = 3000;
    // Steps: the start prompt, targets 1 to 3, finished.
    static constexpr int kStartStep = 0;
    static constexpr int kFinishedStep = 4;

    using TargetTable = std::array<CPoint, 3>;
    // Velmora and WQZ consoles, and the table a new page starts with.
    static const TargetTable kWideTargets;
    // Quarro consoles and the Morvik build.
    static const TargetTable kQuarroTargets;

    CTouchPanelCalibration();
    ~CTouchPanelCalibration() override;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void Draw(CDC* dc) override;

    int GetStep() const { return m_step; }
    const TargetTable& GetTargets() const { return m_targets; }
    const CString& GetMessage() const { return m_message; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void advance();
    void drawTarget(CDC& dc, const CPoint& target) const;

    int m_step = kStartStep;
    TargetTable m_targets;
    CString m_message;
};
