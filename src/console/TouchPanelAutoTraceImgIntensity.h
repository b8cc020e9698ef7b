#pragma once

#include "actions/cSigSlot.h"
#include "console/TouchPanel.h"

// The brightness, contrast and gamma with which the auto-trace B-image page
// shows its image. The page keeps the three values, shows each on its
// button, tells every change on its signal and keeps the saved values in
// the profile (as thousandths).
class CTouchPanelAutoTraceImgIntensity : public CTouchPanel {
public:
    using IntensitySignal = cSignal<void, double, double, double>;

    CTouchPanelAutoTraceImgIntensity();
    ~CTouchPanelAutoTraceImgIntensity() override;

    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void KnobChangeEvent(int knob, int up) override;

    void LoadSettings();
    void SaveSettings() const;
    // The reset values differ from the profile's defaults and are not stored.
    void ResetSettings();
    // One step of 0.1 of the value that button shows, kept within 0 to 2.
    void StepValue(CTouchButton* button, bool up);
    void UpdateValueText(CTouchButton* button) const;

    double GetBrightness() const { return m_brightness; }
    double GetContrast() const { return m_contrast; }
    double GetGamma() const { return m_gamma; }

    // Brightness, contrast and gamma, on every step, reset and exit.
    IntensitySignal m_onIntensityChangeSignal;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    void emitValues();
    void updateVisibleTexts() const;
    double* valueOf(const CTouchButton& button);

    double m_brightness = 0.0;
    double m_contrast = 1.0;
    double m_gamma = 1.0;
};
