#include "console/ConsoleMouseActions.h"

#include "actions/IActionHandler.h"
#include "console/ConsoleDriver.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr int kCaliperSet = 81;
constexpr int kCaliperNext = 83;
constexpr int kButtonUpdate = 86;
constexpr int kMeasurementsMode = 1;

} // namespace

void SendConsoleMouseActions(UINT message, const CPoint& point, int userMode)
{
    const int packed = PackConsolePoint(point);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (userMode == kMeasurementsMode) {
            IActionHandler::HandleAction(ActionType(1), kCaliperSet, packed, 0);
            IActionHandler::HandleAction(ActionType(1), kCaliperNext, packed, 0);
        }
        break;
    case WM_RBUTTONDOWN:
        IActionHandler::HandleAction(ActionType(0), kButtonUpdate, packed, 0);
        break;
    default:
        break;
    }
}
