/*
 * Holds three display values in memory and sends all three together whenever one may have changed,
 * so a listener never has to ask for the others. Presses, knob turns and wheel movement meet in
 * StepValue, which limits the value, rewrites the caption and then emits. The profile is read at
 * construction and on exit and written only by the save button, so steps and a reset last only
 * until exit unless they are saved.
 */
#include "console/TouchPanelAutoTraceImgIntensity.h"

#include "console/ConsoleFactory.h"
#include "console/TouchButton.h"
#include "console/TouchPageKnob.h"
#include "platform/WideFormat.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr int kImgIntensityPanelType = 28;

const TouchPanelRegistration g_imgIntensityRegistration(kImgIntensityPanelType,
                                                        &MakeTouchPage<CTouchPanelAutoTraceImgIntensity>);

constexpr const wchar_t* kIntensitySection = L"Settings\\Measurements";
constexpr const wchar_t* kBrightnessValue = L"AutoTraceImgBrightness";
constexpr const wchar_t* kContrastValue = L"AutoTraceImgContrast";
constexpr const wchar_t* kGammaValue = L"AutoTraceImgGamma";

constexpr double kIntensityStep = 0.1;
constexpr double kIntensityMax = 2.0;

double storedIntensity(const wchar_t* name, int defaultThousandths)
{
    // Division by 1000.0 keeps the fraction: a stored 1300 reads as 1.3.
    return sysutil::GetProfileIntW(kIntensitySection, name, defaultThousandths) / 1000.0;
}

void storeIntensity(const wchar_t* name, double value)
{
    sysutil::WriteProfileInt(kIntensitySection, name, static_cast<int>(value * 1000.0));
}

} // namespace

CTouchPanelAutoTraceImgIntensity::CTouchPanelAutoTraceImgIntensity()
{
    LoadSettings();
    updateVisibleTexts();
}

CTouchPanelAutoTraceImgIntensity::~CTouchPanelAutoTraceImgIntensity()
{
    m_onIntensityChangeSignal.disconnectAll();
}

void CTouchPanelAutoTraceImgIntensity::LoadSettings()
{
    // With nothing stored the values are 0, 1.0 and 1.0, which add nothing, scale by one and leave
    // the curve straight in the B-image page's mapping.
    m_brightness = storedIntensity(kBrightnessValue, 0);
    m_contrast = storedIntensity(kContrastValue, 1000);
    m_gamma = storedIntensity(kGammaValue, 1000);
}

void CTouchPanelAutoTraceImgIntensity::SaveSettings() const
{
    storeIntensity(kBrightnessValue, m_brightness);
    storeIntensity(kContrastValue, m_contrast);
    storeIntensity(kGammaValue, m_gamma);
}

void CTouchPanelAutoTraceImgIntensity::ResetSettings()
{
    m_brightness = 0.0;
    m_contrast = 1.3;
    m_gamma = 0.7;
    // Only the listeners are told here; the captions are left to the caller, as OnCommand does
    // right after the call.
    emitValues();
}

// Returns the field itself, so StepValue can change it in place. Null marks a button that shows no
// value, such as save, reset or exit, and the callers use that to tell them apart.
double* CTouchPanelAutoTraceImgIntensity::valueOf(const CTouchButton& button)
{
    const CString& name = button.GetName();
    if (name == L"btnImgBrightness")
        return &m_brightness;
    if (name == L"btnImgContrast")
        return &m_contrast;
    if (name == L"btnImgGamma")
        return &m_gamma;
    return nullptr;
}

void CTouchPanelAutoTraceImgIntensity::StepValue(CTouchButton* button, bool up)
{
    double* value = button ? valueOf(*button) : nullptr;
    if (!value)
        return;
    *value += up ? kIntensityStep : -kIntensityStep;
    // Assigning the exact limit also drops the rounding error that repeated steps of 0.1 build up,
    // so 0.0 and 2.0 are reached exactly.
    if (*value <= 0.0)
        *value = 0.0;
    else if (*value >= kIntensityMax)
        *value = kIntensityMax;
    UpdateValueText(button);
    emitValues();
}

void CTouchPanelAutoTraceImgIntensity::UpdateValueText(CTouchButton* button) const
{
    if (!button)
        return;
    // Built from the configured caption and not from the text now on the button, or each step
    // would append one more number.
    const std::wstring caption = button->GetInfo().caption.str();
    // The cast only allows the non-const lookup to be reused; the value is read and not written.
    double* value = const_cast<CTouchPanelAutoTraceImgIntensity*>(this)->valueOf(*button);
    button->SetWindowText(value ? caption + platform::wformat(L" %4.1lf", *value) : caption);
}

void CTouchPanelAutoTraceImgIntensity::updateVisibleTexts() const
{
    for (const ButtonPtr& button : m_buttons)
        if (button->IsWindowVisible())
            UpdateValueText(button.get());
}

void CTouchPanelAutoTraceImgIntensity::emitValues()
{
    m_onIntensityChangeSignal(m_brightness, m_contrast, m_gamma);
}

void CTouchPanelAutoTraceImgIntensity::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    // Must follow the base class's call, because updateVisibleTexts skips buttons that are not yet
    // visible.
    if (show)
        updateVisibleTexts();
}

LRESULT CTouchPanelAutoTraceImgIntensity::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!button)
        return result;
    const WPARAM command = wParam;
    if (command != 0) {
        // A command of 1 is up and any other nonzero one is down. Buttons without a value are
        // ignored by StepValue, so no name test is needed here.
        StepValue(button, command == 1);
        return result;
    }
    const CString& name = button->GetName();
    if (name == L"btnImgSaveSetting") {
        SaveSettings();
    } else if (name == L"btnImgResetSetting") {
        ResetSettings();
        updateVisibleTexts();
    } else if (name == L"btnImgExitSetting") {
        // Leaving drops unsaved steps: the stored values are read again and emitted, so the image
        // goes back to its saved look. The captions follow at the next showing.
        LoadSettings();
        emitValues();
    }
    return result;
}

void CTouchPanelAutoTraceImgIntensity::KnobChangeEvent(int knob, int up)
{
    CTouchPanel::KnobChangeEvent(knob, up);
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    if (CTouchButton* button = touchknob::TurnedButton(m_buttons, knob))
        StepValue(button, up != 0);
}

BOOL CTouchPanelAutoTraceImgIntensity::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Goes through KnobChangeEvent, so the base class also hears of the turn and a hidden page
    // stays unchanged.
    if (CTouchButton* button = touchknob::ButtonAt(m_buttons, point))
        KnobChangeEvent(button->GetRadioGroup(), delta > 0 ? 1 : 0);
    return ITouchWnd::OnMouseWheel(flags, delta, point);
}
