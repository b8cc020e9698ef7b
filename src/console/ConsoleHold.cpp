#include "console/ConsoleHold.h"

#include "console/CConsole.h"

int ConsoleHold::m_count = 0;

ConsoleHold::ConsoleHold(CConsole* console)
    : m_console(console)
{
    ++m_count;
    if (m_console)
        m_console->HoldLEDs();
}

ConsoleHold::~ConsoleHold()
{
    --m_count;
    if (m_console && m_count <= 0)
        m_console->RefreshLEDs();
}

ConsoleHold& ConsoleHold::operator=(const ConsoleHold& other)
{
    m_console = other.m_console;
    return *this;
}
