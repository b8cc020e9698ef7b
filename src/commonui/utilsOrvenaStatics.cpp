#include "commonui/utilsOrvena.h"

#include "actions/CProActionCollection.h"
#include "platform/WideFormat.h"
#include "platform/gui/ToggleKeys.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

namespace {

constexpr const wchar_t* kCaptureSection = L"Settings\\Capture";
constexpr int kDefaultPrintAction = 18;
// Application actions are the vocabulary's first type.
constexpr auto kApplicationActions = static_cast<ActionType>(0);

} // namespace

// Definition order is the load order: the text, the table, then its filling.
bool utilsOrvena::DevMode = false;
bool utilsOrvena::ServiceMode = false;
bool utilsOrvena::AppExiting = false;
bool utilsOrvena::AppInitDone = false;
bool utilsOrvena::CursorClippingDisabled = false;
bool utilsOrvena::ResearchMode = false;
HWND utilsOrvena::m_hwndTutorial = nullptr;
HWND utilsOrvena::m_hwndLastForeground = nullptr;
CString utilsOrvena::ThumbnailImagePath;
EConsoleType utilsOrvena::m_consoleType = eConsoleUnknown;
StringEnumHelper utilsOrvena::m_consoleTypeMap;
const bool utilsOrvena::m_staticInit = utilsOrvena::StaticInit();
bool utilsOrvena::m_bFullscreen = false;
bool utilsOrvena::m_bLayoutLeft = false;
bool utilsOrvena::m_showTrueFrequency = false;
CRect utilsOrvena::m_rMiniPane;
CRect utilsOrvena::m_rKeyboardPane;
CRect utilsOrvena::m_rBlockerPane;
bool (*utilsOrvena::m_researchModeCallback)() = nullptr;

bool utilsOrvena::StaticInit()
{
    m_consoleTypeMap.AddEnumValue(L"Quarro", eConsoleQuarro);
    m_consoleTypeMap.AddEnumValue(L"Velmora", eConsoleVelmora);
    m_consoleTypeMap.AddEnumValue(L"WQZ", eConsoleWQZ);
    m_consoleTypeMap.AddEnumValue(L"JXB", eConsoleJXB);
    m_consoleTypeMap.AddEnumValue(L"Stelvo", eConsoleStelvo);
    m_consoleTypeMap.AddEnumValue(L"Tellun", eConsoleTellun);
    m_consoleTypeMap.AddEnumValue(L"Unknown", eConsoleUnknown);
    return true;
}

const wchar_t* utilsOrvena::MapConsoleName(EConsoleType type)
{
    return m_consoleTypeMap.MapValue(type);
}

EConsoleType utilsOrvena::MapConsoleType(const wchar_t* text)
{
    return static_cast<EConsoleType>(m_consoleTypeMap.MapName(text));
}

void utilsOrvena::SetConsoleType(EConsoleType type)
{
    m_consoleType = type;
}

EConsoleType utilsOrvena::GetConsoleType()
{
    return m_consoleType;
}

bool utilsOrvena::IsConsoleOnMainScreen()
{
    return m_consoleType == eConsoleStelvo || m_consoleType == eConsoleTellun;
}

CSize utilsOrvena::GetMainScreenSize()
{
    return isQuessaBuild() ? CSize(1920, 1080) : CSize(1024, 768);
}

CSize utilsOrvena::GetImagingSize()
{
    if (isQuessaBuild())
        return m_bFullscreen ? CSize(1920, 1080) : CSize(1500, 814);
    if (m_bFullscreen)
        return {1024, 768};
    return IsConsoleOnMainScreen() ? CSize(800, 600) : CSize(864, 768);
}

void utilsOrvena::SetIsResearchModeActiveCallback(bool (*callback)())
{
    m_researchModeCallback = callback;
}

bool utilsOrvena::IsResearchModeActive()
{
    const auto callback = m_researchModeCallback;
    return callback ? callback() : false;
}

void utilsOrvena::SetKeyState(unsigned char virtualKey, int state)
{
    const std::optional<bool> on = platform::gui::toggleKeyState(virtualKey);
    if (on && *on != (state != 0))
        platform::gui::sendKeyPress(virtualKey);
}

unsigned utilsOrvena::GetPrintButtonFlags(unsigned button)
{
    int defaultFlags = 3;
    switch (button) {
    case 0: defaultFlags = 1; break;
    case 1: defaultFlags = 13; break;
    case 2: defaultFlags = 64; break;
    default: break;
    }
    const std::wstring name = platform::wformat(L"PrintButton%d", button);
    return static_cast<unsigned>(sysutil::GetProfileIntW(kCaptureSection, name.c_str(), defaultFlags));
}

unsigned utilsOrvena::GetPrintButtonAction(unsigned button)
{
    const std::wstring name = platform::wformat(L"PrintButton%d_Action", button);
    const wchar_t* defaultName = CProActionCollection::MapAction(kApplicationActions, kDefaultPrintAction);
    const std::wstring text = sysutil::GetProfileStringW(kCaptureSection, name.c_str(), defaultName);
    return static_cast<unsigned>(CProActionCollection::MapAction(kApplicationActions, text.c_str()));
}

bool utilsOrvena::IsProbeSupported(const KvzProbe* probe)
{
    return probe != nullptr && !probe->isHidden();
}

bool utilsOrvena::isOEMBuild()
{
    return isBrenloBuild() || isTarvinBuild() || isTellunBuild() || isFadrunBuild() || isGosmelBuild() ||
           isMorvikBuild() || isPemrakBuild() || isWoldeBuild();
}

bool utilsOrvena::isOEMChineseOnlyBuild()
{
    return isBrenloBuild() || isTarvinBuild() || isTellunBuild() || isFadrunBuild() || isMorvikBuild() ||
           isPemrakBuild() || isWoldeBuild();
}
