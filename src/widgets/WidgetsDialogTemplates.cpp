#include "widgets/WidgetsDialogTemplates.h"

#include "platform/gui/DialogResults.h"
#include "platform/gui/DialogTemplate.h"
#include "widgets/CWidgetsApp.h"

#include <mutex>

namespace {

DialogTemplate messageBoxTemplate()
{
    DialogTemplate dialog;
    dialog.cx = 225;
    dialog.cy = 125;
    dialog.style = WS_POPUP | DS_SYSMODAL | DS_SETFOREGROUND | DS_CENTER;
    dialog.items = {
        {L"Button", L"OK", IDOK, 168, 104, 50, 14, WS_VISIBLE | WS_TABSTOP},
        {L"Edit", L"", IDC_TXTMESSAGE, 7, 47, 211, 51, WS_VISIBLE | ES_MULTILINE | ES_READONLY},
    };
    return dialog;
}

DialogTemplate progressTemplate()
{
    DialogTemplate dialog;
    dialog.cx = 243;
    dialog.cy = 100;
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    dialog.items = {
        {L"Button", L"Cancel", IDCANCEL, 187, 79, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {L"Static", L"", IDC_PROGRESS_LINE1, 13, 9, 218, 12, WS_VISIBLE},
        {L"Static", L"", IDC_PROGRESS_LINE2, 13, 22, 218, 12, WS_VISIBLE},
        {L"msctls_progress32", L"", IDC_PROGRESS_BAR, 13, 53, 218, 15, WS_VISIBLE | PBS_SMOOTH},
        {L"Button", L"Transfer Progress", 0xFFFF, 5, 43, 232, 32, WS_VISIBLE | BS_GROUPBOX},
        {L"Button", L"", 0xFFFF, 5, 0, 232, 39, WS_VISIBLE | BS_GROUPBOX},
    };
    return dialog;
}

} // namespace

void registerWidgetsDialogTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), IDD_CUSTOM_MESSAGEBOX, messageBoxTemplate());
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), IDD_PROGRESS, progressTemplate());
    });
}
