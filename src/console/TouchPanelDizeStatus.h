#pragma once

#include "console/TouchPanel.h"

// The breast-scanner status page: keeps the motor and acquisition variables
// current and repaints when they change; it draws nothing of its own.
class CTouchPanelDizeStatus : public CTouchPanel {
public:
    CTouchPanelDizeStatus() = default;
    ~CTouchPanelDizeStatus() override = default;

    void Draw(CDC* dc) override;

    int GetMotorPos() const { return m_motorPos; }
    int GetIntendedPos() const { return m_intendedPos; }
    int GetAcqStart() const { return m_acqStart; }
    int GetAcqEnd() const { return m_acqEnd; }

protected:
    void GetVariables() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    int m_motorPos = 0;
    int m_intendedPos = 0;
    int m_acqStart = 0;
    int m_acqEnd = 0;
};
