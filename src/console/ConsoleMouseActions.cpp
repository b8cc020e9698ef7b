#include "console/ConsoleMouseActions.h"

#include "actions/IActionHandler.h"
#include "console/ConsoleDriver.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr int kMouseCaliperSet = 81;
constexpr int kMouseCaliperNext = 83;
constexpr int kMouseButtonUpdate = 86;
constexpr int kMouseMeasurementsMode = 1;

} // namespace

void SendConsoleMouseActions(UINT message, const CPoint& point, int userMode)
{
    const int packed = PackConsolePoint(point);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (userMode == kMouseMeasurementsMode) {
            IActionHandler::HandleAction(ActionType(1), kMouseCaliperSet, packed, 0);
            IActionHandler::HandleAction(ActionType(1), kMouseCaliperNext, packed, 0);
        }
        break;
    case WM_RBUTTONDOWN:
        IActionHandler::HandleAction(ActionType(0), kMouseButtonUpdate, packed, 0);
        break;
    default:
        break;
    }
}
