#include "console/ConsoleInterpreter.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Reporting/CReportOverlay.h"
#include "actions/IActionHandler.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleDriver.h"
#include "console/ConsoleUtility.h"
#include "platform/TickCount.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/SyntheticInput.h"
#include "studyreview/CStudyreviewWnd.h"

namespace {

constexpr int kPatientScreen = 5;
constexpr int kCaptureNoPrint = 6;
constexpr int kCaptureImage = 25;
constexpr int kCaptureCine = 26;
constexpr int kReport = 28;
constexpr int kButtonUpdate = 86;
constexpr int kUpdateGainCurve = 89;
constexpr int kCustomPrint = 90;
constexpr int kVolumeUp = 144;
constexpr int kVolumeDown = 145;
constexpr unsigned kPrintToConsole = 0x40;
constexpr uint32_t kApplicationActionAge = 1000;
constexpr uint32_t kOtherActionAge = 2000;
constexpr int kWheelNotch = 120;

bool printsThroughConsole(int parameter)
{
    return (utilsOrvena::GetPrintButtonFlags(static_cast<unsigned>(parameter)) & kPrintToConsole) != 0;
}

} // namespace

CConsoleInterpreter::CConsoleInterpreter(const _orvenaParams* params)
    : m_pParams(params)
{
    CWnd* main = AfxGetMainWnd();
    if (main)
        CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), main, 0);
}

CConsoleInterpreter::~CConsoleInterpreter()
{
    if (HWND window = GetSafeHwnd()) {
        MSG removed;
        for (UINT message : {kApplicationAction, kZoneAction, kZoneCountAction, kStrategyAction})
            platform::removePostedMessage(window, message, removed);
        DestroyWindow();
    }
}

bool CConsoleInterpreter::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND window = GetSafeHwnd();
    return window && platform::postMessage(window, message, wParam, lParam);
}

bool CConsoleInterpreter::Is3DActive() const
{
    return m_pParams && m_pParams->view3D && m_pParams->view3D->IsActive();
}

bool CConsoleInterpreter::IsReviewRunning() const
{
    return m_pParams && m_pParams->reviewWnd && m_pParams->reviewWnd->IsGUIRunning();
}

bool CConsoleInterpreter::IsReportOpen() const
{
    return m_pParams && m_pParams->reportOverlay && m_pParams->reportOverlay->IsOpen() == 1;
}

int CConsoleInterpreter::PostApplicationAction(int action, int parameter)
{
    if (!m_pParams || !m_pParams->modeVariables)
        return 0;
    if (action == kPatientScreen && m_pParams->reviewWnd && platform::isWindow(m_pParams->reviewWnd->GetSafeHwnd()))
        return platform::postMessage(m_pParams->reviewWnd->GetSafeHwnd(), WM_CLOSE, 0, 0) ? 1 : 0;
    if (action == kCaptureImage || (action == kCustomPrint && !printsThroughConsole(parameter))) {
        CWnd* main = AfxGetMainWnd();
        return main && platform::postMessage(main->GetSafeHwnd(), WM_APP + 2, kCustomPrint,
                                             static_cast<LPARAM>(parameter))
                   ? 1
                   : 0;
    }
    const bool allowed = !m_inputRestricted || Is3DActive() || IsReviewRunning() || IsReportOpen() ||
                         action == kCaptureNoPrint || action == kCaptureImage || action == kCaptureCine;
    if (!allowed)
        return 0;
    return Post(kApplicationAction, static_cast<WPARAM>(action), static_cast<LPARAM>(parameter)) ? 1 : 0;
}

int CConsoleInterpreter::PostZoneAction(int action, int parameter, int count)
{
    if (m_inputRestricted && !Is3DActive())
        return 0;
    return Post(count == 0 ? kZoneAction : kZoneCountAction, static_cast<WPARAM>(action),
                static_cast<LPARAM>(parameter))
               ? 1
               : 0;
}

int CConsoleInterpreter::PostStrategyAction(int action, int parameter, int)
{
    if (m_inputRestricted)
        return 0;
    return Post(kStrategyAction, static_cast<WPARAM>(action), static_cast<LPARAM>(parameter)) ? 1 : 0;
}

int CConsoleInterpreter::PostKnobEvent(int knob, int positive)
{
    return Post(kKnobEvent, static_cast<WPARAM>(knob), static_cast<LPARAM>(positive & 0xFF)) ? 1 : 0;
}

int CConsoleInterpreter::SetInputRestricted(bool restricted)
{
    m_inputRestricted = restricted;
    return 1;
}

int CConsoleInterpreter::GetModeID() const
{
    return m_pParams && m_pParams->modeVariables ? static_cast<int>(m_pParams->modeVariables->GetModeID()) : -1;
}

int CConsoleInterpreter::GetUserMode() const
{
    return m_pParams && m_pParams->systemVariables ? static_cast<int>(m_pParams->systemVariables->GetUserMode()) : -1;
}

bool CConsoleInterpreter::IsUserModeMeasurements() const
{
    return m_pParams && m_pParams->systemVariables && m_pParams->systemVariables->IsUserModeMeasurements();
}

LRESULT CConsoleInterpreter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < kApplicationAction || message > kStrategyAction)
        return CWnd::WindowProc(message, wParam, lParam);
    const MSG* current = GetCurrentMessage();
    const uint32_t age = current ? TickCount::Now() - current->time : 0;
    const int first = static_cast<int>(wParam);
    const int second = static_cast<int>(lParam);
    switch (message) {
    case kApplicationAction: OnApplicationAction(first, second, age); break;
    case kZoneAction: OnZoneAction(first, second, age); break;
    case kZoneCountAction: OnZoneCountAction(first, second, age); break;
    case kKnobEvent: OnKnobMessage(first, second, age); break;
    default: OnStrategyAction(first, second, age); break;
    }
    return 0;
}

void CConsoleInterpreter::OnApplicationAction(int action, int parameter, uint32_t age)
{
    const bool fresh = age <= kApplicationActionAge && !m_inputRestricted;
    if (action != kCaptureImage && !fresh && !Is3DActive() && !IsReviewRunning() && !IsReportOpen() &&
        action != kCaptureCine && action != kCaptureNoPrint)
        return;
    if (IsReviewRunning() && action != kReport && !(action == kCustomPrint && printsThroughConsole(parameter)))
        return;
    CReportOverlay* report = m_pParams ? m_pParams->reportOverlay : nullptr;
    if (report && report->GetSafeHwnd() && report->IsOpen()) {
        const bool passes = (action == kCustomPrint && !printsThroughConsole(parameter)) || action == kCaptureImage ||
                            action == kReport || action == kButtonUpdate;
        if (!passes) {
            if (report->m_closeBlocked != 0)
                return;
            if (report->IsOpen() && action != kUpdateGainCurve)
                report->CloseReport();
        }
    }
    IActionHandler::HandleAction(ActionType(0), action, parameter, 0);
}

void CConsoleInterpreter::CloseOpenReport() const
{
    CReportOverlay* report = m_pParams ? m_pParams->reportOverlay : nullptr;
    if (report && report->GetSafeHwnd() && report->IsOpen())
        report->CloseReport();
}

void CConsoleInterpreter::OnZoneAction(int action, int parameter, uint32_t age)
{
    if (age > kOtherActionAge)
        return;
    if (m_inputRestricted && m_pParams && m_pParams->view3D && !m_pParams->view3D->IsActive())
        return;
    CloseOpenReport();
    DispatchZoneAction(action, parameter);
}

void CConsoleInterpreter::OnZoneCountAction(int action, int parameter, uint32_t age)
{
    if (age > kOtherActionAge || m_inputRestricted)
        return;
    CloseOpenReport();
    DispatchZoneAction(action, parameter);
}

void CConsoleInterpreter::OnKnobMessage(int knob, int positive, uint32_t age)
{
    if (age > kOtherActionAge || m_knobSignal.peers().empty())
        return;
    m_knobSignal(0, static_cast<unsigned int>(knob), static_cast<long>(positive));
}

void CConsoleInterpreter::OnStrategyAction(int action, int parameter, uint32_t age)
{
    if (age <= kOtherActionAge)
        IActionHandler::HandleAction(ActionType(8), action, parameter, 0);
}

void CConsoleInterpreter::DispatchZoneAction(int action, int parameter)
{
    if (action == kVolumeUp || action == kVolumeDown) {
        if (utilsOrvena::DevMode || utilsOrvena::IsResearchModeActive() ||
            (utilsOrvena::isOEMBuild() && utilsOrvena::ServiceMode)) {
            SendWheelNotch(action == kVolumeUp ? kWheelNotch : -kWheelNotch);
            return;
        }
        parameter = 0;
    }
    IActionHandler::HandleAction(ActionType(1), action, parameter, 0);
}

bool CConsoleInterpreter::GetTGC(int values[8])
{
    CConsoleDriver* driver = ConsoleUtility::GetDriver();
    if (!driver)
        return false;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(values[i] & 0xFF);
    driver->GetTGC(bytes);
    for (int i = 0; i < 8; ++i)
        values[i] = bytes[i];
    return true;
}

int CConsoleInterpreter::HoldLEDs()
{
    if (CConsoleDriver* driver = ConsoleUtility::GetDriver())
        driver->HoldLEDs();
    return 1;
}

int CConsoleInterpreter::RefreshLEDs()
{
    if (CConsoleDriver* driver = ConsoleUtility::GetDriver())
        driver->Refresh();
    return 1;
}

void CConsoleInterpreter::HandleMouse(UINT message, int flags, const CPoint& point)
{
    if (CConsoleDriver* driver = ConsoleUtility::GetDriver())
        driver->HandleMouse(message, flags, point);
}
