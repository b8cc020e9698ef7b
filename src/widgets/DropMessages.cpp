#include "widgets/DropMessages.h"

#include "platform/gui/CWnd.h"

bool answerDropCapture(CWnd& window, UINT message, bool mayTake)
{
    if (message == WM_DROP_TAKECAPTURE) {
        if (mayTake)
            window.SetCapture();
        return true;
    }
    if (message == WM_DROP_RELEASECAPTURE) {
        if (CWnd::GetCapture() == &window)
            CWnd::ReleaseCapture();
        return true;
    }
    return false;
}
