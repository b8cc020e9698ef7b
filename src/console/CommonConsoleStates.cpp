#include "console/CommonConsole.h"

#include "Patient/PatientDlgControl.h"
#include "actions/IActionHandler.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleUtility.h"
#include "console/TouchLayout.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanel.h"
#include "console/TovixSerialDriver.h"
#include "platform/Window.h"
#include "platform/gui/SyntheticInput.h"
#include "studyreview/CStudyreviewWnd.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

namespace {

constexpr int kFreezeLayoutFor3D = 19;
constexpr int k3DViewRendering = 2;
constexpr int kZoneActionType = 1;
constexpr int kLayoutCommandType = 6;
constexpr int kColorModeInc = 92;
constexpr int kColorModeDec = 93;
// The layout types the states open.
constexpr int kMeasurementsLayout = 8;
constexpr int kTextLayout = 7;
constexpr int kPictogramsLayout = 9;
constexpr int k3DRoiLayout = 11;
constexpr int kProbesLayout = 13;
constexpr int kKeyboardLayout = 15;

// The Quarro and Stelvo consoles have no keyboard of their own.
bool usesScreenKeyboard()
{
    const EConsoleType type = utilsOrvena::GetConsoleType();
    return type == eConsoleQuarro || type == eConsoleStelvo;
}

int view3DState()
{
    const IConsoleView3D* view = CConsole::GetParams().view3D;
    return view ? view->GetState() : -1;
}

bool reviewRunning()
{
    const CStudyreviewWnd* review = CConsole::GetParams().reviewWnd;
    return review && review->IsGUIRunning();
}

} // namespace

void CCommonConsole::OnStateChange(imagingMode mode, bool)
{
    CTouchOverlay::RedrawHelper redraw(m_touchOverlay);
    m_imagingMode = mode;
    if (!HasWindow())
        return;
    m_touchOverlay->OpenLayoutByMode(mode, m_freeze);
    SystemState(6, true);
}

void CCommonConsole::OnStateChange(UserMode mode, UserModeParam param)
{
    CTouchOverlay::RedrawHelper redraw(m_touchOverlay);
    UserModeState(static_cast<int>(mode), param);
}

void CCommonConsole::OnStateChange(ESystemStateChange code, bool on)
{
    CTouchOverlay::RedrawHelper redraw(m_touchOverlay);
    SystemState(static_cast<int>(code), on);
}

void CCommonConsole::OnStateChange(EAppStateChange code, const StateChangeInfo& info)
{
    CTouchOverlay::RedrawHelper redraw(m_touchOverlay);
    AppState(static_cast<int>(code), info);
}

void CCommonConsole::UserModeState(int mode, UserModeParam param)
{
    const bool entered = param == eUserModeEntered;
    if (entered)
        m_userMode = UserMode(mode);
    switch (mode) {
    case 0:
        if (entered) {
            const IConsoleView3D* view = GetParams().view3D;
            SystemState(view && view->IsActive() ? 5 : 7, m_freeze);
        }
        break;
    case 1:
        if (entered) {
            OpenLayoutByType(kMeasurementsLayout);
            m_freeze = true;
        }
        break;
    case 2:
        if (!HasWindow())
            break;
        if (entered)
            OpenLayoutByType(kTextLayout);
        if (usesScreenKeyboard())
            ShowKeyboard(entered);
        break;
    case 4:
        if (entered)
            OpenLayoutByType(kPictogramsLayout);
        break;
    case 5: {
        if (!HasWindow())
            break;
        if (!entered) {
            SystemState(6, true);
            break;
        }
        const KvzProbe* probe = GetParams().probe;
        if (probe && probe->hasMotor()) {
            OpenLayoutByType(k3DRoiLayout);
            SystemState(6, false);
        }
        break;
    }
    default:
        break;
    }
}

void CCommonConsole::SystemState(int code, bool on)
{
    const bool window = HasWindow();
    switch (code) {
    case 1:
    case 2:
        OpenLayoutByType(code + 4);
        break;
    case 5: {
        const bool rendering = view3DState() == k3DViewRendering;
        if (m_freeze)
            OpenLayoutByType(rendering ? kFreezeLayoutFor3D : 10);
        else
            OpenLayoutByType(rendering ? 18 : 16);
        SystemState(6, false);
        break;
    }
    case 6:
        if (window)
            OpenCommonPanel(kParamsPanel, PanelActionFor(on));
        break;
    case 7:
        m_freeze = on;
        if (window)
            m_touchOverlay->OpenLayoutByMode(m_imagingMode, on);
        break;
    case 8:
        if (!window)
            break;
        if (GetResolution() < eResolution800x600)
            OpenCommonPanel(kProbesPanel, PanelActionFor(on));
        else if (on)
            OpenLayoutByType(kProbesLayout);
        break;
    case 9:
        // The worksheet page reloads itself from worksheet.xml; a plain
        // panel of its type has nothing to reload.
        break;
    case 11:
        if (!window)
            break;
        if (CTouchPanel* protocol = m_touchOverlay->FindPanel(kProtocolPanel, m_touchOverlay->GetSafeHwnd()))
            protocol->Show(on ? 1 : 0, false, nullptr, true);
        break;
    case 12:
    case 17:
        if (window && usesScreenKeyboard())
            ShowKeyboard(on);
        break;
    case 13:
        if (!window)
            break;
        if (on)
            m_touchOverlay->OpenLayoutByMode(m_imagingMode, m_freeze);
        if (!usesScreenKeyboard())
            break;
        ShowKeyboard(on);
        // The chord that tells the focused text field to take the screen keyboard.
        if (on)
            SendCtrlShiftChord('S');
        break;
    case 15: {
        if (!window || utilsOrvena::GetConsoleType() != eConsoleWQZ)
            break;
        const int key = sysutil::GetProfileIntW(L"System\\HW Options", L"SimulateWqzKey", 0);
        auto* techboard = dynamic_cast<CTovixSerialDriver*>(ConsoleUtility::GetDriver());
        if (key != 0 && techboard)
            techboard->OnKEYDataChange(1, static_cast<uint8_t>(key & 0xFF));
        break;
    }
    case 16: {
        if (!window || IsPatientDlgActive() || platform::isWindow(GetParams().patientWnd) || reviewRunning())
            break;
        m_touchOverlay->OpenLayoutByMode(m_imagingMode, m_freeze);
        if (CTouchPanel* worksheet = m_touchOverlay->FindPanel(kWorksheetPanel, nullptr))
            worksheet->Show(0, false, nullptr, true);
        ShowKeyboard(false);
        break;
    }
    default:
        break;
    }
}

void CCommonConsole::AppState(int code, const StateChangeInfo& info)
{
    if (code < 1 || code > 5 || !HasWindow())
        return;
    const int phase = info.phase;
    if (code == 4) {
        if (phase == StateChangeInfo::eClosed) {
            EnableTouch();
            ShowKeyboard(false);
        }
        return;
    }
    if (code == 5) {
        const bool keyboardShown = CurrentLayoutType() == kKeyboardLayout;
        if (phase == StateChangeInfo::eOpened && !keyboardShown) {
            EnableTouch();
            m_touchOverlay->HideCommonPanels();
            OpenLayoutByType(kKeyboardLayout);
            ShowKeyboard(true);
        } else if (phase == StateChangeInfo::eClosed && keyboardShown) {
            OpenLastLayout();
        }
        return;
    }
    // Codes 1 to 3: a screen with a layout of the code's type.
    if (phase == StateChangeInfo::eOpened) {
        EnableTouch();
        OpenLayoutByType(code);
        if (code == 2)
            OpenCommonPanel(kKeyboardPanel, kPanelOpen);
    } else if (phase == StateChangeInfo::eClosed) {
        if (code != 3 || CurrentLayoutType() == 3)
            OpenLastLayout();
    }
    // Phase 4 of the report hands its data to the worksheet page, which
    // prints it; a plain panel of that type prints nothing.
}

void CCommonConsole::OnAction(const ActionInfo& info)
{
    const int type = static_cast<int>(info.actionType);
    if (type == kLayoutCommandType) {
        CTouchOverlay::RedrawHelper redraw(m_touchOverlay);
        LayoutCommand(info);
        return;
    }
    IActionHandler::HandleAction(info.actionType, info.action, info.actionParam, 0);
    if (type == kZoneActionType && (info.action == kColorModeInc || info.action == kColorModeDec))
        RefreshLEDs();
}

void CCommonConsole::LayoutCommand(const ActionInfo& info)
{
    if (!HasWindow())
        return;
    CTouchLayout* layout = m_touchOverlay->GetCurLayout();
    switch (info.action) {
    case 0:
        if (!info.name.empty())
            m_touchOverlay->OpenLayout(CString(info.name.c_str()));
        else if (info.actionParam == -1)
            m_touchOverlay->OpenLastLayout();
        else
            m_touchOverlay->OpenLayoutByMode(imagingMode(info.actionParam), false);
        break;
    case 1:
        if (layout)
            layout->ToggleEditMode(info.actionParam);
        break;
    case 2:
        if (layout)
            layout->EndEditMode();
        break;
    case 3:
        if (info.name.empty())
            m_touchOverlay->OpenCommonPanel(info.actionParam, kPanelToggle);
        else
            m_touchOverlay->OpenCommonPanel(CString(info.name.c_str()), kPanelToggle);
        break;
    default:
        break;
    }
}
