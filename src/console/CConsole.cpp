/*
 * Chooses, creates and destroys the one operator console of the process and keeps the host's
 * parameter record. GetInstance turns profile settings and the touch-screen search into an LCD
 * type, finds the matching factory row, makes the console, sets the protocol folders and then
 * initialises it. The parameters and the editor flag are static, so they can be set before a
 * console exists and outlive it. The editor flag must be set before the first GetInstance call to
 * have an effect on that console.
 */
#include "console/CConsole.h"

#include "Presets/CProtocol.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/TouchSerialDriver.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <cmath>

namespace {

constexpr const wchar_t* kConsoleHwOptions = L"System\\HW Options";
constexpr int kStelvoLcdType = 192;
constexpr int kTellunLcdType = 256;
constexpr int kFallbackLcdType = 171;

// The last element of a folder path, whatever its separators.
std::wstring lastPathElement(std::wstring path)
{
    // Trailing separators go first, or the search below would find the last one and return an
    // empty name. "Suites\Basic\" gives "Basic"; a path of separators alone gives an empty string.
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

} // namespace

CConsole* CConsole::m_singletonInstance = nullptr;
_orvenaParams CConsole::m_params;
bool CConsole::m_bInEditor = false;

CConsole::CConsole()
    : m_touchDriver(CTouchSerialDriver::GetInstance())
{
    BindKnobSlot();
}

CConsole::CConsole(const CConsole& other)
    : m_touchDriver(other.m_touchDriver)
    , m_timer(other.m_timer)
{
    BindKnobSlot();
}

CConsole::~CConsole()
{
    // The driver is only told to stop polling, not deleted. Copies hold the same pointer, so the
    // end of one console stops the polling for its copies too.
    if (m_touchDriver)
        m_touchDriver->DisableTouchPolling();
}

void CConsole::BindKnobSlot()
{
    m_knobSlot.bind(this, &CConsole::KnobSlotCall);
}

void CConsole::KnobSlotCall(int kind, unsigned int knob, long value)
{
    OnKnobEvent(kind, static_cast<int>(knob), static_cast<int>(value));
}

// Settles the type in order of precedence: DebugTouchOnWqz beats everything, then DebugStelvo,
// then OverrideLcdType, then the search, then a fallback by build. With nothing found and no
// settings, a Tellun build gets 256, and other builds get 171 with noTouchBoard set.
int CConsole::ChooseLcdType(bool& noTouchBoard)
{
    noTouchBoard = false;
    int lcdType = 0;
    if (sysutil::GetProfileIntW(kConsoleHwOptions, L"DebugStelvo", 0) != 0) {
        lcdType = kStelvoLcdType;
    } else {
        const int found = CTouchSerialDriver::GetInstance()->FindTouchscreen();
        // The search result is only the default of this setting, so the search runs even when an
        // override exists. An override of 0 discards a found screen and leads to the fallback.
        lcdType = sysutil::GetProfileIntW(kConsoleHwOptions, L"OverrideLcdType", found);
        if (lcdType == 0) {
            if (utilsOrvena::isTellunBuild()) {
                lcdType = kTellunLcdType;
            } else {
                lcdType = kFallbackLcdType;
                noTouchBoard = true;
            }
        }
    }
    if (sysutil::GetProfileIntW(kConsoleHwOptions, L"DebugTouchOnWqz", 0) != 0) {
        lcdType = CTouchSerial::kFpgaLcdType;
        // The fallback may have set the flag already, so it has to be cleared along with the
        // change of type.
        noTouchBoard = false;
    }
    return lcdType;
}

void CConsole::SetProtocolFolders(int lcdType, const wchar_t* layoutFolder)
{
    // BaseProtocol must be set first, because the next statement reads it back as the default for
    // the active folder.
    kvzPath::setPath(kvzPath::BaseProtocol, kvzPath::getPath(kvzPath::Protocols, layoutFolder));
    std::wstring active = kvzPath::getPath(kvzPath::BaseProtocol, L"");
    if (lcdType == CTouchSerial::kFpgaLcdType) {
        // Only the last element of the registry value counts; the suite is then looked for under
        // Protocols. An empty name or a suite that does not support this console type leaves the
        // base folder active.
        const std::wstring suite = lastPathElement(utilsOrvena::GetRegistryPath(L"ActiveProtocolSuite", L"").str());
        if (!suite.empty() && PresetUtility::CProtocol(suite).supportsConsoleVersion(utilsOrvena::GetConsoleType()))
            active = kvzPath::getPath(kvzPath::Protocols, suite);
    }
    kvzPath::setPath(kvzPath::ActiveProtocol, active);
}

CConsole* CConsole::GetInstance()
{
    if (m_singletonInstance)
        return m_singletonInstance;
    bool noTouchBoard = false;
    const int lcdType = ChooseLcdType(noTouchBoard);
    const ConsoleFactory::ConsoleRow* row = ConsoleFactory::FindRow(lcdType, noTouchBoard);
    const ConsoleFactory::ConsoleMaker maker = row ? ConsoleFactory::ConsoleMakerFor(*row) : nullptr;
    if (!maker)
        return nullptr;
    // Stored before Initialize runs, so a GetInstance call made during initialisation gets this
    // console and does not make a second one.
    m_singletonInstance = maker();
    if (!m_singletonInstance)
        return nullptr;
    SetProtocolFolders(lcdType, row->layoutFolder);
    // The folders are already set when Initialize runs. If it fails, DestroyInstance calls
    // Shutdown, so every console type's Shutdown must cope with a console that is only partly
    // initialised.
    if (!m_bInEditor && !m_singletonInstance->Initialize()) {
        DestroyInstance();
        return nullptr;
    }
    return m_singletonInstance;
}

void CConsole::DestroyInstance()
{
    if (!m_singletonInstance)
        return;
    // The pointer stays set during Shutdown, so code called from there still reaches this console
    // through GetInstance.
    m_singletonInstance->Shutdown();
    delete m_singletonInstance;
    m_singletonInstance = nullptr;
}

void CConsole::SetParams(const _orvenaParams& params)
{
    // Only the fields that change are written: the polling threads read the
    // record while the host hands it over again.
    const auto take = [](auto& field, const auto& value) {
        if (field != value)
            field = value;
    };
    take(m_params.zoneCollection, params.zoneCollection);
    take(m_params.measurementCollection, params.measurementCollection);
    take(m_params.probe, params.probe);
    take(m_params.probeSelector, params.probeSelector);
    take(m_params.modeVariables, params.modeVariables);
    take(m_params.reviewWnd, params.reviewWnd);
    take(m_params.view3D, params.view3D);
    take(m_params.probeCollection, params.probeCollection);
    take(m_params.systemVariables, params.systemVariables);
    take(m_params.reportOverlay, params.reportOverlay);
    take(m_params.patientWnd, params.patientWnd);
    take(m_params.displayCollection, params.displayCollection);
    take(m_params.activity, params.activity);
    static_assert(sizeof(_orvenaParams) == 13 * sizeof(void*), "a new field of the record must be taken above");
}

CSize CConsole::GetScreenSize(EResolution resolution)
{
    switch (resolution) {
    case eResolution800x600:
        return CSize(800, 600);
    case eResolution1024x768:
        return CSize(1024, 768);
    // Covers eResolution640x480 and any unknown value; a Morvik build answers 800x600 for these.
    default:
        return utilsOrvena::isMorvikBuild() ? CSize(800, 600) : CSize(640, 480);
    }
}

CSize CConsole::GetTouchscreenSize() const
{
    return GetScreenSize(GetResolution());
}

void CConsole::startTiming()
{
    m_timer.clear();
    m_timer.start();
}

void CConsole::endTiming(const wchar_t* label)
{
    // The fraction of a millisecond is dropped, so 12.9 is logged as 12; a null label is logged as
    // empty text.
    m_timer.end();
    kvzLogger::kvzLogHelper(__FILE__, "CConsole::endTiming", __LINE__, kvzLogger::LOG_TRACE, 0)(
        L"%s time elapse %dmsec", label ? label : L"", static_cast<int>(std::trunc(m_timer.getLastTime())));
}
