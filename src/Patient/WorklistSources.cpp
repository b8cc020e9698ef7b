/*
 * Chooses the worklist source in use and reaches its provider through a table of registered
 * functions. GetWorklistType decides by precedence from the running service and the settings, and
 * the provider functions build on its answer. Nothing is cached, so a changed setting counts at
 * the next call.
 */
#include "Patient/WorklistSources.h"

#include "Patient/Patient.h"
#include "dicom/CDicomWorklist.h"
#include "sysutil/sysutil.h"

#include <array>

namespace {

// Both the answer for no source and the size of the table, so valid types are the numbers below
// it.
constexpr int kWorklistSourceNone = 3;

struct WorklistSourceEntry {
    WorklistSourceGet get = nullptr;
    WorklistSourceRelease release = nullptr;
};

std::array<WorklistSourceEntry, kWorklistSourceNone>& worklistSourceTable()
{
    // Built at first use, so a source may register even during static initialisation.
    static std::array<WorklistSourceEntry, kWorklistSourceNone> table;
    return table;
}

bool worklistSourceSetting(const wchar_t* name)
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, name, 0) != 0;
}

} // namespace

void RegisterWorklistSource(int type, WorklistSourceGet get, WorklistSourceRelease release)
{
    if (type >= 0 && type < kWorklistSourceNone)
        worklistSourceTable()[static_cast<std::size_t>(type)] = {get, release};
}

int GetWorklistType()
{
    if (CDicomWorklist::m_worklist)
        return 0;
    if (worklistSourceSetting(L"EnableZentroa"))
        return 1;
    if (worklistSourceSetting(L"EnableTolvane") || worklistSourceSetting(L"EnableExamSharing"))
        return 2;
    return kWorklistSourceNone;
}

bool IsWorklistEnabled()
{
    return GetWorklistType() != kWorklistSourceNone;
}

std::shared_ptr<IWorklistProvider> GetWorklistProvider()
{
    const int type = GetWorklistType();
    if (type == kWorklistSourceNone)
        return {};
    const WorklistSourceEntry& source = worklistSourceTable()[static_cast<std::size_t>(type)];
    // A chosen source that is not registered gives null, although IsWorklistEnabled is then true.
    return source.get ? source.get() : nullptr;
}

void RefreshWorklist()
{
    // The local pointer keeps the provider alive until Refresh returns.
    if (const std::shared_ptr<IWorklistProvider> provider = GetWorklistProvider())
        provider->Refresh();
}

void ReleaseWorklistProviders()
{
    // The entries stay registered, so a later request calls their get function again.
    for (const WorklistSourceEntry& source : worklistSourceTable())
        if (source.release)
            source.release();
}
