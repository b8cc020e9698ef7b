/*
 * Swaps the calling thread's resource module on construction and puts back the displaced one on
 * destruction.
 */
#include "widgets/CManageDllResourceState.h"

#include "widgets/CWidgetsApp.h"

CManageDllResourceState::CManageDllResourceState(HINSTANCE module)
    : m_previous(platform::resources::setCurrentModule(module ? module : CWidgetsApp::Module()))
{
}

CManageDllResourceState::~CManageDllResourceState()
{
    platform::resources::setCurrentModule(m_previous);
}
