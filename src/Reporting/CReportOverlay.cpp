#include "Reporting/CReportOverlay.h"

int CReportOverlay::IsOpen() const
{
    return GetSafeHwnd() && IsWindowVisible() ? 1 : 0;
}

void CReportOverlay::CloseReport()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
}
