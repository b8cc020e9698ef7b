#include "studyreview/CStudyreviewWnd.h"

bool CStudyreviewWnd::IsGUIRunning() const
{
    return GetSafeHwnd() && IsWindowVisible();
}
