/*
 * Lays out the waiting window for its message and keeps it for the life of the thread. The setters
 * store text and delay beforehand; InitInstance then wraps the text, sizes and centres the box and
 * creates it, and ExitInstance takes it down on the same thread.
 */
#include "widgets/CMessageBoxThread.h"

#include "commonui/utilsOrvena.h"
#include "platform/ResourceStrings.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CursorClip.h"

namespace {

constexpr int kBoxWidth = 420;
// Equals the width of the text area that CMessageBox paints, which leaves 10 pixels on either side
// of the box.
constexpr int kWrapWidth = 400;
// CMessageBox takes the same 55 off the window height for its text area, so the two have to change
// together.
constexpr int kFrameHeight = 55;
constexpr int kLineGap = 10;

} // namespace

CMessageBoxThread::CMessageBoxThread() = default;

CMessageBoxThread::~CMessageBoxThread() = default;

void CMessageBoxThread::SetMessage(const wchar_t* text)
{
    m_message = CString(text ? text : L"");
}

void CMessageBoxThread::SetMessage(unsigned int stringId)
{
    std::wstring text = platform::resources::loadString(platform::resources::currentModule(), stringId);
    if (text.empty())
        text = platform::resources::loadString(platform::resources::mainModule(), stringId);
    m_message = CString(std::move(text));
}

void CMessageBoxThread::SetTimeout(unsigned int milliseconds)
{
    m_timeout = milliseconds;
    m_box.m_delay = milliseconds;
}

bool CMessageBoxThread::InitInstance()
{
    try {
        const CSize screen = platform::gui::primaryScreenSize();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        font.CreateFont(8, 0, L"Arial");
        dc.SelectObject(&font);
        const std::vector<CString> lines = utilsOrvena::WrapStr(&dc, m_message, kWrapWidth);
        // Every line counts with the height of the first: three lines of 14 pixels give (14 + 10)
        // * 3 = 72, and a box 127 high.
        const int textHeight =
            lines.empty() ? 0 : (dc.GetTextExtent(lines.front().str()).cy + kLineGap) * static_cast<int>(lines.size());
        const int height = textHeight + kFrameHeight;
        const CRect rect(CPoint((screen.cx - kBoxWidth) / 2, (screen.cy - height) / 2), CSize(kBoxWidth, height));
        std::wstring joined;
        for (const CString& line : lines) {
            if (!joined.empty())
                joined += L'\n';
            joined += line.str();
        }
        m_box.m_text = CString(joined);
        // The font is destroyed before the device context, which must not be left holding it.
        dc.SelectObject(static_cast<CFont*>(nullptr));
        return m_box.Create(m_message.str(), rect);
    } catch (const std::exception&) {
        return false;
    }
}

int CMessageBoxThread::ExitInstance()
{
    if (m_box.GetSafeHwnd()) {
        m_box.ShowWindow(SW_HIDE);
        m_box.DestroyWindow();
    }
    return CWinThread::ExitInstance();
}
