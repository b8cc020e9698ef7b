#include "console/CommonConsole.h"

#include "actions/IActionHandler.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleDriver.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleInterpreter.h"
#include "console/ConsoleReportDlg.h"
#include "console/ConsoleUtility.h"
#include "console/TouchLayout.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanel.h"
#include "console/TouchSerialDriver.h"

#include <vector>

namespace {

constexpr UINT kStatusBufferSize = 10240;

CConsole* makeCommonConsole()
{
    return new CCommonConsole;
}

// The WQZ console's row; the second LCD panel (187) shares it.
const bool g_commonConsoleRegistered = (ConsoleFactory::RegisterConsole(171, false, &makeCommonConsole), true);

} // namespace

CCommonConsole::CCommonConsole()
    : m_touchOverlay(CTouchOverlay::getInstance())
{
    m_actionSlot.bind(this, &CCommonConsole::OnAction);
}

CCommonConsole::~CCommonConsole()
{
    ShutdownConsole();
    m_actionSlot.disconnectAll();
}

bool CCommonConsole::HasWindow() const
{
    return m_touchOverlay && m_touchOverlay->GetSafeHwnd();
}

bool CCommonConsole::Initialize()
{
    if (m_interpreter)
        return true;
    if (!m_touchOverlay)
        m_touchOverlay = CTouchOverlay::getInstance();
    m_touchOverlay->GetActionSignal().connect(&m_actionSlot);
    m_touchOverlay->CreateOverlay(GetResolution(), eInputMouse);
    LoadLayouts();
    m_interpreter = ConsoleUtility::InitializeConsole();
    if (m_interpreter)
        m_interpreter->m_knobSignal.connect(&m_knobSlot);
    if (HasWindow() && m_touchDriver)
        m_touchDriver->EnableTouchPolling(m_touchOverlay->GetSafeHwnd());
    return m_interpreter != nullptr;
}

void CCommonConsole::Shutdown()
{
    ShutdownConsole();
}

void CCommonConsole::ShutdownConsole()
{
    if (m_touchDriver) {
        m_touchDriver->DisableTouchPolling();
        m_touchDriver->Close();
    }
    ConsoleUtility::UninitializeConsole();
    m_interpreter = nullptr;
    // The overlay goes with its windows; a later Initialize takes a new one.
    m_touchOverlay = nullptr;
    CTouchOverlay::destroyInstance();
}

void CCommonConsole::ShowCalibration()
{
    if (HasWindow())
        m_touchOverlay->OpenCommonPanel(kCalibrationPanel, kPanelOpen);
}

bool CCommonConsole::PanelVisible(int type) const
{
    const CTouchPanel* panel = m_touchOverlay ? m_touchOverlay->FindPanel(type, nullptr) : nullptr;
    return panel && panel->IsPanelVisible();
}

bool CCommonConsole::IsCalibrationShown()
{
    return PanelVisible(kCalibrationPanel);
}

int CCommonConsole::LoadLayouts()
{
    startTiming();
    const int loaded = HasWindow() ? m_touchOverlay->LoadLayoutsXML() : 0;
    endTiming(L"CCommonConsole::LoadLayouts() return bRet - 5 ");
    return loaded;
}

void CCommonConsole::SetInputRestricted(bool restricted)
{
    if (m_interpreter)
        m_interpreter->SetInputRestricted(restricted);
}

int CCommonConsole::HoldLEDs()
{
    return m_interpreter ? CConsoleInterpreter::HoldLEDs() : 0;
}

int CCommonConsole::RefreshLEDs()
{
    return m_interpreter ? CConsoleInterpreter::RefreshLEDs() : 0;
}

void CCommonConsole::HandleMouse(UINT message, int flags, const CPoint& point)
{
    if (m_interpreter)
        CConsoleInterpreter::HandleMouse(message, flags, point);
}

int CCommonConsole::SetLED(LEDCommand* commands, UINT count)
{
    return ConsoleUtility::SetLED(commands, count);
}

void CCommonConsole::ShowStatusReport()
{
    CConsoleReportDlg dialog(nullptr);
    if (CConsoleDriver* driver = ConsoleUtility::GetDriver()) {
        std::vector<wchar_t> status(kStatusBufferSize, L'\0');
        driver->GetStatus(status.data(), kStatusBufferSize);
        dialog.m_reportText = CString(status.data());
    } else {
        dialog.m_reportText = GetStr("console.orvenaphrasepluginnotactive");
    }
    dialog.DoModal();
}

void CCommonConsole::OpenLayout(const wchar_t* name)
{
    if (HasWindow())
        m_touchOverlay->OpenLayout(CString(name ? name : L""));
}

void CCommonConsole::OpenLayoutByMode(imagingMode mode, bool freeze)
{
    if (HasWindow())
        m_touchOverlay->OpenLayoutByMode(mode, freeze);
}

void CCommonConsole::OpenLastLayout()
{
    if (HasWindow())
        m_touchOverlay->OpenLastLayout();
}

void CCommonConsole::EnableTouch()
{
    if (HasWindow())
        m_touchOverlay->EnableTouch();
}

void CCommonConsole::DisableTouch()
{
    if (HasWindow())
        m_touchOverlay->DisableTouch();
}

bool CCommonConsole::GetTGC(int values[8])
{
    return m_interpreter && ConsoleUtility::GetDriver() && CConsoleInterpreter::GetTGC(values);
}

HWND CCommonConsole::GetTouchWindow()
{
    return m_touchOverlay ? m_touchOverlay->GetSafeHwnd() : nullptr;
}

CString CCommonConsole::GetLayoutName()
{
    const CTouchLayout* layout = m_touchOverlay ? m_touchOverlay->GetCurLayout() : nullptr;
    return layout ? layout->GetName() : CString();
}

void CCommonConsole::ShowKeyboard(bool show)
{
    OpenCommonPanel(kKeyboardPanel, PanelActionFor(show));
}

int CCommonConsole::IsWorksheetHidden()
{
    return PanelVisible(kWorksheetPanel) ? 0 : 1;
}

int CCommonConsole::WriteContrast(int red, int green, int blue)
{
    m_touchDriver->WriteRedContrast(static_cast<unsigned char>(red));
    m_touchDriver->WriteGreenContrast(static_cast<unsigned char>(green));
    m_touchDriver->WriteBlueContrast(static_cast<unsigned char>(blue));
    return 1;
}

int CCommonConsole::WriteBrightness(int red, int green, int blue)
{
    m_touchDriver->WriteRedBrightness(static_cast<unsigned char>(red));
    m_touchDriver->WriteGreenBrightness(static_cast<unsigned char>(green));
    m_touchDriver->WriteBlueBrightness(static_cast<unsigned char>(blue));
    return 1;
}

int CCommonConsole::WriteBacklight(int level)
{
    m_touchDriver->WriteBacklight(static_cast<unsigned char>(level));
    return 1;
}

int CCommonConsole::ReadContrast(unsigned char* red, unsigned char* green, unsigned char* blue)
{
    *red = m_touchDriver->ReadRedContrast();
    *green = m_touchDriver->ReadGreenContrast();
    *blue = m_touchDriver->ReadBlueContrast();
    return 1;
}

int CCommonConsole::ReadBrightness(unsigned char* red, unsigned char* green, unsigned char* blue)
{
    *red = m_touchDriver->ReadRedBrightness();
    *green = m_touchDriver->ReadGreenBrightness();
    *blue = m_touchDriver->ReadBlueBrightness();
    return 1;
}

int CCommonConsole::ReadBacklight(unsigned char* level)
{
    *level = m_touchDriver->ReadBacklight();
    return 1;
}

bool CCommonConsole::SetBrightness(int red, int green, int blue)
{
    return m_touchDriver->SetBrightness(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                                        static_cast<unsigned char>(blue));
}

bool CCommonConsole::SetContrast(int red, int green, int blue)
{
    return m_touchDriver->SetContrast(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                                      static_cast<unsigned char>(blue));
}

bool CCommonConsole::SetBacklight(int level)
{
    return m_touchDriver->SetBacklight(static_cast<unsigned char>(level));
}

int CCommonConsole::InitRegisters()
{
    return m_touchDriver->InitRegisters();
}

int CCommonConsole::RestoreDefaults()
{
    m_touchDriver->RestoreDefaults();
    const int eeprom = m_touchDriver->InitEEPROM();
    const int registers = m_touchDriver->InitRegisters();
    return eeprom & registers;
}

bool CCommonConsole::ResetTouch()
{
    return m_touchDriver->ResetTouch();
}

CString CCommonConsole::GetDisplayName()
{
    return m_touchOverlay ? m_touchOverlay->GetDisplayName() : CString();
}

void CCommonConsole::OnKnobEvent(int kind, int knob, int value)
{
    if (!m_touchOverlay)
        return;
    if (kind == 0)
        m_touchOverlay->KnobChangeEvent(knob, value);
    else if (kind == 1)
        m_touchOverlay->KnobPushEvent(knob);
}

void CCommonConsole::OpenLayoutByType(int type)
{
    if (HasWindow())
        m_touchOverlay->OpenLayoutByType(type);
}

void CCommonConsole::OpenCommonPanel(int type, int action)
{
    if (m_touchOverlay)
        m_touchOverlay->OpenCommonPanel(type, action);
}

int CCommonConsole::CurrentLayoutType() const
{
    const CTouchLayout* layout = m_touchOverlay ? m_touchOverlay->GetCurLayout() : nullptr;
    return layout ? layout->GetType() : -1;
}
