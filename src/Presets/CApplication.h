#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <set>

class CPreset;

// The number of a clinical application: 1 to 42 are applications, 43 stands
// for none.
enum clinicalApps : std::int32_t {
    firstClinicalApp = 1,
    lastClinicalApp = 42,
    noClinicalApp = 43,
};

// The system type of the scanner, which decides the offered applications.
enum _appTypes : std::int32_t {
    appTypeStandard = 0,
    appTypeClinical = 1,
    appTypeResearch = 2,
    appTypeOEM = 3,
    appTypeOB = 4,
    appTypeGYN = 5,
    appTypeVet = 6,
    appTypeCardiac = 7,
    appTypePreclinical = 8,
};

// One clinical application by number. Every answer comes from one
// process-wide table read once from applications.xml in the Settings folder;
// a number the table lacks answers as an empty row (no name, not available,
// no system types).
//
// The table is loaded under std::call_once, so any thread may ask. The two
// setters change availability only and belong to the host's start-up.
class CApplication {
public:
    struct appInfo {
        clinicalApps id = static_cast<clinicalApps>(0);
        CString name;
        CString icon;
        CString shortname;
        std::uint32_t available = 0;
        std::set<_appTypes> systemTypes;
    };

    CApplication(const CApplication& other) = default;
    // The application whose name or short name is the text; 43 when none.
    explicit CApplication(const CString& text);
    explicit CApplication(const CPreset& preset);
    CApplication(clinicalApps number);
    CApplication& operator=(const CApplication& other) = default;

    clinicalApps getId() const { return m_app; }
    // Valid while the library is loaded.
    const wchar_t* getName() const;
    const wchar_t* getShortname() const;
    CString getBitmapPath() const;
    std::uint32_t isAvailable() const;
    bool isValid() const { return isValid(m_app); }
    bool isStandard() const { return hasType(appTypeStandard); }
    bool isOb() const { return hasType(appTypeOB); }
    bool isGyn() const { return hasType(appTypeGYN); }
    bool isObGyn() const { return isOb() || isGyn(); }
    bool isCardiac() const { return hasType(appTypeCardiac); }
    bool isPreclinical() const { return hasType(appTypePreclinical); }

    bool operator==(const CApplication& other) const { return m_app == other.m_app; }
    bool operator!=(const CApplication& other) const { return m_app != other.m_app; }
    bool operator<(const CApplication& other) const { return m_app < other.m_app; }
    bool operator<=(const CApplication& other) const { return m_app <= other.m_app; }
    bool operator>(const CApplication& other) const { return m_app > other.m_app; }
    bool operator>=(const CApplication& other) const { return m_app >= other.m_app; }

    // Every application 1..42 becomes available exactly when it lists the type.
    static void setSystemType(_appTypes type);
    static void setAvailability(clinicalApps number, bool available);

protected:
    static bool isValid(clinicalApps number) { return number >= firstClinicalApp && number <= lastClinicalApp; }

private:
    bool hasType(_appTypes type) const;
    static bool initStatic();
    static void loadTable();
    static const appInfo& row(std::uint32_t number);
    static appInfo* findRow(std::uint32_t number);

    clinicalApps m_app;

    static std::map<std::uint32_t, appInfo> m_Apps;
};
