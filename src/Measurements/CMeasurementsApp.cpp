#include "Measurements/CMeasurementsApp.h"

#include "sysutil/sysutil.h"

CMeasurementsApp& CMeasurementsApp::instance()
{
    static CMeasurementsApp app;
    return app;
}

namespace {
// Constructs the object while the library loads, not on its first use.
[[maybe_unused]] CMeasurementsApp& theApp = CMeasurementsApp::instance();
} // namespace

int CMeasurementsApp::GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    return sysutil::GetProfileIntW(section, entry, defaultValue);
}

CString CMeasurementsApp::GetProfileStringW(const wchar_t* section, const wchar_t* entry,
                                            const wchar_t* defaultValue) const
{
    return CString(sysutil::GetProfileStringW(section, entry, defaultValue ? defaultValue : L""));
}
