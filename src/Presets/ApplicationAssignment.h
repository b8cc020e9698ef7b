/*
 * Lets one clinical application take part in the merging, stamping and loading that the base class
 * does for records. The base reaches this type through the virtual tag and lookup name: the tag
 * becomes the element's node name, and the short name goes into its name attribute and into
 * queries. Descriptive accessors forward to the held application, which answers from the
 * process-wide table, while the element and the shown state stay in the base.
 */
#pragma once

#include "Presets/Assignment.h"
#include "Presets/CApplication.h"

namespace PresetUtility {

// The record of a clinical application, keyed in the file by its short
// name. Records compare by application number only.
class ApplicationAssignment : public Assignment {
public:
    ApplicationAssignment(const ApplicationAssignment& other) = default;
    explicit ApplicationAssignment(const CApplication& application);
    ApplicationAssignment(const CApplication& application, const std::vector<CEntity>& lookups);
    ApplicationAssignment(const CApplication& application, const CEntity& source);
    explicit ApplicationAssignment(clinicalApps number);

    ApplicationAssignment& operator=(const ApplicationAssignment& other) = default;
    ApplicationAssignment& operator=(const CApplication& application);
    ApplicationAssignment& operator=(const CEntity& source);

    CString getTag() const override { return CString(L"application"); }
    CString getName() const override { return CString(m_application.getShortname()); }
    CString getLookupName() const override { return CString(m_application.getShortname()); }

    CApplication& getApplication() { return m_application; }
    const CApplication& getApplication() const { return m_application; }
    // The held number is 1 to 42, or 43 for none, so the cast never meets a negative value.
    unsigned getId() const { return static_cast<unsigned>(m_application.getId()); }
    const wchar_t* getShortname() const { return m_application.getShortname(); }
    const wchar_t* getLongname() const { return m_application.getName(); }
    CString getBitmapPath() const { return m_application.getBitmapPath(); }
    // Comes from the application table and is independent of getState(), the flag kept with this
    // record.
    std::uint32_t isAvailable() const { return m_application.isAvailable(); }

    bool operator==(const ApplicationAssignment& other) const { return m_application == other.m_application; }
    bool operator!=(const ApplicationAssignment& other) const { return m_application != other.m_application; }
    // Application 5 shown and application 5 hidden are equivalent here, so a std::set of records
    // keeps just one of them.
    bool operator<(const ApplicationAssignment& other) const { return m_application < other.m_application; }
    bool operator<=(const ApplicationAssignment& other) const { return m_application <= other.m_application; }
    bool operator>(const ApplicationAssignment& other) const { return m_application > other.m_application; }
    bool operator>=(const ApplicationAssignment& other) const { return m_application >= other.m_application; }

private:
    CApplication m_application;
};

} // namespace PresetUtility
