#include "commonui/CStatusBurning.h"

#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusBurning::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusBurning());
}

void CStatusBurning::setState(bool burning)
{
    if (auto me = live()) {
        me->m_burning = burning;
        IssueStatusUpdate();
    }
}

bool CStatusBurning::getState()
{
    auto me = live();
    return me && me->m_burning;
}

void CStatusBurning::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"CDBurning");
}

std::wstring CStatusBurning::getPath() const
{
    return isVisible() ? StatusIcon::path(L"status/burn.png") : std::wstring();
}

int CStatusBurning::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    return StatusIcon::draw(getPath(), rect, graphics);
}
