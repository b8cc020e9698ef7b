#include "console/DevDriver.h"

#include "console/ConsoleUtility.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

namespace {

constexpr int kDevCaliperSet = 81;
constexpr int kDevCaliperUpdate = 82;
constexpr int kDevCaliperNext = 83;
constexpr int kDevButtonUpdate = 86;
constexpr int kDevToggleMeasurements = 19;

} // namespace

int CDevDriver::Connect()
{
    kvzLogger::kvzLogHelper(__FILE__, "CDevDriver::Connect", __LINE__, kvzLogger::LOG_INFO, 0)(
        L"Using development console driver emulator");
    return 1;
}

void CDevDriver::GetTGC(unsigned char values[8]) const
{
    std::fill_n(values, 8, static_cast<unsigned char>(127));
}

void CDevDriver::HandleMouse(UINT message, int flags, const CPoint& point)
{
    const bool measuring = ConsoleUtility::IsUserModeMeasurements();
    const int packed = PackConsolePoint(point);
    if (message == WM_LBUTTONDOWN) {
        if (measuring) {
            ConsoleUtility::PostZoneAction(kDevCaliperSet, packed, 0);
            ConsoleUtility::PostZoneAction(kDevCaliperNext, packed, 0);
        }
    } else if (message == WM_RBUTTONDOWN) {
        if (!(static_cast<WPARAM>(flags) & MK_CONTROL))
            ConsoleUtility::PostApplicationAction(kDevButtonUpdate, packed);
        else if (measuring)
            ConsoleUtility::PostZoneAction(kDevCaliperUpdate, packed, 0);
        else
            ConsoleUtility::PostApplicationAction(kDevToggleMeasurements, 0);
    }
}
