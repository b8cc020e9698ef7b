/*
 * Lets one button both enter and leave the auto-trace mode and keeps its wording in step with the
 * controller. Showing or hiding the page and pressing the button all end in
 * UpdateAutoTraceButtonState, which asks the controller afresh, so no copy of the mode is kept
 * here that could go stale.
 */
#include "console/TouchPanelAutoTraceActivate.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurementActionControl.h"
#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleFactory.h"
#include "console/TouchButton.h"

namespace {

constexpr int kAutoTraceActivatePanelType = 27;

const TouchPanelRegistration g_autoTraceActivateRegistration(kAutoTraceActivatePanelType, &MakeTouchPage<CTouchPanelAutoTraceActivate>);

} // namespace

void CTouchPanelAutoTraceActivate::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    UpdateAutoTraceButtonState(show != 0);
}

void CTouchPanelAutoTraceActivate::UpdateAutoTraceButtonState(bool shown)
{
    const CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    // A page being hidden and a missing controller both give the entering text, so the function
    // needs no controller to be called.
    const bool leaving = shown && control && control->ifAutoTraceModeActive();
    const CString label = GetStr(leaving ? "autoFollicle.buttonText.ExitAutoMethod" : "autoFollicle.buttonText.AutoMethod");
    ActionState::Signal(ActionStateInfo(L"AutoTrace", ActionStateType(0), L"AutoTrace Button"), label.str(),
                        std::wstring());
}

LRESULT CTouchPanelAutoTraceActivate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    const CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    if (!button || !control || button->GetName() != L"btnEnterAutoTrace")
        return result;
    if (control->ifAutoTraceModeActive())
        control->exitAutoTrace();
    else
        control->enterAutoTrace(true);
    // Read back after the switch, so the text follows the mode the controller really is in, even
    // if it did not change.
    UpdateAutoTraceButtonState(true);
    return result;
}
