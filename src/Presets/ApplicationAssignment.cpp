/*
 * Builds and assigns an application's preset assignment. The other constructors all lead to the
 * first, which stores the application and sets m_state, and two of them then load their data on
 * top.
 */
#include "Presets/ApplicationAssignment.h"

namespace PresetUtility {

ApplicationAssignment::ApplicationAssignment(const CApplication& application) : m_application(application)
{
    m_state = true;
}

ApplicationAssignment::ApplicationAssignment(const CApplication& application, const std::vector<CEntity>& lookups)
    : ApplicationAssignment(application)
{
    load(lookups);
}

ApplicationAssignment::ApplicationAssignment(const CApplication& application, const CEntity& source)
    : ApplicationAssignment(application)
{
    load(source);
}

ApplicationAssignment::ApplicationAssignment(clinicalApps number) : ApplicationAssignment(CApplication(number))
{
}

ApplicationAssignment& ApplicationAssignment::operator=(const CApplication& application)
{
    // Replaces the application alone; m_state keeps its value.
    m_application = application;
    return *this;
}

ApplicationAssignment& ApplicationAssignment::operator=(const CEntity& source)
{
    // The base must be named, since this operator hides the base's and a plain assignment would
    // call itself.
    Assignment::operator=(source);
    return *this;
}

} // namespace PresetUtility
