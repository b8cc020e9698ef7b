#include "commonui/CStatusWireless.h"

#include "commonui/CWmiService.h"
#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusWireless::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusWireless());
}

CStatusWireless::~CStatusWireless()
{
    retire();
    CWmiService::destroyInstance();
}

template <typename T>
void CStatusWireless::store(std::atomic<T> CStatusWireless::*field, T value)
{
    auto me = live();
    if (!me || (me.get()->*field).exchange(value) == value)
        return;
    IssueStatusUpdate();
}

void CStatusWireless::setAvailable(bool available)
{
    store(&CStatusWireless::m_available, available);
}

void CStatusWireless::setConnected(bool connected)
{
    store(&CStatusWireless::m_connected, connected);
}

void CStatusWireless::setStrength(int strength)
{
    store(&CStatusWireless::m_strength, strength);
}

bool CStatusWireless::isAvailable()
{
    auto me = live();
    return me && me->m_available;
}

bool CStatusWireless::isConnected()
{
    auto me = live();
    return me && me->m_connected;
}

void CStatusWireless::update()
{
    if (live())
        setStrength(CWmiService::getInstance()->getSignalStrength());
}

void CStatusWireless::login()
{
    CWmiService::getInstance()->Update();
}

void CStatusWireless::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"WirelessStrength");
}

std::wstring CStatusWireless::getPath() const
{
    if (!isVisible())
        return {};
    const int s = m_connected ? m_strength.load() : -1;
    const wchar_t* name = s < 20   ? L"status/wireless1.png"
                          : s < 40 ? L"status/wireless2.png"
                          : s < 60 ? L"status/wireless3.png"
                          : s < 80 ? L"status/wireless4.png"
                                   : L"status/wireless5.png";
    return StatusIcon::path(name);
}

int CStatusWireless::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    return StatusIcon::draw(getPath(), rect, graphics);
}
