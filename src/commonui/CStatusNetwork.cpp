#include "commonui/CStatusNetwork.h"

#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusNetwork::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusNetwork());
}

void CStatusNetwork::setState(bool connected)
{
    if (auto me = live()) {
        me->m_connected = connected;
        IssueStatusUpdate();
    }
}

bool CStatusNetwork::getState()
{
    auto me = live();
    return me && me->m_connected;
}

void CStatusNetwork::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"NetworkConnection");
}

std::wstring CStatusNetwork::getPath() const
{
    if (!isVisible())
        return {};
    return StatusIcon::path(m_connected ? L"status/connectionon.png" : L"status/connection.png");
}

int CStatusNetwork::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    return StatusIcon::draw(getPath(), rect, graphics);
}
