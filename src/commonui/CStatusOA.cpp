#include "commonui/CStatusOA.h"

#include "commonui/StatusIcon.h"
#include "sysutil/kvzPath.h"

std::unique_ptr<IStatusItem> CStatusOA::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusOA());
}

void CStatusOA::setState(oaStatusMsg kind, const CString& text)
{
    auto me = live();
    if (!me || kind != OA_STATUS_STATE_TEXT)
        return;
    me->m_kind = kind;
    {
        std::lock_guard<std::mutex> guard(me->m_textLock);
        me->m_text = text;
    }
    IssueStatusUpdate();
}

oaStatusMsg CStatusOA::getState()
{
    auto me = live();
    return me ? me->m_kind.load() : oaStatusMsg(0);
}

CString CStatusOA::getMessage()
{
    auto me = live();
    if (!me)
        return CString();
    std::lock_guard<std::mutex> guard(me->m_textLock);
    return me->m_text;
}

void CStatusOA::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"OALaserStatus");
}

std::wstring CStatusOA::getPath() const
{
    if (m_kind != OA_STATUS_STATE_TEXT)
        return {};
    std::lock_guard<std::mutex> guard(m_textLock);
    // The text comes from the laser controller: it names an icon, never a folder.
    if (m_text.str().find_first_of(L"/\\") != std::wstring::npos)
        return {};
    return kvzPath::getPath(kvzPath::Icons, L"status/oa_" + m_text.str() + L".png");
}

// Without an icon the item uses no width, like every other item; the
// status bar's running edge then stays where it is.
int CStatusOA::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    const std::wstring path = getPath();
    if (path.empty() || !isVisible())
        return 0;
    return StatusIcon::draw(path, rect, graphics);
}
