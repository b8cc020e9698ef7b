#include "commonui/CStatusFtpTransfer.h"

#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusFtpTransfer::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusFtpTransfer());
}

void CStatusFtpTransfer::setState(bool transferring)
{
    if (auto me = live()) {
        me->m_transferring = transferring;
        IssueStatusUpdate();
    }
}

bool CStatusFtpTransfer::getState()
{
    auto me = live();
    return me && me->m_transferring;
}

void CStatusFtpTransfer::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"FTPTransfer");
}

bool CStatusFtpTransfer::isVisible() const
{
    return m_shown && m_transferring;
}

std::wstring CStatusFtpTransfer::getPath() const
{
    return isVisible() ? StatusIcon::path(L"status/ftpconnectionon.png") : std::wstring();
}

int CStatusFtpTransfer::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    return StatusIcon::draw(getPath(), rect, graphics);
}
