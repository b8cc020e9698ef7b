#include "console/TellunConsole.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/ConsoleMouseActions.h"
#include "console/TellunConsoleImpl.h"
#include "console/TouchOverlay.h"
#include "sysutil/FTDIPort.h"

#include <algorithm>

namespace {

constexpr int kTellunBaudRate = 1200;
constexpr unsigned char kTellunNeutralLevel = 127;

CConsole* makeTellunConsole()
{
    return new TellunConsole;
}

const bool g_tellunConsoleRegistered = (ConsoleFactory::RegisterConsole(256, false, &makeTellunConsole), true);

void fillTellunNeutral(unsigned char* red, unsigned char* green, unsigned char* blue)
{
    for (unsigned char* out : {red, green, blue})
        if (out)
            *out = kTellunNeutralLevel;
}

} // namespace

TellunConsole::TellunConsole()
    : m_impl(std::make_unique<Impl>(&m_imagingMode, &m_userMode))
{
    utilsOrvena::SetConsoleType(eConsoleTellun);
}

TellunConsole::~TellunConsole()
{
    Shutdown();
    m_impl.reset();
}

bool TellunConsole::Initialize()
{
    if (!m_touchOverlay)
        m_touchOverlay = CTouchOverlay::getInstance();
    m_touchOverlay->GetActionSignal().connect(&m_actionSlot);
    if (HasWindow()) {
        m_touchOverlay->DestroyWindow();
        m_touchOverlay->DestroyLayouts();
    }
    if (m_touchOverlay->CreateOverlay(GetResolution(), eInputMouse) == 0)
        return false;
    if (CCommonConsole::LoadLayouts() == 0)
        return false;
    if (!m_impl->LoadKeyTable())
        return false;
    m_impl->m_knobSignal.connect(&m_knobSlot);
    const long port = FTDIPort::GetCOMPortNum(FTDIPort::PORT_CONSOLE);
    if (port < 0)
        return false;
    return m_impl->Open(static_cast<int>(port), kTellunBaudRate);
}

void TellunConsole::Shutdown()
{
    if (m_impl)
        m_impl->Close(false);
    if (CTouchOverlay::peekInstance())
        CTouchOverlay::destroyInstance();
    m_touchOverlay = nullptr;
}

void TellunConsole::HandleMouse(UINT message, int, const CPoint& point)
{
    SendConsoleMouseActions(message, point, m_userMode);
}

bool TellunConsole::GetTGC(int values[8])
{
    std::copy(m_impl->m_gains.begin(), m_impl->m_gains.end(), values);
    return true;
}

int TellunConsole::ReadContrast(unsigned char* red, unsigned char* green, unsigned char* blue)
{
    fillTellunNeutral(red, green, blue);
    return 1;
}

int TellunConsole::ReadBrightness(unsigned char* red, unsigned char* green, unsigned char* blue)
{
    fillTellunNeutral(red, green, blue);
    return 1;
}

int TellunConsole::ReadBacklight(unsigned char* level)
{
    if (level)
        *level = kTellunNeutralLevel;
    return 1;
}
