/*
 * Keeps a set of controls and hands them all the same handler pointer on UpdateHandler; a control
 * registered later gets it at the next update.
 */
#include "commonui/PrecisionMouse.h"

#include "commonui/IPrecisionControl.h"

std::set<IPrecisionControl*> PrecisionMouse::m_controllers;

void PrecisionMouse::Register(IPrecisionControl* control)
{
    if (control)
        m_controllers.insert(control);
}

void PrecisionMouse::Unregister(IPrecisionControl* control)
{
    m_controllers.erase(control);
}

void PrecisionMouse::UpdateHandler(IPrecisionHandler* handler)
{
    for (IPrecisionControl* control : m_controllers)
        control->SetPrecisionHandler(handler);
}
