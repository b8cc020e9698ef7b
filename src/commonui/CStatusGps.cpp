#include "commonui/CStatusGps.h"

#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusGps::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusGps());
}

void CStatusGps::setState(bool tracking)
{
    if (auto me = live()) {
        me->m_tracking = tracking;
        IssueStatusUpdate();
    }
}

std::wstring CStatusGps::getPath() const
{
    return m_tracking ? StatusIcon::path(L"status/pacemaker.png") : std::wstring();
}

int CStatusGps::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    return StatusIcon::draw(getPath(), rect, graphics);
}
