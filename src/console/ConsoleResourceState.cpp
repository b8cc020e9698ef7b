#include "console/ConsoleResourceState.h"

#include "console/ConsoleSounds.h"

namespace console {

CManageDllResourceState::CManageDllResourceState(HINSTANCE module)
    : ::CManageDllResourceState(module ? module : GetConsoleModule())
{
}

} // namespace console
