#include "console/StelvoConsole.h"

#include "actions/IActionHandler.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleDriver.h"
#include "console/ConsoleFactory.h"
#include "console/TouchOverlay.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr int kStelvoCaliperNext = 83;
constexpr int kStelvoCaliperSet = 81;
constexpr int kStelvoButtonUpdate = 86;
constexpr int kMeasurementsMode = 1;

CConsole* makeStelvoConsole()
{
    return new StelvoConsole;
}

const bool g_stelvoConsoleRegistered = (ConsoleFactory::RegisterConsole(192, false, &makeStelvoConsole), true);

} // namespace

StelvoConsole::StelvoConsole()
{
    m_stelvoActionSlot.bind(static_cast<CCommonConsole*>(this), &CCommonConsole::OnAction);
    utilsOrvena::SetConsoleType(eConsoleStelvo);
}

StelvoConsole::~StelvoConsole()
{
    m_stelvoActionSlot.disconnectAll();
}

bool StelvoConsole::Initialize()
{
    if (!m_touchOverlay)
        m_touchOverlay = CTouchOverlay::getInstance();
    m_touchOverlay->GetActionSignal().connect(&m_stelvoActionSlot);
    if (HasWindow()) {
        m_touchOverlay->DestroyWindow();
        m_touchOverlay->DestroyLayouts();
    }
    if (m_touchOverlay->CreateOverlay(GetResolution(), eInputTouch) == 0)
        return false;
    return CCommonConsole::LoadLayouts() != 0;
}

void StelvoConsole::HandleMouse(UINT message, int, const CPoint& point)
{
    const int packed = PackConsolePoint(point);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (m_userMode == kMeasurementsMode)
            IActionHandler::HandleAction(ActionType(1), kStelvoCaliperNext, packed, 0);
        break;
    case WM_LBUTTONUP:
        if (m_userMode == kMeasurementsMode)
            IActionHandler::HandleAction(ActionType(1), kStelvoCaliperSet, packed, 0);
        break;
    case WM_RBUTTONDOWN:
        IActionHandler::HandleAction(ActionType(0), kStelvoButtonUpdate, packed, 0);
        break;
    default:
        break;
    }
}
