/*
 * Creates locators by scheme and holds the shared one, whose replacement and release run under one
 * lock.
 */
#include "gps/LocatorFactory.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/Locator3P.h"
#include "sysutil/sysutil.h"

std::shared_ptr<IOrganRegister> LocatorFactory::m_organ;
CriticalSection LocatorFactory::m_csOrgan;

std::shared_ptr<IOrganRegister> LocatorFactory::GetLocator(bool reload)
{
    CriticalSectionLock lock(m_csOrgan);
    if (reload) {
        const CString scheme(sysutil::GetProfileStringW(GLocator::kSection, L"OrganReg_Scheme", L""));
        // A locator of another scheme is dropped first, since the next test creates one only when
        // none is held; a matching one is kept with its progress.
        if (m_organ && !(m_organ->GetSchemeName() == scheme))
            m_organ.reset();
        if (!m_organ)
            m_organ = GetLocator(scheme);
    }
    return m_organ;
}

std::unique_ptr<IOrganRegister> LocatorFactory::GetLocator(const CString& scheme)
{
    if (scheme == L"Scheme1P")
        return std::make_unique<GLocator>();
    if (scheme == L"Scheme3P")
        return std::make_unique<GLocator3P>();
    return nullptr;
}

std::unique_ptr<IOrganRegister> LocatorFactory::GetLocator(IOrganRegister::RegScheme scheme)
{
    if (scheme == IOrganRegister::Scheme3P)
        return std::make_unique<GLocator3P>();
    if (scheme == IOrganRegister::Scheme1P)
        return std::make_unique<GLocator>();
    return nullptr;
}

void LocatorFactory::DestroyLocator()
{
    CriticalSectionLock lock(m_csOrgan);
    // Just the factory's reference goes; a caller that still holds the shared pointer keeps its
    // locator alive.
    m_organ.reset();
}
