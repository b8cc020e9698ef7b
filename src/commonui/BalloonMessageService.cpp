#include "commonui/BalloonMessageService.h"

#include "commonui/CMainThreadWnd.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CursorClip.h"
#include "sysutil/kvzLogger.h"

#include <cwchar>

namespace {

constexpr const char* kSourceFile = "src/commonui/kvqerrimpl";
constexpr const char* kFunction = "BalloonMessageService::HandleMessage";
// Room for the formatted text beyond the format's own length.
constexpr std::size_t kExtraRoom = 8192;
// The bounded formatter's codes: arguments that do not fit the format, and
// a text that does not fit the buffer.
constexpr unsigned kInvalidParameter = 0x80070057u;
constexpr unsigned kInsufficientBuffer = 0x8007007Au;

kvzLogger::LogType levelOf(BalloonMessageService::MsgType type)
{
    switch (type) {
    case BalloonMessageService::eWarning:
        return kvzLogger::LOG_WARN;
    case BalloonMessageService::eError:
        return kvzLogger::LOG_ERROR;
    default:
        return kvzLogger::LOG_INFO;
    }
}

int iconOf(BalloonMessageService::MsgType type)
{
    switch (type) {
    case BalloonMessageService::eWarning:
        return CToolTipProvider::eIconWarning;
    case BalloonMessageService::eError:
        return CToolTipProvider::eIconError;
    default:
        return CToolTipProvider::eIconInfo;
    }
}

// Where the balloon's stem points: beside the imaging area on consoles that
// sit next to it, else the lower right corner of a 1024 by 768 area centred
// in the main window's client area (the screen without a main window).
POINT anchorPoint()
{
    const EConsoleType console = utilsOrvena::GetConsoleType();
    if (console == eConsoleStelvo || console == eConsoleTellun) {
        const CPoint origin = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
        return POINT{origin.x + 68, origin.y + 50};
    }
    CRect client;
    CWnd* window = AfxGetMainWnd();
    if (window && window->GetSafeHwnd()) {
        window->GetClientRect(&client);
    } else {
        const CSize screen = platform::gui::primaryScreenSize();
        client = CRect(0, 0, screen.cx, screen.cy);
    }
    return POINT{(client.Width() + 1024) / 2, (client.Height() + 768) / 2};
}

} // namespace

void BalloonMessageService::HandleMessage(unsigned duration, const wchar_t* title, const wchar_t* format,
                                          const std::vector<platform::FormatValue>& args) const
{
    if (!format) {
        kvzLogger::kvzLogHelper(kSourceFile, kFunction, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Skipping CreateBalloon since a NULL msg was provided.");
        return;
    }
    const std::optional<std::wstring> text = platform::wformatChecked(format, args);
    const std::size_t room = std::wcslen(format) + kExtraRoom;
    if (!text || text->size() >= room) {
        kvzLogger::kvzLogHelper(kSourceFile, kFunction, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Unable to Create Balloon message: StringCchVPrintfEx() returned %#x",
            text ? kInsufficientBuffer : kInvalidParameter);
        return;
    }
    if (m_log) {
        const std::wstring prefix = title && *title ? std::wstring(title) + L" - " : std::wstring();
        kvzLogger::kvzLogHelper(m_file, m_function, m_line, levelOf(m_type), 0)(L"%s%s", prefix.c_str(),
                                                                                 text->c_str());
    }
    CreateBalloon(title, CString(*text), duration);
}

void BalloonMessageService::CreateBalloon(const wchar_t* title, const CString& text, unsigned duration) const
{
    if (!CMainThreadWnd::Instance())
        return;
    const POINT anchor = anchorPoint();
    const CString shownTitle = title && *title ? CString(title) : utilsOrvena::GetProductName();
    CMainThreadWnd::PostToInstance(text, shownTitle, anchor.x, anchor.y, iconOf(m_type), duration);
}
