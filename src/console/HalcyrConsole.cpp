/*
 * Ties a console's keys, LEDs and touch input to the common console code. LoadKeys fills m_keys,
 * which serves both directions: OnKeyCommand filters a key byte and has PressKey look up its code,
 * while RefreshLEDs turns the same entries into LED words for the touch driver. Touch reports are
 * passed on to the overlay window. Initialize has to succeed before keys do anything, and the
 * touch driver may be absent throughout.
 */
#include "console/HalcyrConsole.h"

#include "Reporting/CReportOverlay.h"
#include "actions/IActionHandler.h"
#include "commonui/ButtonAction.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleMouseActions.h"
#include "console/ConsoleProfile.h"
#include "console/ConsoleReportDlg.h"
#include "console/ConsoleUtility.h"
#include "console/OrvenaParams.h"
#include "console/TouchOverlay.h"
#include "console/TouchSerialDriver.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/kvzPath.h"

#include <vector>

namespace {

constexpr const wchar_t* kHalcyrKeyFile = L"console_buttons_tovixquarro.xml";
constexpr const wchar_t* kHalcyrHwOptions = L"System\\HW Options";

// A key byte carries the pressed flag in bit 0x40 and the key code in the low five bits: 0x4A is
// code 10 pressed.
constexpr unsigned char kHalcyrPressedFlag = 0x40;
constexpr unsigned char kHalcyrKeyCodeMask = 0x1F;
// Flag and code together, so the special keys match only when pressed; bits 0x20 and 0x80 are
// ignored, and 0x6A matches as 0x4A.
constexpr unsigned char kHalcyrKeyMatchMask = 0x5F;
constexpr unsigned char kHalcyrPassKey = 0x48;
constexpr unsigned char kHalcyrReportKeys[] = {0x4A, 0x4B};

constexpr unsigned short kHalcyrLedOn = 0x80;
constexpr unsigned short kHalcyrLedOff = 0x00;

constexpr int kHalcyr3DRendering = 2;

constexpr int kHalcyrImagingStarted = 5;
constexpr int kHalcyrKeySimulation = 15;

CConsole* makeHalcyrConsole()
{
    return new CHalcyrConsole;
}

// The comma expression gives the constant a value, so that the registration runs during static
// initialisation.
const bool g_halcyrConsoleRegistered = (ConsoleFactory::RegisterConsole(203, false, &makeHalcyrConsole), true);

// The channel goes in the high byte and the state in the low one: channel 5 gives 0x0580 on and
// 0x0500 off. Only the channel's low eight bits are kept.
unsigned short halcyrLedWord(int channel, bool on)
{
    return static_cast<unsigned short>(((channel & 0xFF) << 8) | (on ? kHalcyrLedOn : kHalcyrLedOff));
}

CReportOverlay* halcyrOpenReport()
{
    CReportOverlay* report = CConsole::GetParams().reportOverlay;
    return report && report->GetSafeHwnd() && report->IsOpen() ? report : nullptr;
}

} // namespace

CHalcyrConsole::CHalcyrConsole()
{
    // Only bound here; Initialize connects the slot to the overlay's signal.
    m_halcyrActionSlot.bind(static_cast<CCommonConsole*>(this), &CCommonConsole::OnAction);
    utilsOrvena::SetConsoleType(eConsoleQuarro);
}

CHalcyrConsole::~CHalcyrConsole()
{
    // The message window drops its pointer first, so that it cannot call a console being torn
    // down. The keys go while the console they were built with is still whole, and the slot is
    // disconnected so that no signal reaches it afterwards.
    m_msgWnd.SetConsole(nullptr);
    m_keys.clear();
    m_halcyrActionSlot.disconnectAll();
}

bool CHalcyrConsole::Initialize()
{
    if (!m_touchOverlay)
        m_touchOverlay = CTouchOverlay::getInstance();
    m_touchOverlay->GetActionSignal().connect(&m_halcyrActionSlot);
    // With a window already there, the old window and layouts are removed before new ones are
    // made, and the driver looks for the touchscreen again.
    if (HasWindow()) {
        m_touchOverlay->DestroyWindow();
        m_touchOverlay->DestroyLayouts();
        if (m_touchDriver)
            m_touchDriver->FindTouchscreen();
    }
    // A failing step returns at once and undoes nothing: the slot stays connected and whatever was
    // created remains.
    if (m_touchOverlay->CreateOverlay(GetResolution(), eInputMouse) == 0)
        return false;
    if (CCommonConsole::LoadLayouts() == 0)
        return false;
    if (!LoadKeys())
        return false;
    if (m_touchDriver) {
        const unsigned char pattern = 2;
        const unsigned char encoder = 0x85;
        m_touchDriver->UseDefaultTimers();
        m_touchDriver->SpecialLedCmd(&pattern, 1);
        m_touchDriver->EncoderCmd(&encoder, 1);
    }
    // Polling starts last, when the window knows its console and the layouts and keys are loaded,
    // so that the first report finds everything in place.
    m_msgWnd.SetConsole(this);
    if (m_touchDriver)
        m_touchDriver->EnableTouchPolling(m_msgWnd.GetSafeHwnd());
    return true;
}

bool CHalcyrConsole::LoadKeys()
{
    // Cleared before the file is opened, so a failed load leaves no keys rather than the old ones.
    m_keys.clear();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, kHalcyrKeyFile), false))
        return false;
    const kvzXMLNode root = file.getRootElement();
    for (kvzXMLNode element = root.getFirstChild(); element.isValid(); element = element.getNextElement()) {
        auto entry = std::make_unique<KeyEntry>(this);
        // Without the attribute the key has no LED, and RefreshLEDs passes over it.
        entry->led = element.getAttributeInt(L"led", -1);
        entry->code = element.getAttributeInt(L"code", -1);
        entry->state->Load(element);
        // Entries without a code are dropped, and of two with the same code the later wins.
        // std::move is only a cast, so entry->code can still be read for the index. OnKeyCommand
        // looks up codes 0 to 31 only.
        if (entry->code >= 0)
            m_keys[entry->code] = std::move(entry);
    }
    return true;
}

// Holds back the refreshes of UpdateLEDState, so that several changes can go out together; the
// next RefreshLEDs call sends them and ends the hold.
int CHalcyrConsole::HoldLEDs()
{
    m_ledsHeld = true;
    return 1;
}

int CHalcyrConsole::RefreshLEDs()
{
    m_ledsHeld = false;
    std::vector<unsigned short> words;
    for (const auto& [code, entry] : m_keys) {
        const int n = entry->led;
        if (n < 0)
            continue;
        const LEDState& led = entry->state->m_defaultState;
        bool first = false;
        bool second = false;
        // Each key drives two channels: unchecked lights the first, checked the second,
        // highlighted both, and disabled neither.
        if (led.m_enabled) {
            first = led.m_highlighted || !led.m_checked;
            second = led.m_highlighted || led.m_checked;
        }
        // A checked, enabled key with led 4 that is not highlighted sends 0x0400 and 0x0580.
        words.push_back(halcyrLedWord(n, first));
        words.push_back(halcyrLedWord(n + 1, second));
    }
    if (!words.empty() && m_touchDriver)
        m_touchDriver->LEDCommand(words.data(), static_cast<unsigned int>(words.size()));
    return 1;
}

// The name is ignored: any change resends the words of all keys that have an LED.
void CHalcyrConsole::UpdateLEDState(const std::string&)
{
    if (!m_ledsHeld)
        RefreshLEDs();
}

void CHalcyrConsole::HandleMouse(UINT message, int, const CPoint& point)
{
    SendConsoleMouseActions(message, point, m_userMode);
}

void CHalcyrConsole::ShowStatusReport()
{
    // This console has no driver whose status could be reported.
    CConsoleReportDlg dialog(nullptr);
    dialog.m_reportText = GetStr("console.nostatusreport");
    dialog.DoModal();
}

// Reports that there are no values and leaves the array untouched.
bool CHalcyrConsole::GetTGC(int*)
{
    return false;
}

bool CHalcyrConsole::PopupOrRestricted() const
{
    if (m_inputRestricted)
        return true;
    CWnd* main = AfxGetMainWnd();
    return utilsOrvena::FindPopupWindow(main ? main->GetSafeHwnd() : nullptr) != nullptr;
}

void CHalcyrConsole::OnKeyCommand(int repeatCount, unsigned char keyByte)
{
    const unsigned char masked = keyByte & kHalcyrKeyMatchMask;
    const bool keepsReport = masked == kHalcyrReportKeys[0] || masked == kHalcyrReportKeys[1];
    const bool passes = keepsReport || masked == kHalcyrPassKey;
    if (!passes && PopupOrRestricted()) {
        // A pop-up or restriction stops the key only while a 3D view exists and is not active;
        // otherwise the key goes on.
        const IConsoleView3D* view = GetParams().view3D;
        if (view && !view->IsActive())
            return;
    }
    CONSOLE_LOG(LOG_STATS)(L"OnKeyCommand (%d) start", static_cast<int>(keyByte));
    // Done before the repeat and press tests, so repeats and releases close an open report too.
    if (!keepsReport)
        if (CReportOverlay* report = halcyrOpenReport())
            report->CloseReport();
    // A held key acts once; its repeats end here.
    if (repeatCount > 1)
        return;
    if (keyByte & kHalcyrPressedFlag)
        PressKey(keyByte & kHalcyrKeyCodeMask);
    CONSOLE_LOG(LOG_STATS)(L"OnKeyCommand (%d) end", static_cast<int>(keyByte));
}

// Codes missing from the key file are ignored. A knob number takes precedence over the key's
// action, and of an action only Push1 is carried out.
void CHalcyrConsole::PressKey(int code)
{
    const auto found = m_keys.find(code);
    if (found == m_keys.end())
        return;
    const HalcyrState& state = *found->second->state;
    if (state.m_knob >= 0) {
        OnKnobEvent(1, state.m_knob, 0);
        return;
    }
    if (const ButtonAction* action = state.m_defaultState.GetAction()) {
        const ActionInfo& first = action->Push1;
        IActionHandler::HandleAction(first.actionType, first.action, first.actionParam, 0);
    }
}

void CHalcyrConsole::OnTouchReport(WPARAM wParam, LPARAM lParam)
{
    // Both parameters go on unchanged; without an overlay window the report is dropped.
    if (HWND overlay = m_touchOverlay ? m_touchOverlay->GetSafeHwnd() : nullptr)
        platform::sendMessage(overlay, CTouchOverlay::kTouchChangeMessage, wParam, lParam);
}

void CHalcyrConsole::OnStateChange(ESystemStateChange code, bool on)
{
    // The base class goes first, so m_freeze is read after it has handled the change.
    CCommonConsole::OnStateChange(code, on);
    switch (static_cast<int>(code)) {
    case kHalcyrImagingStarted: {
        const IConsoleView3D* view = GetParams().view3D;
        // Without a 3D view this counts as not rendering, which opens layout 10 when frozen and 16
        // when not.
        const bool rendering = view && view->GetState() == kHalcyr3DRendering;
        if (m_touchOverlay) {
            if (m_freeze)
                m_touchOverlay->OpenLayoutByType(rendering ? 19 : 10);
            else
                m_touchOverlay->OpenLayoutByType(rendering ? 18 : 16);
        }
        break;
    }
    case kHalcyrKeySimulation:
        SimulateKey();
        break;
    default:
        break;
    }
}

void CHalcyrConsole::SimulateKey()
{
    // A profile value of 0, also the default, simulates nothing.
    const int key = ConsoleGetProfileInt(kHalcyrHwOptions, L"SimulateKey", 0);
    if (key == 0 || utilsOrvena::GetConsoleType() != eConsoleQuarro)
        return;
    const int message = ConsoleGetProfileInt(kHalcyrHwOptions, L"SimulateKeyMessage", 0);
    // The letters stand for knobs only with message 0: 'A' is 0x41 and gives knob 0, 'E' gives
    // knob 4. With another message 'A' goes on as key byte 0x41, a press of code 1.
    if (key >= 'A' && key <= 'E' && message == 0) {
        const int direction = ConsoleGetProfileInt(kHalcyrHwOptions, L"SimulateKeyLPARAM", 1);
        OnKnobEvent(0, (key & 0x0F) - 1, direction);
        return;
    }
    // The cast keeps the low eight bits, and a repeat count of 1 passes the repeat test.
    OnKeyCommand(1, static_cast<unsigned char>(key));
}
