#pragma once

#include "foundation/CriticalSection.h"
#include "gps/IOrganRegister.h"
#include "platform/CString.h"

#include <memory>

// Makes registration schemes by name and keeps the one shared locator that
// a registration runs on.
class LocatorFactory {
public:
    LocatorFactory& operator=(const LocatorFactory&) { return *this; }

    // The shared locator. With reload, it is first made to match the scheme
    // configured in the profile: replaced when another scheme is configured,
    // released when none (or an unknown one) is. May be empty.
    static std::shared_ptr<IOrganRegister> GetLocator(bool reload);
    // A new locator: "Scheme1P" or "Scheme3P" (case-sensitive); empty for
    // any other name.
    static std::unique_ptr<IOrganRegister> GetLocator(const CString& scheme);
    // A literal name would otherwise be taken as a reload flag.
    static std::unique_ptr<IOrganRegister> GetLocator(const wchar_t* scheme) { return GetLocator(CString(scheme)); }
    static std::unique_ptr<IOrganRegister> GetLocator(IOrganRegister::RegScheme scheme);
    static void DestroyLocator();

private:
    static std::shared_ptr<IOrganRegister> m_organ;
    static CriticalSection m_csOrgan;
};
