/*
 * Keeps the LCD module in step with the application by choosing a configuration for each reported
 * change of imaging mode, user mode, system state or application state. The module is opened in
 * Initialize, given its shutdown page in Shutdown, and driven in between by the OnStateChange
 * overloads. They share m_imagingMode and m_freeze, which let a later event return to the tab that
 * fits. A tab is selected before LoadConfig is called, because the parameter configuration is
 * built for the selected tab.
 */
#include "console/AmuletConsole.h"

#include "Patient/PatientDlgControl.h"
#include "Presets/CSystemVariableCollection.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "platform/Window.h"
#include "studyreview/CStudyreviewWnd.h"

namespace {

constexpr int kAmuletLcdType = 171;
constexpr int kUserImaging = 0;
constexpr int kUserMeasurements = 1;
constexpr int kUserText = 2;
constexpr int kUserArrows = 3;
constexpr int kUserPictograms = 4;
constexpr int kUserRoiPlacement = 5;

CConsole* makeAmuletConsole()
{
    return new CAmuletConsole;
}

// Registration happens during static initialisation; the comma expression supplies a value for the
// constant whatever RegisterConsole returns.
const bool g_amuletConsoleRegistered = (ConsoleFactory::RegisterConsole(kAmuletLcdType, true, &makeAmuletConsole), true);

} // namespace

CAmuletConsole::CAmuletConsole()
{
    utilsOrvena::SetConsoleType(eConsoleJXB);
}

CAmuletConsole::~CAmuletConsole() = default;

bool CAmuletConsole::Initialize()
{
    CCommonConsole::Initialize();
    // A negative result means no module was detected; the console then reports failure and the
    // page file is not read.
    if (m_amulet.AutoDetectLCD() < 0)
        return false;
    m_amulet.loadConfigFile();
    return true;
}

void CAmuletConsole::Shutdown()
{
    CCommonConsole::Shutdown();
    // The shutdown page has to be loaded while the port is still open.
    m_amulet.LoadConfig(CAmulet::ConfigShutDown);
    m_amulet.ClosePort();
}

int CAmuletConsole::LoadLayouts()
{
    startTiming();
    const int result = m_amulet.LoadConfig(CAmulet::ConfigParams);
    endTiming(L"CAmuletConsole::LoadLayouts() return bRet - 5 ");
    return result;
}

void CAmuletConsole::EnableTouch() { m_amulet.EnableLCD(); }

void CAmuletConsole::DisableTouch() { m_amulet.DisableLCD(); }

// The kind of knob is ignored; a nonzero value counts as a turn to the right and 0 as a turn to
// the left.
void CAmuletConsole::OnKnobEvent(int, int knob, int value) { m_amulet.OnKnob(knob, value != 0); }

void CAmuletConsole::OnStateChange(imagingMode mode, bool)
{
    // Kept so that a finished application state can return to this mode's tab.
    m_imagingMode = mode;
    m_amulet.SetImagingMode(mode);
    m_amulet.LoadConfig(CAmulet::ConfigParams);
}

void CAmuletConsole::OnStateChange(UserMode mode, UserModeParam param)
{
    // Only param 0 records the mode as current; with other values m_userMode stays as it was.
    if (param == 0)
        m_userMode = mode;
    switch (static_cast<int>(mode)) {
    case kUserImaging:
        if (param == 0) {
            const IConsoleView3D* view = GetParams().view3D;
            // An active 3-D view gets the 3-D tab (code 5); otherwise code 7 passes the present
            // freeze state on to the module again.
            SystemState(view && view->IsActive() ? 5 : 7, m_freeze);
        }
        break;
    case kUserMeasurements:
        if (param == 0) {
            m_amulet.LoadConfig(CAmulet::ConfigMeasurements);
            // Measuring counts as frozen, so a later return to the imaging user mode hands true to
            // the module.
            m_freeze = true;
        }
        break;
    case kUserText:
        m_amulet.LoadConfig(param == 0 ? CAmulet::ConfigAnnotations : CAmulet::ConfigParams);
        break;
    case kUserArrows:
        m_amulet.LoadConfig(CAmulet::ConfigAnnotations);
        break;
    case kUserPictograms:
        if (param == 0)
            m_amulet.LoadConfig(CAmulet::ConfigPictograms);
        break;
    case kUserRoiPlacement:
        if (param == 0) {
            m_amulet.SetSelModeID(CAmulet::Tab3DPresets);
            m_amulet.LoadConfig(CAmulet::ConfigParams);
        }
        break;
    default:
        break;
    }
}

void CAmuletConsole::OnStateChange(ESystemStateChange code, bool on) { SystemState(static_cast<int>(code), on); }

void CAmuletConsole::SystemState(int code, bool on)
{
    switch (code) {
    case 1:
        m_amulet.LoadConfig(CAmulet::ConfigStartUp);
        break;
    case 2:
        m_amulet.LoadConfig(CAmulet::ConfigShutDown);
        break;
    case 5:
        m_amulet.SetSelModeID(CAmulet::Tab3D1);
        m_amulet.LoadConfig(CAmulet::ConfigParams);
        // The freeze is applied after the 3-D tab is loaded. The flag passed as "on" is not used
        // for this code; m_freeze decides.
        if (m_freeze)
            m_amulet.OnImageFreeze(true);
        break;
    case 7:
        m_freeze = on;
        m_amulet.OnImageFreeze(on);
        break;
    case 8:
        m_amulet.LoadConfig(CAmulet::ConfigProbes);
        break;
    case 9:
        m_amulet.LoadConfig(CAmulet::ConfigPatient);
        break;
    case 16: {
        const _orvenaParams& params = GetParams();
        const bool reviewRunning = params.reviewWnd && params.reviewWnd->IsGUIRunning();
        // The patient page is loaded only if the patient dialog, the patient window and the review
        // are all absent.
        if (!IsPatientDlgActive() && !platform::isWindow(params.patientWnd) && !reviewRunning)
            m_amulet.LoadConfig(CAmulet::ConfigPatient);
        break;
    }
    default:
        break;
    }
}

void CAmuletConsole::OnStateChange(EAppStateChange code, const StateChangeInfo& info)
{
    // Phase 1 enables touch in the three states below, and phase 2 brings back a configuration
    // that fits; other phases are ignored.
    const int phase = info.phase;
    if (phase != 1 && phase != 2)
        return;
    switch (static_cast<int>(code)) {
    case 1:
        if (phase == 1) {
            EnableTouch();
        } else if (m_freeze) {
            m_amulet.SetSelModeID(CAmulet::TabParams);
        } else {
            m_amulet.SetImagingMode(m_imagingMode);
        }
        m_amulet.LoadConfig(CAmulet::ConfigParams);
        break;
    case 2:
        if (phase == 1)
            EnableTouch();
        m_amulet.LoadConfig(phase == 1 ? CAmulet::ConfigPatient : CAmulet::ConfigParams);
        break;
    case 3: {
        if (phase == 1) {
            EnableTouch();
            break;
        }
        CSystemVariableCollection* system = GetParams().systemVariables;
        // The user mode is asked of the system variables rather than taken from m_userMode;
        // without them, imaging is assumed.
        const int userMode = system ? static_cast<int>(system->GetUserMode()) : kUserImaging;
        if (userMode == kUserText) {
            m_amulet.LoadConfig(CAmulet::ConfigAnnotations);
        } else if (userMode == kUserMeasurements) {
            m_amulet.LoadConfig(CAmulet::ConfigMeasurements);
        } else if (userMode == kUserPictograms) {
            m_amulet.LoadConfig(CAmulet::ConfigPictograms);
        } else {
            m_amulet.SetImagingMode(m_imagingMode);
            m_amulet.LoadConfig(CAmulet::ConfigParams);
        }
        break;
    }
    default:
        break;
    }
}
